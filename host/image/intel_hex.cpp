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

// The first line after the end-of-file record that is a sound data record
// with bytes in it: refused, since those bytes would go nowhere.
HexRefusal DataAfterEnd(std::span<const uint8_t> text, std::size_t pos, uint64_t line,
                        std::array<uint8_t, kHexRecordArea>& area) {
    HexRecord record;
    const std::size_t size = text.size();
    while (pos < size) {
        if (text[pos] == '\n' || text[pos] == '\r') {
            if (text[pos] == '\r' && pos + 1 < size && text[pos + 1] == '\n') ++pos;
            ++pos;
            ++line;
            continue;
        }
        const std::size_t start = pos;
        const HexLineKind kind = DecodeHexLine(text, pos, area, record, pos);
        if (kind == HexLineKind::Record && record.type == kData && record.count > 0)
            return {HexResult::DataAfterEnd, line};
        // Whatever else follows is skipped to its line's end.
        if (pos == start) ++pos;
        while (pos < size && text[pos] != '\n' && text[pos] != '\r') ++pos;
    }
    return {};
}

// Calls onData(start, bytes, textEnd, line) for every data record, in file
// order, up to the end of file record; textEnd is where the record's text ends.
// Every pass walks through here, so they see exactly the same records; the
// first pass alone meets a fault, before anything is built.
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
                onData(uint64_t{record.address} + base, record.data, pos, line);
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
                return DataAfterEnd(text, pos, line, area);
            default:
                return {HexResult::UnknownType, line};
        }
    }
}

// What the first pass finds: the span, and whether the records come in
// ascending order, each ending in the image no later than its text ends in the
// file, so that the image can be built over the text already read.
struct SpanFound {
    bool anyData = false;
    uint64_t lowest = kAddressSpace;
    uint64_t highestEnd = 0;
    bool fitsBehindText = true;
};

HexResult MeasureSpan(std::span<const uint8_t> text, uint32_t spanLimit, SpanFound& found, HexRefusal& verdict) {
    // Ends are 64-bit so a record near the top of the address space cannot
    // wrap around into a small or huge length.
    uint64_t previousEnd = 0;
    verdict = WalkDataRecords(text, [&](uint64_t start, std::span<const uint8_t> data, std::size_t textEnd, uint64_t) {
        const uint64_t end = start + data.size();
        if (!found.anyData) found.lowest = start;  // the first; lowest while the order holds
        found.fitsBehindText = found.fitsBehindText && start >= previousEnd && end - found.lowest <= textEnd;
        found.anyData = true;
        previousEnd = end;
        found.lowest = std::min(found.lowest, start);
        found.highestEnd = std::max(found.highestEnd, end);
    });
    if (verdict.reason != HexResult::Ok || !found.anyData) return verdict.reason;
    if (found.highestEnd > kAddressSpace || found.highestEnd - found.lowest > spanLimit)
        verdict.reason = HexResult::SpanTooLarge;
    return verdict.reason;
}

}  // namespace

HexResult ParseIntelHex(std::span<const uint8_t> text, uint32_t spanLimit, std::vector<uint8_t>& image,
                        HexRefusal* refusal) {
    HexRefusal ignored;
    HexRefusal& verdict = refusal ? *refusal : ignored;
    SpanFound found;
    if (MeasureSpan(text, spanLimit, found, verdict) != HexResult::Ok) return verdict.reason;
    if (!found.anyData) {
        image.clear();
        return HexResult::Ok;
    }

    // Second pass: one allocation at the final size, then the records in file order.
    std::vector<uint8_t> result(static_cast<std::size_t>(found.highestEnd - found.lowest), 0xFF);
    WalkDataRecords(text, [&](uint64_t start, std::span<const uint8_t> data, std::size_t, uint64_t) {
        const auto offset = static_cast<std::size_t>(start - found.lowest);
        if (!data.empty()) std::memcpy(result.data() + offset, data.data(), data.size());
    });
    image = std::move(result);
    return HexResult::Ok;
}

HexResult InspectIntelHex(std::span<const uint8_t> text, HexLayout& layout) {
    layout = {};
    struct Piece {
        uint64_t start, end, line;
    };
    std::vector<Piece> pieces;
    uint64_t previousEnd = 0;
    bool ascending = true;
    const HexRefusal verdict =
        WalkDataRecords(text, [&](uint64_t start, std::span<const uint8_t> data, std::size_t, uint64_t line) {
            // An empty record still moves where the image starts, as it does
            // for ParseIntelHex.
            if (!layout.anyData || start < layout.lowest) layout.lowest = start;
            layout.anyData = true;
            if (data.empty()) return;
            const uint64_t end = start + data.size();
            ascending = ascending && start >= previousEnd;
            previousEnd = end;
            pieces.push_back({start, end, line});
        });
    if (verdict.reason != HexResult::Ok) return verdict.reason;
    // Records one after another, as linkers write them, cannot overlap.
    if (ascending || pieces.empty()) return HexResult::Ok;
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.start < b.start; });
    const Piece* reach = &pieces.front();  // of those seen, the one that ends last
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (p.start < reach->end) {
            layout.overlap = {std::min(reach->line, p.line), std::max(reach->line, p.line), p.start,
                              std::min(reach->end, p.end)};
            return HexResult::Ok;
        }
        if (p.end > reach->end) reach = &p;
    }
    return HexResult::Ok;
}

HexResult ParseIntelHex(std::vector<uint8_t>& content, uint32_t spanLimit, HexRefusal* refusal) {
    HexRefusal ignored;
    HexRefusal& verdict = refusal ? *refusal : ignored;
    SpanFound found;
    const std::span<const uint8_t> text(content);
    if (MeasureSpan(text, spanLimit, found, verdict) != HexResult::Ok) return verdict.reason;
    if (!found.anyData || !found.fitsBehindText) {
        std::vector<uint8_t> image;
        const HexResult result = ParseIntelHex(text, spanLimit, image, refusal);
        if (result == HexResult::Ok) content = std::move(image);
        return result;
    }
    // As linkers write them: the image is built over the text already read,
    // gaps filled with 0xFF, in the text's own storage. A large file then costs
    // no second buffer, and storage a caller reuses is never fresh memory.
    std::size_t written = 0;
    WalkDataRecords(text, [&](uint64_t start, std::span<const uint8_t> data, std::size_t, uint64_t) {
        const auto offset = static_cast<std::size_t>(start - found.lowest);
        std::memset(content.data() + written, 0xFF, offset - written);
        if (!data.empty()) std::memcpy(content.data() + offset, data.data(), data.size());
        written = offset + data.size();
    });
    content.resize(written);
    return HexResult::Ok;
}

}  // namespace kelpie
