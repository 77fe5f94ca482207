// ParseIntelHex: the text of an Intel HEX file to the one binary image it describes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kelpie {

enum class HexResult : uint8_t {
    Ok = 0,
    SpanTooLarge = 1,  // the data records span more than the limit, or reach past 0xFFFFFFFF
    // A broken file, refused as a whole at the first faulty line:
    NotARecord = 2,    // a line that does not start with ':', or a character that is no hex digit
    Truncated = 3,     // a record cut short: an odd number of digits, or fewer bytes than its count
    TooLong = 4,       // more data bytes than the record's count
    BadChecksum = 5,   // the record's bytes do not sum to 0
    UnknownType = 6,   // a record type above 05
    NoEndOfFile = 7,   // the text ends without a type 01 record
    DataAfterEnd = 8,  // a data record with data after the type 01 record: bytes the file means to give
};

// Where and why a file was refused; line 1 is the first line of the text.
struct HexRefusal {
    HexResult reason = HexResult::Ok;
    uint64_t line = 0;  // 0 for Ok and SpanTooLarge
};

// No limit beyond what a 32-bit address space allows.
constexpr uint32_t kNoSpanLimit = 0xFFFFFFFF;

// The image starts at the lowest address the data records name and ends at the
// highest; bytes no record supplies are 0xFF, and a later record overwrites an
// earlier one. Every line up to the type 01 record must be a sound record or
// blank (trailing blanks, CR LF and lone CR or LF are all fine). After the type
// 01 record only a sound data record that holds bytes is looked for: it would
// be dropped without a word, so the file is refused; anything else there is
// not read. A file without data records gives an empty image.
// The span is measured before anything is allocated, so a file naming far-apart
// addresses costs nothing: it is refused when the span exceeds `spanLimit`.
// On refusal `image` is left as it was and `refusal`, when given, says why.
HexResult ParseIntelHex(std::span<const uint8_t> text, uint32_t spanLimit, std::vector<uint8_t>& image,
                        HexRefusal* refusal = nullptr);

// The same in place: on Ok, `content` becomes the image (its size is the image's
// length); otherwise `content` is left as it was.
HexResult ParseIntelHex(std::vector<uint8_t>& content, uint32_t spanLimit = kNoSpanLimit,
                        HexRefusal* refusal = nullptr);

// Two data records that give the same addresses: their lines (first < second)
// and the first stretch they share, [from, to).
struct HexOverlap {
    uint64_t firstLine = 0;  // 0: no records overlap
    uint64_t secondLine = 0;
    uint64_t from = 0;
    uint64_t to = 0;
};

// Where a file's records lie, as a front end that places files by their own
// addresses or refuses overlaps needs to know.
struct HexLayout {
    bool anyData = false;
    uint64_t lowest = 0;  // the lowest address a data record names
    HexOverlap overlap;   // the first overlap in address order
};

// Reads the records as ParseIntelHex does (the same refusals) without
// building the image.
HexResult InspectIntelHex(std::span<const uint8_t> text, HexLayout& layout);

}  // namespace kelpie
