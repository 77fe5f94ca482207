#include "records/columns.h"

#include <cstdlib>
#include <utility>

namespace records {

std::string JoinOptions(const std::vector<int32_t>& options) {
    std::string text;
    for (size_t k = 0; k < options.size(); ++k) {
        if (k) text += ',';
        text += std::to_string(options[k]);
    }
    return text;
}

std::vector<int32_t> SplitOptions(const std::string& text) {
    std::vector<int32_t> options;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        options.push_back(int32_t(std::strtol(text.substr(at, end - at).c_str(), nullptr, 10)));
        at = end + 1;
    }
    return options;
}

namespace {

// A list of names that one per line cannot hold (a name with a line break,
// or a first name that looks like the other form) is kept as a JSON array.
// Older records and ordinary names keep the line form, so that what is stored
// reads the same as before.
bool NeedsArray(const std::vector<std::string>& files) {
    for (const std::string& f : files)
        if (f.find('\n') != std::string::npos) return true;
    return !files.empty() && files.front().starts_with("[\"");
}

std::string JsonArray(const std::vector<std::string>& files) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "[";
    for (size_t k = 0; k < files.size(); ++k) {
        text += k ? ",\"" : "\"";
        for (unsigned char c : files[k]) {
            if (c == '"' || c == '\\') {
                text += '\\';
                text += char(c);
            } else if (c < 0x20) {
                text += "\\u00";
                text += digits[c >> 4];
                text += digits[c & 15];
            } else {
                text += char(c);
            }
        }
        text += '"';
    }
    return text + "]";
}

// The names of a JSON array of strings as JsonArray writes it; false when the
// text is not one.
bool ParseJsonArray(const std::string& text, std::vector<std::string>& files) {
    files.clear();
    size_t at = 1;
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
    if (text == "[]") return true;
    for (;;) {
        if (at >= text.size() || text[at] != '"') return false;
        std::string name;
        for (++at;; ++at) {
            if (at >= text.size()) return false;
            const char c = text[at];
            if (c == '"') break;
            if (c != '\\') {
                name += c;
                continue;
            }
            if (++at >= text.size()) return false;
            const char e = text[at];
            if (e == '"' || e == '\\' || e == '/') {
                name += e;
            } else if (e == 'u' && at + 4 < text.size() && text.compare(at + 1, 2, "00") == 0) {
                name += char(std::strtol(text.substr(at + 3, 2).c_str(), nullptr, 16));
                at += 4;
            } else {
                return false;
            }
        }
        files.push_back(std::move(name));
        ++at;
        if (at < text.size() && text[at] == ',') {
            ++at;
            continue;
        }
        return at == text.size() - 1;
    }
}

}  // namespace

std::string JoinFiles(const std::vector<std::string>& files) {
    if (NeedsArray(files)) return JsonArray(files);
    std::string text;
    for (size_t k = 0; k < files.size(); ++k) {
        if (k) text += '\n';
        text += files[k];
    }
    return text;
}

std::vector<std::string> SplitFiles(const std::string& text) {
    std::vector<std::string> files;
    if (text.empty()) return files;
    if (text.starts_with("[\"") && ParseJsonArray(text, files)) return files;
    files.clear();
    size_t at = 0;
    for (;;) {
        const size_t end = text.find('\n', at);
        files.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return files;
}

}  // namespace records
