// Just enough JSON for kelpie's machine-readable output: values are built as
// text, objects and arrays keep the order they were filled in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli::json {

// A quoted, escaped JSON string of UTF-8 text.
std::string Quote(std::string_view text);
std::string Number(double value, int decimals);

class Object {
public:
    Object& Add(std::string_view key, std::string_view rawValue);
    Object& String(std::string_view key, std::string_view value) { return Add(key, Quote(value)); }
    Object& Int(std::string_view key, int64_t value) { return Add(key, std::to_string(value)); }
    Object& Bool(std::string_view key, bool value) { return Add(key, value ? "true" : "false"); }
    // The other object's members after these, in their order.
    Object& Merge(const Object& other);
    std::string Text() const { return "{" + body_ + "}"; }

private:
    std::string body_;
};

std::string Array(const std::vector<std::string>& rawValues);

}  // namespace cli::json
