/*
 * Builds JSON text by joining strings. Quote escapes a string, Number formats a fixed count of
 * decimals, Object gathers comma-separated members in one body string, and Array joins values that
 * are already formatted. Raw values go in unchanged, so the caller must pass text that is already
 * valid JSON.
 */
#include "tools/cli/output/json.h"

#include <cstdio>

#include "records/safe_text.h"

namespace cli::json {

std::string Quote(std::string_view raw) {
    // A JSON reader must get valid UTF-8, whatever bytes a name arrived with.
    const std::string text = records::ValidUtf8(raw);
    std::string out = "\"";
    // Going byte by byte as unsigned char lets bytes of 0x80 and above pass through untouched, and
    // keeps the below-0x20 test from catching them as negative chars.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += char(c);
                }
        }
    }
    return out + "\"";
}

std::string Number(double value, int decimals) {
    char text[64];
    // The value is rounded to `decimals` places, so Number(1.2345, 2) gives "1.23".
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

Object& Object::Add(std::string_view key, std::string_view rawValue) {
    // A comma goes only between members, so the first member added to an empty body has none in
    // front of it.
    if (!body_.empty()) body_ += ",";
    body_ += Quote(key);
    body_ += ":";
    body_ += rawValue;
    return *this;
}

Object& Object::Merge(const Object& other) {
    // Both bodies must be non-empty, so merging an empty object, or merging into one, leaves no
    // stray comma.
    if (!body_.empty() && !other.body_.empty()) body_ += ",";
    body_ += other.body_;
    return *this;
}

std::string Array(const std::vector<std::string>& rawValues) {
    std::string out = "[";
    for (size_t i = 0; i < rawValues.size(); ++i) {
        if (i) out += ",";
        out += rawValues[i];
    }
    return out + "]";
}

}  // namespace cli::json
