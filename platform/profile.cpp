/*
 * Reads and writes INI-style settings files of "[section]" headers and "key=value" lines in UTF-8,
 * matching names without regard to ASCII case. Each call reads the whole file, skips a byte order
 * mark, splits it with SplitLines into views of the read content, which must outlive them, and
 * lets Find locate the first section of that name and the first such key in it. Reads trim and
 * unquote the value; a write rebuilds the file keeping every other byte, line end and the mark,
 * then replaces it whole.
 */
#include "platform/profile.h"

#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/file_replace.h"
#include "platform/utf.h"

namespace platform {
namespace {

// The UTF-8 byte order mark: skipped when reading, kept when writing.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

struct Line {
    std::string_view text;  // without its line end
    std::string_view end;   // "\n", "\r\n"; for the last line also "\r" or ""
};

bool EndsWithLineFeed(const Line& line) { return !line.end.empty() && line.end.back() == '\n'; }

// Joining text and end of every line gives back the input exactly; empty input gives no lines.
// Example: "a\r\nb\r" gives ("a", "\r\n") and ("b", "\r").
std::vector<Line> SplitLines(std::string_view content) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < content.size()) {
        const size_t nl = content.find('\n', pos);
        if (nl == std::string_view::npos) {
            // A CR LF cut short at the end of the file: the CR ends the line as the
            // pair would, so adding the LF later changes no line's text.
            std::string_view text = content.substr(pos);
            std::string_view end;
            if (!text.empty() && text.back() == '\r') {
                end = text.substr(text.size() - 1);
                text.remove_suffix(1);
            }
            lines.push_back({text, end});
            break;
        }
        size_t textEnd = nl;
        // A CR counts as part of the line end only right before the LF.
        if (textEnd > pos && content[textEnd - 1] == '\r') --textEnd;
        lines.push_back({content.substr(pos, textEnd - pos), content.substr(textEnd, nl + 1 - textEnd)});
        pos = nl + 1;
    }
    return lines;
}

// Only spaces and tabs are blanks.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Case is ignored for ASCII letters only; bytes of UTF-8 beyond ASCII must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The section name of a header line, if the line is one.
std::optional<std::string_view> SectionOf(std::string_view text) {
    const std::string_view t = Trim(text);
    if (t.empty() || t.front() != '[') return std::nullopt;
    const size_t close = t.find(']');
    // Anything after the first ']' is ignored, and a missing ']' takes the rest of the line: "[
    // Port ] ; x" and "[Port" both give "Port".
    return Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

struct KeyLine {
    std::string_view key;
    size_t valueStart;  // offset of the value within the line
};

std::optional<KeyLine> KeyOf(std::string_view text) {
    const std::string_view t = Trim(text);
    // Comments, headers and blank lines hold no key.
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return std::nullopt;
    // The '=' is searched in the untrimmed text so that valueStart is an offset into the line as
    // stored, past the blanks after '='. Example: "  baud = 9600" gives key "baud" and valueStart
    // 9.
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    size_t valueStart = eq + 1;
    while (valueStart < text.size() && (text[valueStart] == ' ' || text[valueStart] == '\t')) ++valueStart;
    return KeyLine{Trim(text.substr(0, eq)), valueStart};
}

// Where a key lives in the file's lines.
struct Found {
    bool sectionFound = false;
    size_t lastSectionLine = 0;  // last non-blank line of the section (its header at least)
    std::optional<size_t> keyLine;
    size_t valueStart = 0;
};

// Looks only in the first section whose name matches; later headers of that name are treated like
// any other. The first matching key wins, but the scan runs to the section's end to learn its last
// non-blank line, where a new key would be added.
Found Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Found found;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto name = SectionOf(lines[i].text)) {
            if (found.sectionFound) {
                // The first section of that name is the one in use.
                if (inSection) inSection = false;
                // With the section closed, a found key ends the scan; without one the loop runs
                // on, but no later line enters the section again.
                if (found.keyLine) break;
                continue;
            }
            inSection = SameName(*name, section);
            if (inSection) {
                found.sectionFound = true;
                found.lastSectionLine = i;
            }
            continue;
        }
        if (!inSection) continue;
        if (!Trim(lines[i].text).empty()) found.lastSectionLine = i;
        if (found.keyLine) continue;
        if (auto k = KeyOf(lines[i].text); k && SameName(k->key, key)) {
            found.keyLine = i;
            found.valueStart = k->valueStart;
        }
    }
    return found;
}

std::optional<std::string> LookUp(const std::string& path, std::u16string_view section, std::u16string_view key) {
    std::string content;
    bool missing;
    // A missing or unreadable file reads like a missing key.
    if (!ReadWholeFile(path, content, &missing)) return std::nullopt;
    std::string_view body = content;
    if (body.substr(0, kBom.size()) == kBom) body.remove_prefix(kBom.size());
    const std::vector<Line> lines = SplitLines(body);
    const Found found = Find(lines, Utf16ToUtf8(section), Utf16ToUtf8(key));
    if (!found.keyLine) return std::nullopt;
    std::string_view value = Trim(lines[*found.keyLine].text.substr(found.valueStart));
    // One pair of matching quotes around the whole value is removed: "'a b'" gives a b, while a
    // lone quote stays.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

bool HasLineBreak(std::u16string_view s) { return s.find_first_of(u"\r\n") != std::u16string_view::npos; }

}  // namespace

