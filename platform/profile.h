// Initialisation files of sections and key=value lines, read and written the
// way the settings file has always been: a write changes one value and keeps
// every other line exactly as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Files are UTF-8 (a byte-order mark is kept), with LF or CRLF line ends.
// Section and key names compare without regard to ASCII case and surrounding
// blanks; a value is the text after '=' without surrounding blanks (and
// without one pair of enclosing quotes).

// The key's value read as an optional sign and leading decimal digits (0 when
// there are none); defaultValue when the file, section or key is missing.
int32_t ProfileGetInt(const std::string& path, std::u16string_view section, std::u16string_view key,
                      int32_t defaultValue);

// Copies the value (or defaultValue when the key is missing) into buffer,
// cut to size - 1 characters and terminated. Returns the characters copied.
uint32_t ProfileGetString(const std::string& path, std::u16string_view section, std::u16string_view key,
                          std::u16string_view defaultValue, char16_t* buffer, uint32_t size);
std::u16string ProfileGetString(const std::string& path, std::u16string_view section, std::u16string_view key,
                                std::u16string_view defaultValue);

enum class ProfileWriteError : int32_t {
    None = 0,
    ReadFailed = 1,    // the existing file could not be read
    WriteFailed = 2,   // the new file could not be written (disk full, no permission)
    InvalidName = 3,   // empty or multi-line section or key, or a multi-line value
};

// Sets key=value in section: replaces the key's value, or adds the key at the
// end of the section, or adds the section at the end of the file, or creates
// the file. The file is replaced atomically: it is either the old or the new.
ProfileWriteError ProfileWriteString(const std::string& path, std::u16string_view section,
                                     std::u16string_view key, std::u16string_view value);

}  // namespace platform
