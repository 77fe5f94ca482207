// Which interface text a job prints for a result code. A dump and an update
// print different sets: some codes print nothing but the time.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelpie {

enum class JobColumn : uint8_t { Dump, Update };

// The entry of the interface text table for `code` (the low 16 bits are
// read), or -1 when the job prints no text for it.
int32_t ResultTextEntry(int32_t code, JobColumn column);

// The text itself in `language`; empty when the job prints none.
std::u16string_view ResultText(int32_t code, JobColumn column, int32_t language);

}  // namespace kelpie
