#include "host/image/code_buffer.h"

#include <algorithm>
#include <limits>
#include <new>

#include "host/image/check_sum.h"
#include "host/image/image_file.h"
#include "host/image/intel_hex.h"
#include "host/image/placement.h"

namespace kelpie {

uint16_t CodeBuffer::CheckSum() const { return kelpie::CheckSum(bytes_); }

LoadResult CodeBuffer::Load(const std::string& path, const std::optional<InsertArea>& area, uint32_t flashSize,
                            uint32_t flashBase) {
    if (!area) return LoadResult::Cancel;
    return LoadFile(path, UpperExtension(path), *area, flashSize, flashBase);
}

LoadResult CodeBuffer::Reload(uint32_t flashSize, uint32_t flashBase) {
    if (lastFilePath_.empty()) return LoadResult::OpenFileError;
    InsertArea area = lastArea_;
    // A buffer of one file is that file: reloading it must not keep bytes of the
    // old build beyond the new one's end.
    area.clearBuffer = state_ != BufferState::MixedFile;
    const std::string path = lastFilePath_;
    const std::string extension = lastFileExt_;
    reloading_ = true;
    const LoadResult result = LoadFile(path, extension, area, flashSize, flashBase);
    reloading_ = false;
    return result;
}

LoadResult CodeBuffer::LoadFile(const std::string& path, const std::string& upperExtension, const InsertArea& placed,
                                uint32_t flashSize, uint32_t flashBase) try {
    hexRefusal_ = {};
    elfRefusal_ = {};
    InsertArea area = placed;
    const bool isElf = FileStartsAsElf(path);
    const bool isHex = !isElf && IsIntelHexExtension(upperExtension);
    const uint32_t room = RoomAt(area.insertOffset, flashSize);

    // A raw file longer than the room is refused before it is read; HEX text and
    // an ELF file (symbols, debug information) have no such bound, their image is
    // checked instead.
    std::vector<uint8_t> image;
    switch (ReadWholeFile(path, isHex || isElf ? std::numeric_limits<std::size_t>::max() : room, image)) {
        case FileReadResult::Ok:
            break;
        case FileReadResult::OpenFailed:
            return LoadResult::OpenFileError;
        case FileReadResult::TooLarge:
            return LoadResult::FileTooLarge;
    }
    if (isElf) {
        ElfImage elf;
        if (ReadElfImage(image, flashBase, flashSize, elf, &elfRefusal_) != ElfResult::Ok) return LoadResult::BadElfFile;
        area.insertOffset = elf.offset;
        image.swap(elf.bytes);
    } else if (isHex) {
        switch (ParseIntelHex(image, room, &hexRefusal_)) {
            case HexResult::Ok:
                break;
            case HexResult::SpanTooLarge:
                return LoadResult::FileTooLarge;
            default:
                return LoadResult::BadHexFile;
        }
    }
    if (!FitsInFlash(area.insertOffset, image.size(), flashSize)) return LoadResult::FileTooLarge;

    // Everything new is built aside and only then swapped in, so a failure
    // anywhere above leaves the buffer as it was.
    const BufferState before = StateBeforePlacing(state_, area.clearBuffer);
    std::vector<uint8_t> bytes = BuildLoadedBuffer(bytes_, before, image, area.insertOffset);
    const BufferState after = StateAfterLoad(before);
    BufferDisplay display{FileNameLineText(path, after), FileSizeText(static_cast<uint32_t>(bytes.size())),
                          CheckSumText(kelpie::CheckSum(bytes))};
    std::string lastPath = path;
    std::string lastExtension = upperExtension;
    // A reload of a mixed buffer merges its last file again: the list stays.
    const bool merged = before == BufferState::OneFile || before == BufferState::MixedFile;
    std::vector<LoadedFile> files = merged ? files_ : std::vector<LoadedFile>{};
    if (!reloading_ || files.empty()) files.push_back({path, area.insertOffset});

    bytes_.swap(bytes);
    state_ = after;
    display_.fileName.swap(display.fileName);
    display_.fileSize.swap(display.fileSize);
    display_.checkSum.swap(display.checkSum);
    lastFilePath_.swap(lastPath);
    lastFileExt_.swap(lastExtension);
    lastArea_ = area;
    files_.swap(files);
    return LoadResult::Pass;
} catch (const std::bad_alloc&) {
    return LoadResult::FileTooLarge;
}

void CodeBuffer::Clear() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    state_ = BufferState::Empty;
    display_ = {};
    lastFilePath_.clear();
    lastFileExt_.clear();
    lastArea_ = {};
    files_.clear();
}

void CodeBuffer::SetDeviceData(std::span<const uint8_t> data) {
    // Lengths are 32-bit throughout; a device never returns more.
    bytes_.assign(data.begin(), data.begin() + std::min<std::size_t>(data.size(), UINT32_MAX));
    state_ = BufferState::DeviceData;
    lastFilePath_.clear();
    lastFileExt_.clear();
    lastArea_ = {};
    files_.clear();
}

}  // namespace kelpie