// Reads an optional sign and the leading digits, stopping at the first other character: "12ms"
// gives 12, and a present but empty or non-numeric value gives 0, not the default. Digits past 32
// bits wrap: "4294967297" gives 1.
int32_t ProfileGetInt(const std::string& path, std::u16string_view section, std::u16string_view key,
                      int32_t defaultValue) {
    const std::optional<std::string> value = LookUp(path, section, key);
    if (!value) return defaultValue;
    size_t i = 0;
    bool negative = false;
    if (i < value->size() && ((*value)[i] == '-' || (*value)[i] == '+')) negative = (*value)[i++] == '-';
    uint32_t n = 0;  // wraps on overflow, as a 32-bit reader does
    for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i) n = n * 10u + uint32_t((*value)[i] - '0');
    return int32_t(negative ? 0u - n : n);
}

uint32_t ProfileGetString(const std::string& path, std::u16string_view section, std::u16string_view key,
                          std::u16string_view defaultValue, char16_t* buffer, uint32_t size) {
    // Copies at most size - 1 characters and always ends with a zero, returning the count copied:
    // a 4-character buffer for "abcdef" gets "abc" and 3. Without a buffer nothing is written and
    // 0 comes back.
    if (!buffer || size == 0) return 0;
    const std::u16string value = ProfileGetString(path, section, key, defaultValue);
    const uint32_t n = uint32_t(std::min<size_t>(value.size(), size - 1));
    value.copy(buffer, n);
    buffer[n] = u'\0';
    return n;
}

std::u16string ProfileGetString(const std::string& path, std::u16string_view section, std::u16string_view key,
                                std::u16string_view defaultValue) {
    const std::optional<std::string> value = LookUp(path, section, key);
    return value ? Utf8ToUtf16(*value) : std::u16string(defaultValue);
}

ProfileWriteError ProfileWriteString(const std::string& path, std::u16string_view section,
                                     std::u16string_view key, std::u16string_view value) {
    // Refuses what could not be read back as written: a blank section or key, a line break
    // anywhere, '=' in the key or ']' in the section.
    if (Trim(Utf16ToUtf8(section)).empty() || Trim(Utf16ToUtf8(key)).empty() || HasLineBreak(section) ||
        HasLineBreak(key) || HasLineBreak(value) || key.find(u'=') != std::u16string_view::npos ||
        section.find(u']') != std::u16string_view::npos)
        return ProfileWriteError::InvalidName;

    std::string content;
    bool missing;
    // A file that does not exist yet is written as if empty; one that exists but cannot be read is
    // left alone.
    if (!ReadWholeFile(path, content, &missing) && !missing) return ProfileWriteError::ReadFailed;

    std::string_view body = content;
    const bool bom = body.substr(0, kBom.size()) == kBom;
    if (bom) body.remove_prefix(kBom.size());
    const std::vector<Line> lines = SplitLines(body);
    std::string_view eol = "\n";
    // New lines take the ending of the first line that ends in LF, so a CR LF file stays CR LF;
    // with none, LF.
    for (const Line& l : lines)
        if (EndsWithLineFeed(l)) {
            eol = l.end;
            break;
        }

    const std::string sectionText = Utf16ToUtf8(section);
    const std::string keyText = Utf16ToUtf8(key);
    const std::string valueText = Utf16ToUtf8(value);
    const Found found = Find(lines, sectionText, keyText);

    std::string out;
    // The extra room covers the brackets, the '=' and the line ends.
    out.reserve(content.size() + keyText.size() + valueText.size() + sectionText.size() + 8);
    if (bom) out += kBom;
    const auto keyLine = [&] { return keyText + "=" + valueText; };
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (found.keyLine && i == *found.keyLine) {
            // Keeps the key as spelled and the blanks around '=', replacing everything after them
            // up to the line end: "Baud = 9600 ; fast" becomes "Baud = 19200".
            out.append(l.text.substr(0, found.valueStart));
            out += valueText;
            out.append(l.end);
            continue;
        }
        out.append(l.text);
        out.append(l.end);
        // A new key goes right after the section's last non-blank line, ahead of blank lines that
        // part it from the next header.
        if (!found.keyLine && found.sectionFound && i == found.lastSectionLine) {
            const bool lastLine = !EndsWithLineFeed(l);
            // When that line ends the file without an LF, it is finished first: a lone CR gets its
            // LF, no ending gets eol, and the new key is left, like the old last line, without
            // one.
            if (lastLine) out += l.end.empty() ? eol : std::string_view("\n");
            out += keyLine();
            out += lastLine ? std::string_view{} : eol;
        }
    }
    if (!found.sectionFound) {
        // An appended section starts on a line of its own: an unfinished last line is completed as
        // above, and a file that is empty or only a mark gets nothing before the header.
        if (out.size() > (bom ? kBom.size() : 0) && out.back() != '\n') out += out.back() == '\r' ? std::string_view("\n") : eol;
        out += "[" + sectionText + "]";
        out += eol;
        out += keyLine();
        out += eol;
    }
    // The file is replaced whole through a temporary file, so a failed write leaves the old one in
    // place.
    return ReplaceFileContent(path, out) ? ProfileWriteError::None : ProfileWriteError::WriteFailed;
}

}  // namespace platform
