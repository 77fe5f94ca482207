// A small JSON reader for checking kelpie's documents: the whole text must be
// one valid value, or Parse gives nothing.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clitest {

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> items;
    std::map<std::string, Json> members;

    const Json& operator[](const std::string& key) const;
    const Json& operator[](size_t index) const;
    bool Has(const std::string& key) const { return members.count(key) != 0; }
    size_t Size() const { return kind == Kind::Array ? items.size() : members.size(); }
    long long Int() const { return static_cast<long long>(number); }
};

std::optional<Json> ParseJson(const std::string& text);

}  // namespace clitest
