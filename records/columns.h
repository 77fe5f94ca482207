// How the list fields of a record are kept in one text column, the same in
// every store: option flags joined by ",", file names one per line (or, for
// names a line cannot hold, as a JSON array of strings).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace records {

std::string JoinOptions(const std::vector<int32_t>& options);
std::vector<int32_t> SplitOptions(const std::string& text);
std::string JoinFiles(const std::vector<std::string>& files);
std::vector<std::string> SplitFiles(const std::string& text);

}  // namespace records
