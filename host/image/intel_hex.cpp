#include "host/image/intel_hex.h"

#include <algorithm>
#include <cstring>

#include "host/image/hex_record.h"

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

HexResult ReasonOf(HexLineKind kind) {
    switch (kind) {
        case HexLineKind::NotARecord: return HexResult::NotARecord;
        case HexLineKind::Truncated: return HexResult::Truncated;
        case HexLineKind::TooLong: return HexResult::TooLong;
        case HexLineKind::BadChecksum: return HexResult::BadChecksum;
        case HexLineKind::Record:
        case HexLineKind::Blank: break;
    }
    return HexResult::Ok;
}

// Calls onData(start, bytes) for every data record, in file order, up to the end
// of file record. Both passes walk through here, so they see exactly the same
// records; the first pass alone meets a fault, before anything is built.
template <typename OnData>
HexRefusal WalkDataRecords(std::span<const uint8_t> text, OnData&& onData) {
    std::array<uint8_t, kHexRecordArea> area{};
    HexRecord record;
    uint32_t base = 0;
    uint64_t line = 1;
    const std::size_t size = text.size();
    std::size_t pos = 0;
    for (;;) {
        if (pos == size) return {HexResult::NoEndOfFile, line};
        // CR LF, a lone CR and a lone LF each end one line.
        if (text[pos] == '\n' || text[pos] == '\r') {
            if (text[pos] == '\r' && pos + 1 < size && text[pos + 1] == '\n') ++pos;
            ++pos;
            ++line;
            continue;
        }
        const HexLineKind kind = DecodeHexLine(text, pos, area, record, pos);
        if (kind == HexLineKind::Blank) continue;
        if (kind != HexLineKind::Record) return {ReasonOf(kind), line};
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
            case kEndOfFile:
                return {};
            default:
                return {HexResult::UnknownType, line};
        }
    }
}

}  // namespace

HexResult ParseIntelHex(std::span<const uint8_t> text, uint32_t spanLimit, std::vector<uint8_t>& image,
                        HexRefusal* refusal) {
    HexRefusal ignored;
    HexRefusal& verdict = refusal ? *refusal : ignored;
    verdict = {};
    // First pass: the span. Ends are 64-bit so a record near the top of the
    // address space cannot wrap around into a small or huge length.
    bool anyData = false;
    uint64_t lowest = kAddressSpace;
    uint64_t highestEnd = 0;
    verdict = WalkDataRecords(text, [&](uint64_t start, std::span<const uint8_t> data) {
        anyData = true;
        lowest = std::min(lowest, start);
        highestEnd = std::max(highestEnd, start + data.size());
    });
    if (verdict.reason != HexResult::Ok) return verdict.reason;
    if (!anyData) {
        image.clear();
        return HexResult::Ok;
    }
    if (highestEnd > kAddressSpace || highestEnd - lowest > spanLimit) {
        verdict.reason = HexResult::SpanTooLarge;
        return verdict.reason;
    }

    // Second pass: one allocation at the final size, then the records in file order.
    std::vector<uint8_t> result(static_cast<std::size_t>(highestEnd - lowest), 0xFF);
    WalkDataRecords(text, [&](uint64_t start, std::span<const uint8_t> data) {
        const auto offset = static_cast<std::size_t>(start - lowest);
        if (!data.empty()) std::memcpy(result.data() + offset, data.data(), data.size());
    });
    image = std::move(result);
    return HexResult::Ok;
}

HexResult ParseIntelHex(std::vector<uint8_t>& content, uint32_t spanLimit, HexRefusal* refusal) {
    std::vector<uint8_t> image;
    const HexResult result = ParseIntelHex(std::span<const uint8_t>(content), spanLimit, image, refusal);
    if (result == HexResult::Ok) content = std::move(image);
    return result;
}

}  // namespace kelpie
