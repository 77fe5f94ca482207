// The test driver's parts that read only what every backend keeps alike.
#include "platform/ui/test_driver.h"

#include "platform/ui/font.h"
#include "platform/ui/window_state.h"

namespace ui::test {

CaretState Caret(CustomWindow& window) {
    const detail::WindowState& s = detail::StateOf(window);
    return {s.caretExists, s.caretExists && s.caretShown, s.caret};
}

RecordingSurface RecordPaint(CustomWindow& window, std::optional<Rect> rect) {
    RecordingSurface surface(rect.value_or(window.ClientRect()));
    surface.SelectFont(SystemFixedFont());
    window.OnPaint(surface);
    return surface;
}

}  // namespace ui::test
