// The catalogue's index of a part, as the window's part list and
// [Setting] LastPartNo count them; -1 when the library has no such part.
#pragma once

#include <string>

#include "kelpie_api.h"

namespace testsupport {

inline int32_t PartIndexOf(const std::u16string& name) {
    PartInfo* parts = nullptr;
    const int32_t n = GetBodyInfo(&parts);
    for (int32_t i = 0; i < n; ++i)
        if (name == parts[i].name) return i;
    return -1;
}

}  // namespace testsupport
