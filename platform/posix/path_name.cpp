// Linux names files by bytes: the UTF-8 name is the name.
#include "platform/utf.h"

namespace platform {

std::filesystem::path PathFromUtf8(std::string_view name) { return std::filesystem::path(std::string(name)); }

std::FILE* OpenFileUtf8(const std::string& name, const char* mode) { return std::fopen(name.c_str(), mode); }

}  // namespace platform
