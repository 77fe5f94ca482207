// The fields of a production record that both front ends fill the same way:
// the link's name, the library's version, who answered.
#pragma once

#include <cstdint>
#include <string>

#include "kelpie_api.h"
#include "records/record.h"

namespace kelpie {

// "COM", "VB40" or "VB60".
std::string LinkKindName(int32_t linkKind);
// The loaded library's version, "1.3.0.1".
std::string LibraryVersionText();
// Device id, boot ROM version and customer byte, when the boot ROM reported them.
void FillIdentity(records::Record& record, const KelpieIdentity& identity);

}  // namespace kelpie
