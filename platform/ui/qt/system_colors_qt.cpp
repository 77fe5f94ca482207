/*
 * Reads the application palette's active-group colour for each borrowed role and returns it as
 * RGB, dropping the alpha channel. Before an application object exists, a default-constructed
 * palette is read instead.
 */
#include <QApplication>
#include <QPalette>

#include "platform/ui/system_colors.h"

namespace ui {

Color SystemColor(SysColor role) {
    const QPalette palette = QApplication::instance() ? QApplication::palette() : QPalette();
    QColor c;
    switch (role) {
        case SysColor::WindowText: c = palette.color(QPalette::Active, QPalette::WindowText); break;
        case SysColor::ButtonFace: c = palette.color(QPalette::Active, QPalette::Button); break;
        case SysColor::Highlight: c = palette.color(QPalette::Active, QPalette::Highlight); break;
        case SysColor::HighlightText: c = palette.color(QPalette::Active, QPalette::HighlightedText); break;
    }
    return Rgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

}  // namespace ui
