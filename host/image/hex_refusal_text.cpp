/*
 * Turns a HexRefusal into a sentence in one of two languages. The reason text comes from kReasons,
 * matched on the result, and is prefixed with the line number unless the line is 0. Ok, and any
 * result missing from the table, give an empty text.
 */
#include "host/image/hex_refusal_text.h"

#include <string_view>

#include "host/image/refusal_numbers.h"

namespace kelpie {
namespace {

struct Reason {
    HexResult result;
    std::u16string_view english;
    std::u16string_view chinese;
};

constexpr Reason kReasons[] = {
    {HexResult::SpanTooLarge, u"the records span more than the flash", u"记录范围超过闪存"},
    {HexResult::NotARecord, u"not a record", u"不是 HEX 记录"},
    {HexResult::Truncated, u"truncated record", u"记录不完整"},
    {HexResult::TooLong, u"record longer than its count", u"记录长度与字节数不符"},
    {HexResult::BadChecksum, u"checksum mismatch", u"校验和错误"},
    {HexResult::UnknownType, u"unknown record type", u"未知的记录类型"},
    {HexResult::NoEndOfFile, u"no end-of-file record", u"缺少文件结束记录"},
    {HexResult::DataAfterEnd, u"data after the end-of-file record", u"文件结束记录之后还有数据"},
};

}  // namespace

std::u16string HexRefusalText(const HexRefusal& refusal, int32_t language) {
    for (const Reason& r : kReasons) {
        if (r.result != refusal.reason) continue;
        const std::u16string reason(language == 0 ? r.english : r.chinese);
        if (refusal.line == 0) return reason;
        if (language == 0) return u"line " + DecimalText(refusal.line) + u": " + reason;
        return u"第 " + DecimalText(refusal.line) + u" 行：" + reason;
    }
    return {};
}

}  // namespace kelpie
