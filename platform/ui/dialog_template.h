// Dialogs described as tables: each control with its id, kind, rectangle in
// dialog units, styles and text, laid out through the dialog font's average
// character size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

enum class ControlKind {
    PushButton,
    DefPushButton,
    CheckBox,        // automatic: a click toggles it
    RadioButton,     // automatic: a click checks it and clears the others of its group
    DropDownList,    // a list that cannot be typed into; keeps insertion order
    Edit,
    StaticText,
    GroupBox,
    Picture,
    ProgressBar,     // range 0 to 100
    Custom,          // a place for a custom-drawn window to take over
};

enum Style : uint32_t {
    StyleNone = 0,
    StyleHidden = 1u << 0,
    StyleDisabled = 1u << 1,
    StyleTabStop = 1u << 2,
    StyleGroup = 1u << 3,     // starts a group (of radio buttons, for the arrow keys)
    StyleBorder = 1u << 4,
    // Edits.
    StyleMultiLine = 1u << 5,
    StyleReadOnly = 1u << 6,
    StyleVScroll = 1u << 7,
    StyleHScroll = 1u << 8,
    StyleAutoHScroll = 1u << 9,
    // Static text alignment (left is the default).
    StyleRight = 1u << 10,
    StyleCenter = 1u << 11,
    // Pictures.
    StyleCenterImage = 1u << 12,
};

struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::StaticText;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    uint32_t style = StyleNone;
    std::u16string text;
};

enum DialogStyle : uint32_t {
    DialogModalFrame = 0,
    DialogSizable = 1u << 0,
};

struct DialogTemplate {
    int id = 0;
    std::u16string title;
    int width = 0, height = 0;  // dialog units
    uint32_t style = DialogModalFrame;
    std::vector<ControlTemplate> controls;
};

}  // namespace ui
