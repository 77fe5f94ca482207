/*
 * Lists the machine's COM ports in two ways. One is the plain names under the SERIALCOMM registry
 * key. The other is the present devices of the Ports setup class, each with a description and, for
 * USB, the vendor id, product id and serial number parsed from its hardware and instance id
 * strings. ComPortNameLess orders names by the text before the first digit, then by the number.
 * Each registry key and device-info set opened here is closed before returning.
 */
#include "platform/win32/com_ports.h"

#include <windows.h>
#include <setupapi.h>
#include <devguid.h>

#include <cstdlib>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// "USB\VID_1209&PID_0002&REV_0100" -> the hex number after `key`.
bool HexAfter(const std::wstring& text, const wchar_t* key, uint16_t* value) {
    // Returns true whenever the key is present. wcstoul stops at the first non-hex character, so
    // "VID_1209&PID" yields 0x1209, and the result is cut to 16 bits.
    const size_t at = text.find(key);
    if (at == std::wstring::npos) return false;
    *value = uint16_t(std::wcstoul(text.c_str() + at + wcslen(key), nullptr, 16));
    return true;
}

std::wstring DeviceProperty(HDEVINFO set, SP_DEVINFO_DATA& info, DWORD property) {
    wchar_t buffer[1024] = {};
    DWORD type = 0;
    // One wchar is held back so the buffer stays zero-terminated even when the property fills it.
    if (!SetupDiGetDeviceRegistryPropertyW(set, &info, property, &type, reinterpret_cast<BYTE*>(buffer),
                                           sizeof buffer - sizeof(wchar_t), nullptr))
        return L"";
    // The conversion stops at the first zero, which keeps only the first string.
    return buffer;  // the first string of a multi-string (hardware ids: the most specific)
}

std::wstring PortNameOf(HDEVINFO set, SP_DEVINFO_DATA& info) {
    const HKEY key = SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) return L"";
    wchar_t name[256] = {};
    // As above, the last wchar stays zero so the name is always terminated.
    DWORD size = sizeof name - sizeof(wchar_t);
    DWORD type = 0;
    const bool ok = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) == ERROR_SUCCESS &&
                    type == REG_SZ;
    RegCloseKey(key);
    return ok ? name : L"";
}

}  // namespace

std::vector<std::string> ListComPortNames() {
    std::vector<std::string> names;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    // nameSize and dataSize are declared inside the loop because RegEnumValueW overwrites them
    // with the lengths it returned.
    for (DWORD i = 0;; ++i) {
        wchar_t valueName[256];
        DWORD nameSize = 256;
        wchar_t data[256] = {};
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG r = RegEnumValueW(key, i, valueName, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize);
        if (r == ERROR_NO_MORE_ITEMS) break;
        // A value that fails to read or is not a string is skipped, and enumeration goes on with
        // the next index.
        if (r != ERROR_SUCCESS || type != REG_SZ) continue;
        names.push_back(Narrow(data));
    }
    RegCloseKey(key);
    return names;
}

std::vector<ComPortDevice> ListComPortDevices() {
    std::vector<ComPortDevice> devices;
    const HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) return devices;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    // SetupDiEnumDeviceInfo fails past the last device, which ends the loop.
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
        const std::wstring port = PortNameOf(set, info);
        if (port.rfind(L"COM", 0) != 0) continue;  // LPT ports share the class
        ComPortDevice device;
        device.port = Narrow(port);
        std::wstring name = DeviceProperty(set, info, SPDRP_FRIENDLYNAME);
        if (name.empty()) name = DeviceProperty(set, info, SPDRP_DEVICEDESC);
        device.description = Narrow(name);
        const std::wstring hardwareId = DeviceProperty(set, info, SPDRP_HARDWAREID);
        // The product id is looked for only when a vendor id was found. Ports not on USB keep both
        // ids at 0.
        if (HexAfter(hardwareId, L"VID_", &device.vendorId)) HexAfter(hardwareId, L"PID_", &device.productId);
        // USB\VID_1209&PID_0002\SERIAL: the last part is the device's serial
        // number, unless Windows made one up (it then contains '&').
        wchar_t instance[512] = {};
        // 511 characters leaves the last element as the terminating zero.
        if (SetupDiGetDeviceInstanceIdW(set, &info, instance, 511, nullptr)) {
            const std::wstring id = instance;
            const size_t slash = id.rfind(L'\\');
            // For "USB\VID_1209&PID_0002\ABC123" this takes "ABC123". Devices without a vendor id
            // get no serial number.
            if (device.vendorId && slash != std::wstring::npos && id.find(L'&', slash) == std::wstring::npos)
                device.serialNumber = Narrow(id.substr(slash + 1));
        }
        devices.push_back(device);
    }
    SetupDiDestroyDeviceInfoList(set);
    return devices;
}

bool ComPortNameLess(const std::string& a, const std::string& b) {
    // Splits at the first digit, so "COM2" gives ("COM", 2) and "COM10" gives ("COM", 10). A name
    // with no digits gets number 0.
    const auto number = [](const std::string& s) {
        size_t i = 0;
        while (i < s.size() && (s[i] < '0' || s[i] > '9')) ++i;
        return std::make_pair(s.substr(0, i), std::atol(s.c_str() + i));
    };
    // Pairs compare the prefix first, then the number, so COM2 < COM10, where a plain string
    // comparison would put "COM10" first.
    return number(a) < number(b);
}

}  // namespace platform
