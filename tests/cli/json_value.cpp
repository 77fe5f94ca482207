/*
 * Parses JSON text into the Json tree with a single-pass recursive-descent Reader that shares one
 * cursor, i_, across all its methods. Value skips blanks and picks Object, Array, String, a
 * literal or Number by the first character; each step advances i_ past what it consumed and
 * returns false at the first malformed character. ParseJson accepts the text only when one value
 * parses and nothing but whitespace follows. Lookups by a key or index that is absent return a
 * shared Null value and never throw.
 */
#include "json_value.h"

#include <cctype>
#include <cstdlib>

namespace clitest {
namespace {

// Returned by both operator[] overloads for an absent key or index, so chains like
// doc["runs"][0]["code"] stay valid; static storage keeps the reference alive.
const Json kMissing;

class Reader {
public:
    explicit Reader(const std::string& text) : t_(text) {}

    bool Value(Json& v) {
        Blank();
        // Empty or all-blank input fails here, so ParseJson gives nothing for it.
        if (i_ >= t_.size()) return false;
        const char c = t_[i_];
        if (c == '{') return Object(v);
        if (c == '[') return Array(v);
        if (c == '"') {
            v.kind = Json::Kind::String;
            return String(v.string);
        }
        // Literals match as prefixes: "trueish" consumes "true", and the leftover "ish" is then
        // rejected by AtEnd or by the separator check.
        if (Word("true")) {
            v.kind = Json::Kind::Bool;
            v.boolean = true;
            return true;
        }
        if (Word("false")) {
            v.kind = Json::Kind::Bool;
            return true;
        }
        // null leaves v as the caller passed it, which is a fresh Json whose kind defaults to
        // Null.
        if (Word("null")) return true;
        return Number(v);
    }
    bool AtEnd() {
        Blank();
        return i_ == t_.size();
    }

private:
    void Blank() {
        while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_]))) ++i_;
    }
    bool Word(const char* w) {
        const std::string word = w;
        if (t_.compare(i_, word.size(), word) != 0) return false;
        i_ += word.size();
        return true;
    }
    bool Number(Json& v) {
        // strtod reads from the cursor onward; end - start is the length consumed, e.g. 3 for
        // "1.5,", and 0 means no number.
        const char* start = t_.c_str() + i_;
        char* end = nullptr;
        v.number = std::strtod(start, &end);
        if (end == start) return false;
        v.kind = Json::Kind::Number;
        i_ += size_t(end - start);
        return true;
    }
    bool String(std::string& s) {
        // Skips the opening quote; an escaped quote is consumed with its backslash, so the loop
        // stops only at an unescaped one.
        ++i_;
        while (i_ < t_.size() && t_[i_] != '"') {
            char c = t_[i_++];
            // Raw control characters inside quotes fail the parse.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c == '\\') {
                if (i_ >= t_.size()) return false;
                const char e = t_[i_++];
                switch (e) {
                    case 'n': c = '\n'; break;
                    case 'r': c = '\r'; break;
                    case 't': c = '\t'; break;
                    case '"': case '\\': case '/': c = e; break;
                    case 'u':
                        if (i_ + 4 > t_.size()) return false;
                        c = char(std::strtol(t_.substr(i_, 4).c_str(), nullptr, 16));
                        i_ += 4;
                        break;
                    default: return false;
                }
            }
            s += c;
        }
        if (i_ >= t_.size()) return false;
        ++i_;
        return true;
    }
    bool Array(Json& v) {
        v.kind = Json::Kind::Array;
        ++i_;
        Blank();
        if (i_ < t_.size() && t_[i_] == ']') return ++i_, true;
        for (;;) {
            Json item;
            if (!Value(item)) return false;
            v.items.push_back(std::move(item));
            Blank();
            if (i_ < t_.size() && t_[i_] == ',') {
                ++i_;
                continue;
            }
            // After each item only ',' or ']' may follow; "[1,]" fails because Value cannot parse
            // ']'.
            if (i_ < t_.size() && t_[i_] == ']') return ++i_, true;
            return false;
        }
    }
    bool Object(Json& v) {
        v.kind = Json::Kind::Object;
        ++i_;
        Blank();
        if (i_ < t_.size() && t_[i_] == '}') return ++i_, true;
        for (;;) {
            Blank();
            std::string key;
            if (i_ >= t_.size() || t_[i_] != '"' || !String(key)) return false;
            Blank();
            if (i_ >= t_.size() || t_[i_] != ':') return false;
            ++i_;
            Json member;
            if (!Value(member)) return false;
            // A repeated key overwrites the earlier member, so the last one wins.
            v.members[key] = std::move(member);
            Blank();
            if (i_ < t_.size() && t_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < t_.size() && t_[i_] == '}') return ++i_, true;
            return false;
        }
    }

    const std::string& t_;
    size_t i_ = 0;
};

}  // namespace

const Json& Json::operator[](const std::string& key) const {
    const auto it = members.find(key);
    return it == members.end() ? kMissing : it->second;
}

const Json& Json::operator[](size_t index) const { return index < items.size() ? items[index] : kMissing; }

std::optional<Json> ParseJson(const std::string& text) {
    Reader reader(text);
    Json v;
    // A failed value and trailing text such as "1 2" both give nullopt.
    if (!reader.Value(v) || !reader.AtEnd()) return std::nullopt;
    return v;
}

}  // namespace clitest
