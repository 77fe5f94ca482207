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

// A text for every code, for a front end that must never show a bare number
// or name: the job's own text, else the other job's, else one of ours.
std::u16string ResultTextAlways(int32_t code, JobColumn column, int32_t language);

}  // namespace kelpie
