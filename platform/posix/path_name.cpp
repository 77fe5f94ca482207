// Linux names files by bytes: the UTF-8 name is the name.
#include "platform/utf.h"

namespace platform {

std::filesystem::path PathFromUtf8(std::string_view name) { return std::filesystem::path(std::string(name)); }

}  // namespace platform
