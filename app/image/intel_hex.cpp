#include "app/image/intel_hex.h"

#include <algorithm>
#include <cstring>

#include "app/image/hex_record.h"

namespace kelpie {
namespace {

enum RecordType : uint8_t {
    kData = 0x00,
    kEndOfFile = 0x01,
    kSegmentBase = 0x02,
    kSegmentStart = 0x03,
    kLinearBase = 0x04,
    kLinearStart = 0x05,
};

constexpr uint64_t kAddressSpace = uint64_t{1} << 32;

// Calls onData(start, bytes) for every data record, in file order, until the
// file ends or a record ends the reading. Both passes walk through here, so they
// see exactly the same records.
template <typename OnData>
void WalkDataRecords(std::span<const uint8_t> text, OnData&& onData) {
    std::array<uint8_t, kHexRecordArea> area{};
    HexRecord record;
    uint32_t base = 0;
    const std::size_t size = text.size();
    std::size_t pos = 0;
    for (;;) {
        while (pos < size && IsHexLineBreak(text[pos])) ++pos;
        if (pos == size) return;
        const HexLineKind kind = DecodeHexLine(text, pos, area, record, pos);
        if (kind == HexLineKind::NotARecord) continue;
        if (kind == HexLineKind::Broken) return;
        switch (record.type) {
            case kData:
                onData(uint64_t{record.address} + base, record.data);
                break;
            case kSegmentBase:
            case kLinearBase:
                // Only the well-formed form moves the base; anything else is ignored.
                if (record.count == 2 && record.address == 0) {
                    const uint32_t value = uint32_t{record.data[0]} << 8 | record.data[1];
                    base = record.type == kSegmentBase ? value << 4 : value << 16;
                }
                break;
            case kSegmentStart:
            case kLinearStart:
                break;
            default:  // end of file, and every type we do not know
                return;
        }
    }
}

}  // namespace

HexResult ParseIntelHex(std::span<const uint8_t> text, uint32_t spanLimit, std::vector<uint8_t>& image) {
    // First pass: the span. Ends are 64-bit so a record near the top of the
    // address space cannot wrap around into a small or huge length.
    bool anyData = false;
    uint64_t lowest = kAddressSpace;
    uint64_t highestEnd = 0;
    WalkDataRecords(text, [&](uint64_t start, std::span<const uint8_t> data) {
        anyData = true;
        lowest = std::min(lowest, start);
        highestEnd = std::max(highestEnd, start + data.size());
    });
    if (!anyData) {
        image.clear();
        return HexResult::Ok;
    }
    if (highestEnd > kAddressSpace || highestEnd - lowest > spanLimit) return HexResult::SpanTooLarge;

    // Second pass: one allocation at the final size, then the records in file order.
    std::vector<uint8_t> result(static_cast<std::size_t>(highestEnd - lowest), 0xFF);
    WalkDataRecords(text, [&](uint64_t start, std::span<const uint8_t> data) {
        const auto offset = static_cast<std::size_t>(start - lowest);
        if (!data.empty()) std::memcpy(result.data() + offset, data.data(), data.size());
    });
    image = std::move(result);
    return HexResult::Ok;
}

HexResult ParseIntelHex(std::vector<uint8_t>& content, uint32_t spanLimit) {
    std::vector<uint8_t> image;
    const HexResult result = ParseIntelHex(std::span<const uint8_t>(content), spanLimit, image);
    if (result == HexResult::Ok) content = std::move(image);
    return result;
}

}  // namespace kelpie
