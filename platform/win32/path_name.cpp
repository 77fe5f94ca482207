// Windows names files in UTF-16; the conversion replaces what is not UTF-8
// rather than throwing as the standard library's would.
#include "platform/utf.h"

namespace platform {

std::filesystem::path PathFromUtf8(std::string_view name) {
    const std::u16string wide = Utf8ToUtf16(name);
    return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
}

std::FILE* OpenFileUtf8(const std::string& name, const char* mode) {
    const std::u16string wide = Utf8ToUtf16(name);
    const std::string narrowMode = mode;
    return _wfopen(reinterpret_cast<const wchar_t*>(wide.c_str()), std::wstring(narrowMode.begin(), narrowMode.end()).c_str());
}

}  // namespace platform
