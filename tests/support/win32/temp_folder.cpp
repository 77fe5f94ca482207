#include <windows.h>

#include <random>

#include "support/temp_dir.h"

namespace testsupport {

bool MakeTempFolder(std::string& pattern) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    const size_t at = pattern.rfind("XXXXXX");
    if (at == std::string::npos) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = 0; i < 6; ++i) pattern[at + i] = letters[random() % 36];
        if (CreateDirectoryA(pattern.c_str(), nullptr)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

}  // namespace testsupport
