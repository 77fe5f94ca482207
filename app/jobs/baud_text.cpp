/*
 * Turns the leading digits of a baud text into a number, stopping at the first non-digit and
 * capping at the 32-bit maximum.
 */
#include "app/jobs/baud_text.h"

#include <limits>

namespace kelpie {

int32_t BaudFromText(std::u16string_view text) {
    int64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c - u'0');
        if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    }
    return int32_t(value);
}

}  // namespace kelpie
