/*
 * Converts multi-line edit text between its stored form, where each break is the two units "\r\n",
 * and the widget's form, with one "\n" per break, and maps caret positions between the two. Both
 * position functions walk the display string, so callers pass the text the widget holds, not the
 * stored text.
 */
#include "platform/ui/edit_text.h"

#include <algorithm>

namespace ui {

std::u16string ToDisplayText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            out.push_back(u'\n');
            // Skipping the "\n" of a "\r\n" pair keeps it from producing a second break, while a
            // lone "\r" still yields one.
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::u16string FromDisplayText(std::u16string_view display) {
    std::u16string out;
    out.reserve(display.size() + display.size() / 16);
    for (char16_t c : display) {
        if (c == u'\n') out.push_back(u'\r');
        out.push_back(c);
    }
    return out;
}

int DisplayToTextPos(std::u16string_view display, int displayPos) {
    displayPos = std::clamp(displayPos, 0, int(display.size()));
    int breaks = 0;
    for (int i = 0; i < displayPos; ++i)
        if (display[i] == u'\n') ++breaks;
    return displayPos + breaks;
}

int TextToDisplayPos(std::u16string_view display, int textPos) {
    if (textPos <= 0) return 0;
    int text = 0;
    for (int i = 0; i < int(display.size()); ++i) {
        const int width = display[i] == u'\n' ? 2 : 1;
        // Example: display "a\nb" with textPos 2, which falls inside the "\r\n" of the break: at i
        // 1, 1 + 2 > 2, so it returns 1, the break's own display position.
        if (text + width > textPos) return i;
        text += width;
        if (text == textPos) return i + 1;
    }
    return int(display.size());
}

}  // namespace ui
