#include "records/columns.h"

#include <cstdlib>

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

std::string JoinFiles(const std::vector<std::string>& files) {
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
