/*
 * Copies a pattern, putting each value in place of the %1 to %9 that names it; everything else is
 * copied unchanged.
 */
#include "host/texts/fill_places.h"

namespace kelpie {

std::string FillPlaces(std::string_view pattern, std::initializer_list<std::string> values) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
        // Only one digit is read, so "%12" gives value 1 followed by "2".
        if (pattern[i] == '%' && next >= '1' && next <= '9' && size_t(next - '1') < values.size()) {
            out += *(values.begin() + (next - '1'));
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace kelpie
