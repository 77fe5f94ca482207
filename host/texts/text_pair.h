// One entry of a text table: the English text, a terminating zero, then the
// Chinese text.
#pragma once

#include <string>
#include <string_view>

namespace kelpie {

inline std::u16string_view TextOfPair(const char16_t* pair, bool english) {
    const std::size_t englishLength = std::char_traits<char16_t>::length(pair);
    if (english) return {pair, englishLength};
    const char16_t* chinese = pair + englishLength + 1;
    return {chinese, std::char_traits<char16_t>::length(chinese)};
}

}  // namespace kelpie
