// Windows names files in UTF-16; the conversion replaces what is not UTF-8
// rather than throwing as the standard library's would.
#include "platform/utf.h"

namespace platform {

std::filesystem::path PathFromUtf8(std::string_view name) {
    const std::u16string wide = Utf8ToUtf16(name);
    return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
}

}  // namespace platform
