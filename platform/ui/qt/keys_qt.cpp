/*
 * Translates modifiers and key codes between Qt and the program's Modifiers and Key types. Digits
 * and capital letters pass straight through, because Qt's codes for them equal their ASCII values;
 * every other key goes through one shared table searched from the front.
 */
#include "platform/ui/qt/convert.h"

namespace ui::qt {

// Only Shift, Control and Alt carry over; other Qt modifiers, such as Meta or Keypad, are dropped.
Modifiers FromQModifiers(Qt::KeyboardModifiers m) {
    Modifiers out = ModNone;
    if (m & Qt::ShiftModifier) out |= ModShift;
    if (m & Qt::ControlModifier) out |= ModCtrl;
    if (m & Qt::AltModifier) out |= ModAlt;
    return out;
}

Qt::KeyboardModifiers ToQModifiers(Modifiers m) {
    Qt::KeyboardModifiers out;
    if (m & ModShift) out |= Qt::ShiftModifier;
    if (m & ModCtrl) out |= Qt::ControlModifier;
    if (m & ModAlt) out |= Qt::AltModifier;
    return out;
}

namespace {

struct KeyPair {
    int qt;
    Key key;
};

// Backtab maps to Tab and Enter to Return. In the reverse lookup the first match wins, so Key::Tab
// gives Qt::Key_Tab and Key::Return gives Qt::Key_Return.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, Key::Backspace}, {Qt::Key_Tab, Key::Tab},         {Qt::Key_Backtab, Key::Tab},
    {Qt::Key_Return, Key::Return},       {Qt::Key_Enter, Key::Return},    {Qt::Key_Shift, Key::Shift},
    {Qt::Key_Control, Key::Control},     {Qt::Key_Escape, Key::Escape},   {Qt::Key_Space, Key::Space},
    {Qt::Key_PageUp, Key::PageUp},       {Qt::Key_PageDown, Key::PageDown}, {Qt::Key_End, Key::End},
    {Qt::Key_Home, Key::Home},           {Qt::Key_Left, Key::Left},       {Qt::Key_Up, Key::Up},
    {Qt::Key_Right, Key::Right},         {Qt::Key_Down, Key::Down},       {Qt::Key_Insert, Key::Insert},
    {Qt::Key_Delete, Key::Delete},
};

}  // namespace

Key FromQKey(int qtKey) {
    // Qt::Key_A, for example, becomes the Key with the value 'A'; anything that is neither a
    // digit, a capital letter nor in the table gives Key::Unknown.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return Key(uint32_t(qtKey));
    for (const auto& p : kKeys)
        if (p.qt == qtKey) return p.key;
    return Key::Unknown;
}

int ToQKey(Key key) {
    const auto k = uint32_t(key);
    if ((k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z')) return int(k);
    for (const auto& p : kKeys)
        if (p.key == key) return p.qt;
    // 0 when the key is neither a digit, a capital letter nor in the table.
    return 0;
}

}  // namespace ui::qt
