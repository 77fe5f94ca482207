// The records' troubles and why a port cannot be opened, in the language of
// the front end that says them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/serial_port.h"
#include "records/trouble.h"

namespace kelpie {

std::string RecordsTroubleText(const records::Trouble& trouble, int32_t language);

// platform::SerialOpenErrorText in `language`; the advice on a denied port
// (which group to join) and the system's own message stay as the system says them.
std::string SerialOpenText(const platform::SerialOpenResult& result, const std::string& path, int32_t language);

}  // namespace kelpie
