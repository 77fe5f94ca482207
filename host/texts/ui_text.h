// The interface texts: 60 entries, each in English and Simplified Chinese.
// Each entry is one constant holding the English text, a terminating zero and
// the Chinese text, so the Chinese text starts right after the English one.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelpie {

enum Language : int32_t { LangEnglish = 0, LangChinese = 1 };

inline constexpr int32_t kUiTextCount = 60;

extern const char16_t* const UiText[kUiTextCount];

// Entry `entry` in `language`: English for 0, Chinese for any other value.
// An entry outside the table gives an empty text.
std::u16string_view UiTextOf(int32_t entry, int32_t language);

// Entry numbers that code outside the window refers to by name.
namespace text {
inline constexpr int32_t Maker = 0;
inline constexpr int32_t Product = 1;
inline constexpr int32_t EraseByFileSize = 22;
inline constexpr int32_t ExternalRstnColdReset = 23;
inline constexpr int32_t UpdateTarget = 25;
inline constexpr int32_t RepeatUpdate = 26;
inline constexpr int32_t DumpInfo = 27;
inline constexpr int32_t LoadFile = 28;
inline constexpr int32_t Cancel = 37;
inline constexpr int32_t Pass = 38;
inline constexpr int32_t Fail = 39;
inline constexpr int32_t Stop = 40;
inline constexpr int32_t OpenFileError = 41;
inline constexpr int32_t FileTooLarge = 42;
inline constexpr int32_t OpenComError = 43;
inline constexpr int32_t RepowerPrompt = 44;
inline constexpr int32_t FindingDevices = 59;
}  // namespace text

}  // namespace kelpie
