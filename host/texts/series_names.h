// The labels of the part series, by series bit: a part belongs to series k
// when bit k of its seriesMask is set. Bits 4 to 31 have no label.
#pragma once

#include <cstdint>

namespace kelpie {

inline constexpr int32_t kSeriesCount = 4;
inline constexpr const char16_t* kSeriesNames[kSeriesCount] = {u"RZ-300 Series", u"RZ-400 Series",
                                                              u"RZ-600 Series", u"RZ-500 Series"};

}  // namespace kelpie
