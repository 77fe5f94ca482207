// libFuzzer target for the settings reader: any bytes at all as Setting.ini
// (UTF-8 with or without a byte-order mark, UTF-16, lines of megabytes), read
// the way the program reads it, then one key written and read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/profile.h"
#include "platform/utf.h"

namespace {

std::string Folder() {
    const char* const bases[] = {"/dev/shm", std::getenv("TMPDIR"), "/tmp"};
    for (const char* base : bases) {
        if (!base) continue;
        std::string pattern = std::string(base) + "/kelpie-profile-fuzz-XXXXXX";
        if (mkdtemp(pattern.data())) return pattern;
    }
    __builtin_trap();
}

const std::string kPath = Folder() + "/Setting.ini";

bool WriteFile(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(kPath.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

size_t AsciiCount(const uint8_t* data, size_t size) {
    size_t n = 0;
    for (size_t i = 0; i < size; ++i) n += data[i] < 0x80;
    return n;
}

size_t AsciiCount(const std::u16string& text) {
    size_t n = 0;
    for (char16_t c : text) n += c < 0x80;
    return n;
}

std::string ReadBack() {
    std::string content;
    FILE* f = std::fopen(kPath.c_str(), "rb");
    if (!f) __builtin_trap();
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) content.append(chunk, n);
    std::fclose(f);
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Text decoding never swallows a plain ASCII character, however broken the bytes around it.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (AsciiCount(platform::Utf8ToUtf16(bytes)) != AsciiCount(data, size)) __builtin_trap();

    if (!WriteFile(data, size)) return 0;
    const int32_t language = platform::ProfileGetInt(kPath, u"Setting", u"Language", 0);
    platform::ProfileGetInt(kPath, u"Setting", u"LastPartNo", 0);
    platform::ProfileGetString(kPath, u"Setting", u"LoadFilePath", u"NULL");
    char16_t small[8];
    const uint32_t copied = platform::ProfileGetString(kPath, u"setting ", u" version", u"default", small, 8);
    if (copied > 7 || small[copied] != u'\0') __builtin_trap();

    // A write changes its one key and nothing that another key reads.
    if (platform::ProfileWriteString(kPath, u"Setting", u"LastPartNo", u"42") != platform::ProfileWriteError::None)
        __builtin_trap();
    if (platform::ProfileGetInt(kPath, u"Setting", u"LastPartNo", -1) != 42) __builtin_trap();
    if (platform::ProfileGetString(kPath, u"Setting", u"LastPartNo", u"") != u"42") __builtin_trap();
    if (platform::ProfileGetInt(kPath, u"Setting", u"Language", 0) != language) __builtin_trap();
    // Writing the same value again changes no byte.
    const std::string once = ReadBack();
    if (platform::ProfileWriteString(kPath, u"Setting", u"LastPartNo", u"42") != platform::ProfileWriteError::None)
        __builtin_trap();
    if (ReadBack() != once) __builtin_trap();
    return 0;
}
