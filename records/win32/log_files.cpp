#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include "platform/win32/wide_text.h"
#include "records/log_files.h"
#include "records/system_parts.h"

namespace records {
namespace {

// The process's own environment, as a caller may have changed it.
std::string Environment(const wchar_t* name) {
    wchar_t value[32768];
    const DWORD n = GetEnvironmentVariableW(name, value, DWORD(std::size(value)));
    return n > 0 && n < std::size(value) ? platform::Narrow(std::wstring(value, n)) : std::string();
}

}  // namespace

const char kPathSeparator = '\\';

// %LOCALAPPDATA%\Kelpie: the station's own, not carried to other machines.
std::string DataFolder() {
    if (std::string local = Environment(L"LOCALAPPDATA"); !local.empty()) return local + "\\Kelpie";
    if (std::string profile = Environment(L"USERPROFILE"); !profile.empty())
        return profile + "\\AppData\\Local\\Kelpie";
    return ".\\Kelpie";
}

std::string HostName() {
    wchar_t name[256] = {};
    DWORD size = DWORD(std::size(name));
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size) || size == 0) return "unknown";
    return platform::Narrow(std::wstring(name, size));
}

bool FillRandom(uint8_t* bytes, size_t count) {
    return BCryptGenRandom(nullptr, bytes, ULONG(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}

}  // namespace records
