// The code buffer: the in-memory image of the target's flash, and Load, which fills it
// from an Intel HEX or raw binary file. No window here: the desktop program shows
// what this holds, and the command-line front end uses it as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/image/buffer_state.h"
#include "host/image/elf_image.h"
#include "host/image/intel_hex.h"
#include "host/image/load_result.h"

namespace kelpie {

// One file of the buffer and where it went.
struct LoadedFile {
    std::string path;
    uint32_t insertOffset = 0;
};

// The insert-area dialog's answers.
struct InsertArea {
    uint32_t insertOffset = 0;  // 0 for "AP (Code)", the typed address for "IAP (Data)"
    bool clearBuffer = true;    // discard the present buffer before placing the image
};

// What the window shows about the buffer. Set by a successful load and emptied by
// Clear; Dump Info and edits in the hex view leave it as it was.
struct BufferDisplay {
    std::u16string fileName;  // the file name line: "%s" or "%s (Mixed file)"
    std::u16string fileSize;  // FileSize: the buffer length in decimal
    std::u16string checkSum;  // CheckSum: "%04X" of the 16-bit byte sum
};

class CodeBuffer {
public:
    // Offset 0 is the first byte of the code area. Empty: no bytes.
    std::span<const uint8_t> Bytes() const { return bytes_; }
    // For edits in place; the length changes only through a load, a clear or device data.
    std::span<uint8_t> EditableBytes() { return bytes_; }
    uint32_t Length() const { return static_cast<uint32_t>(bytes_.size()); }
    BufferState State() const { return state_; }
    // Of the bytes as they are now, edits included.
    uint16_t CheckSum() const;

    const BufferDisplay& Display() const { return display_; }
    // The last file loaded with success (empty after Clear and device data).
    const std::string& LastFilePath() const { return lastFilePath_; }
    // Its extension, upper-cased.
    const std::string& LastFileExt() const { return lastFileExt_; }
    // Every file the buffer holds, in the order they were merged; empty for
    // device data and after Clear.
    const std::vector<LoadedFile>& Files() const { return files_; }
    // Why the last load ended in BadHexFile, and at which line.
    const HexRefusal& LastHexRefusal() const { return hexRefusal_; }
    // Why the last load ended in BadElfFile.
    const ElfRefusal& LastElfRefusal() const { return elfRefusal_; }

    // Loads the file at `path` (UTF-8) where `area` says; no area means the
    // insert-area dialog was cancelled. A file that starts as an ELF file does
    // is read as one, whatever its name: its segments go to their own addresses,
    // counted from flashBase (the area's offset does not move them). Other files
    // ending in ".hex" (any case) are read as Intel HEX, all others as raw bytes;
    // a broken HEX or ELF file is refused as a whole. Anything but Pass leaves the
    // buffer, its state, its display and the remembered file exactly as they were.
    LoadResult Load(const std::string& path, const std::optional<InsertArea>& area, uint32_t flashSize,
                    uint32_t flashBase = 0);

    // Loads the last file again at the place it went last time, without asking.
    // A buffer holding that one file is replaced and stays OneFile; a mixed buffer
    // takes the new image over its old bytes and stays MixedFile.
    LoadResult Reload(uint32_t flashSize, uint32_t flashBase = 0);

    // Program start and a change of part: nothing loaded, nothing shown, nothing remembered.
    void Clear();

    // A successful Dump Info: the buffer holds what the device returned; the
    // remembered file is forgotten, the display is left alone.
    void SetDeviceData(std::span<const uint8_t> data);

private:
    LoadResult LoadFile(const std::string& path, const std::string& upperExtension, const InsertArea& area,
                        uint32_t flashSize, uint32_t flashBase);

    std::vector<uint8_t> bytes_;
    BufferState state_ = BufferState::Empty;
    BufferDisplay display_;
    std::string lastFilePath_;
    std::string lastFileExt_;
    InsertArea lastArea_;  // where the last file went, for a reload
    HexRefusal hexRefusal_;
    ElfRefusal elfRefusal_;
    std::vector<LoadedFile> files_;
    bool reloading_ = false;
};

}  // namespace kelpie
