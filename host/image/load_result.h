// How a load ends, and the words the message pane uses for it.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelpie {

enum class LoadResult : uint8_t {
    Pass = 0,
    Cancel = 1,         // the insert-area dialog was not confirmed
    OpenFileError = 2,  // the file could not be opened or read
    FileTooLarge = 3,   // the image would not end within the part's flash
    BadHexFile = 4,     // a broken HEX file, refused as a whole; the code buffer says where and why
    BadElfFile = 5,     // an ELF file that does not make an image of the part's flash; the code buffer says why
};

enum class LoadMode : uint8_t {
    Normal = 0,  // "Load File": both dialogs
    Reload = 1,  // "Auto Reload Code": the last file again, no dialogs
};

// Entry numbers of the interface text table, for a window that keeps the table;
// -1 for a text of our own that the table does not hold.
int32_t LoadResultTextEntry(LoadResult result);
int32_t LoadOperationTextEntry(LoadMode mode);

// The texts themselves: English for language 0, Simplified Chinese for any other.
std::u16string_view LoadResultText(LoadResult result, int32_t language);
std::u16string_view LoadOperationText(LoadMode mode, int32_t language);

}  // namespace kelpie
