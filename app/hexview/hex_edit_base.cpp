/*
 * A hex-editing control that keeps its own copy of the bytes in data_ and all other state in f_,
 * whose geometry, selection and colour bases the hexview functions fill and read. Setters only
 * mark the layout dirty, and CalcLayoutIfDirty, OnPaint or OnSize rebuild it. Caret placement, hit
 * testing and scrolling into view rebuild it first, since they read rows, columns and scroll
 * maxima from f_. Arrow and paging keys, hex digits, mouse drags, the wheel and the scroll bars
 * lead to MoveCaret, EditNibble, DragTo, SetTopRow or SetHorzScroll, and a drag past the text
 * area's top or bottom scrolls on a timer.
 */
#include "app/hexview/hex_edit_base.h"

#include <algorithm>
#include <cstring>

#include "app/hexview/hex_text.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/system_colors.h"

using hexview::kNone;

CHexEditBase::CHexEditBase() {
    f_.sysWindowText = ui::SystemColor(ui::SysColor::WindowText);
    f_.sysButtonFace = ui::SystemColor(ui::SysColor::ButtonFace);
    f_.sysHighlightText = ui::SystemColor(ui::SysColor::HighlightText);
    f_.sysHighlight = ui::SystemColor(ui::SysColor::Highlight);
    font_ = ui::SystemFixedFont();
}

CHexEditBase::~CHexEditBase() { Destroy(); }

void CHexEditBase::Redraw() {
    if (IsCreated()) Invalidate();
}

void CHexEditBase::SetData(const uint8_t* bytes, uint32_t length) {
    f_.Clear();
    data_.reset();
    // A null pointer leaves the control empty whatever length is passed; bytes with length 0
    // allocate an empty array, and HasData stays false.
    if (bytes) {
        f_.ownsData = true;
        f_.length = length;
        data_ = std::make_unique<uint8_t[]>(length);
        std::memcpy(data_.get(), bytes, length);
    } else {
        f_.ownsData = false;
        f_.length = 0;
    }
    f_.layoutDirty = true;
    Redraw();
    // The caret goes back to byte 0, high digit; before the window exists, PlaceCaret only stores
    // it.
    PlaceCaret(0, true);
}

void CHexEditBase::SetReadOnly(bool readOnly, bool redraw) {
    f_.readOnly = readOnly;
    if (redraw) Redraw();
}

void CHexEditBase::SetShowAddress(bool show) {
    if (f_.showAddress == show) return;
    f_.showAddress = show;
    f_.layoutDirty = true;
    if (IsCreated()) {
        // With a window and data, PlaceCaret rebuilds the dirty layout at once, so the caret moves
        // to the new columns before the repaint.
        PlaceCaret(f_.caretPos, f_.caretHigh);
        Redraw();
    }
}

void CHexEditBase::SetAddressDigits(uint32_t count) {
    f_.addressDigits = count;
    f_.layoutDirty = true;
    if (IsCreated()) {
        PlaceCaret(f_.caretPos, f_.caretHigh);
        Redraw();
    }
}

void CHexEditBase::SetShowChars(bool show) {
    if (f_.showChars == show) return;
    f_.showChars = show;
    f_.layoutDirty = true;
    if (IsCreated()) {
        PlaceCaret(f_.caretPos, f_.caretHigh);
        Redraw();
    }
}

void CHexEditBase::SetRowBytes(uint32_t count, bool automatic) {
    if (f_.bytesPerRow == count && f_.autoRowBytes == automatic) return;
    // count is used only when automatic is false; otherwise CalcGeometry fits as many bytes as the
    // width allows.
    f_.bytesPerRow = count;
    f_.autoRowBytes = automatic;
    f_.layoutDirty = true;
    if (IsCreated()) {
        PlaceCaret(f_.caretPos, f_.caretHigh);
        Redraw();
    }
}

void CHexEditBase::SetAddressColors(ui::Color text, ui::Color back) {
    f_.addrText = text;
    f_.addrBack = back;
    Redraw();
}

void CHexEditBase::SetCharColors(ui::Color text, ui::Color back) {
    f_.charText = text;
    f_.charBack = back;
    Redraw();
}

void CHexEditBase::SetHexColors(ui::Color text, ui::Color back) {
    f_.hexText = text;
    f_.hexBack = back;
    Redraw();
}

void CHexEditBase::SetWindowBack(ui::Color color) {
    f_.windowBack = color;
    Redraw();
}

void CHexEditBase::SetFont(const ui::Font& font, bool redraw) {
    if (ui::IsFixedPitch(font)) font_ = font;
    f_.layoutDirty = true;
    if (redraw) Redraw();
}

void CHexEditBase::CalcLayout(const ui::FontMetrics& metrics) {
    f_.layoutDirty = false;
    hexview::LayoutInput in;
    in.client = ClientSize();
    in.charWidth = metrics.zeroAdvance;
    in.lineHeight = metrics.height;
    in.addressDigits = f_.addressDigits;
    in.showAddress = f_.showAddress;
    in.showChars = f_.showChars;
    in.autoRowBytes = f_.autoRowBytes;
    in.bytesPerRow = f_.bytesPerRow;
    in.length = f_.length;
    // Assigning through the HexGeometry base overwrites only the geometry members; selection,
    // colours, options and scroll positions keep their values.
    static_cast<hexview::HexGeometry&>(f_) = hexview::CalcGeometry(in);
    // The maxima can drop when the window grows or the rows widen, so the positions are pulled
    // back; e.g. topRow 50 with maxTopRow now 40 becomes 40.
    f_.topRow = std::min(f_.topRow, f_.maxTopRow);
    f_.horzScroll = std::min(f_.horzScroll, f_.maxHorzScroll);
    // The bars follow once the message being handled is done.
    PostPrivateMessage(kUpdateScrollBarsMessage);
}

void CHexEditBase::CalcLayoutIfDirty() {
    if (f_.layoutDirty) CalcLayout(ui::MeasureFont(font_));
}

void CHexEditBase::PlaceCaret(uint32_t offset, bool high) {
    f_.caretPos = offset;
    f_.caretHigh = high;
    if (!HasData() || !IsCreated()) return;
    CalcLayoutIfDirty();
    const auto place = hexview::PlaceCaretIn(f_, f_.topRow, f_.horzScroll, offset, high, HasFocus());
    // With no focus, a row off screen or a digit beside the text area, the caret is removed rather
    // than left at its old place.
    if (!place.visible) {
        DestroyCaret();
        f_.caretCreated = false;
        return;
    }
    const int width = place.rect.Width();
    const int height = place.rect.Height() - 1;
    if (!(f_.caretCreated && f_.caretWidth == width && f_.caretHeight == height)) {
        CreateCaret(width, height);
        f_.caretCreated = true;
        f_.caretWidth = width;
        f_.caretHeight = height;
    }
    SetCaretPos({place.rect.left, place.rect.top});
    ShowCaret();
}

void CHexEditBase::UpdateScrollBars() {
    if (!IsCreated()) return;
    if (f_.maxTopRow > 0) {
        ShowScrollBar(ui::ScrollBar::Vertical, true);
        EnableScrollBar(ui::ScrollBar::Vertical, true);
        f_.topRow = std::min(f_.topRow, f_.maxTopRow);
        // Range and page are in rows: e.g. 100 rows with 20 whole rows shown gives maxTopRow 80, a
        // range of 0 to 99 and a page of 20, which ends at row 99 when topRow is 80.
        SetScrollInfo(ui::ScrollBar::Vertical,
                      {0, int(f_.maxTopRow) + f_.fullRows - 1, f_.fullRows, int(f_.topRow), true});
    } else {
        ShowScrollBar(ui::ScrollBar::Vertical, false);
    }
    if (f_.maxHorzScroll > 0) {
        EnableScrollBar(ui::ScrollBar::Horizontal, true);
        ShowScrollBar(ui::ScrollBar::Horizontal, true);
        f_.horzScroll = std::min(f_.horzScroll, f_.maxHorzScroll);
        const int width = f_.textRect.Width();
        SetScrollInfo(ui::ScrollBar::Horizontal, {0, int(f_.maxHorzScroll) + width - 1, width, int(f_.horzScroll), true});
    } else {
        ShowScrollBar(ui::ScrollBar::Horizontal, false);
    }
}

void CHexEditBase::SetTopRow(uint32_t row, bool redraw) {
    row = std::min(row, f_.maxTopRow);
    SetScrollPos(ui::ScrollBar::Vertical, int(row));
    if (row != f_.topRow && redraw) Redraw();
    f_.topRow = row;
    // The caret is placed again so it follows its byte, or hides when that row scrolls away.
    PlaceCaret(f_.caretPos, f_.caretHigh);
}

void CHexEditBase::SetHorzScroll(uint32_t x, bool redraw) {
    x = std::min(x, f_.maxHorzScroll);
    SetScrollPos(ui::ScrollBar::Horizontal, int(x));
    if (x == f_.horzScroll) return;
    f_.horzScroll = x;
    if (redraw) Redraw();
    PlaceCaret(f_.caretPos, f_.caretHigh);
}

void CHexEditBase::EnsureVisible(uint32_t first, uint32_t last, bool redraw) {
    CalcLayoutIfDirty();
    // Only the positions EnsureVisibleIn chose are applied; the caret is not moved here, so
    // callers such as MoveCaret and Paste place it afterwards.
    const auto target = hexview::EnsureVisibleIn(f_, f_.topRow, f_.horzScroll, first, last);
    if (target.topRow) {
        SetScrollPos(ui::ScrollBar::Vertical, int(*target.topRow));
        f_.topRow = *target.topRow;
    }
    if (target.horzScroll) {
        SetScrollPos(ui::ScrollBar::Horizontal, int(*target.horzScroll));
        f_.horzScroll = *target.horzScroll;
    }
    if (redraw) Redraw();
}

void CHexEditBase::MoveCaret(int64_t delta, bool high) {
    // Shift is read first; without it, f_.Clear() runs before the move, and with it and an anchor
    // set, the selection is extended from selAnchor.
    const bool shift = IsKeyDown(ui::Key::Shift);
    if (!HasData()) return;
    if (!shift) f_.Clear();
    int64_t pos = f_.caretPos;
    // Past the end the caret stops on the last byte's low digit, and before the start on byte 0's
    // high digit; e.g. length 10, caret 8 and delta 16 give byte 9, low digit.
    if (delta > 0) {
        pos += delta;
        if (pos >= int64_t(f_.length)) {
            pos = int64_t(f_.length) - 1;
            high = false;
        }
    } else if (delta < 0) {
        if (-delta <= pos) {
            pos += delta;
        } else {
            pos = 0;
            high = true;
        }
    }
    if (shift && f_.selAnchor != kNone) f_.ExtendTo(uint32_t(pos));
    EnsureVisible(uint32_t(pos), uint32_t(pos), true);
    PlaceCaret(uint32_t(pos), high);
}

bool CHexEditBase::EditNibble(char32_t character) {
    if (character > 0xFF || !HasData() || f_.readOnly) return false;
    int value;
    const char32_t c = (character >= 'A' && character <= 'Z') ? character - 'A' + 'a' : character;
    if (c >= '0' && c <= '9')
        value = int(c - '0');
    else if (c >= 'a' && c <= 'f')
        value = int(c - 'a' + 10);
    else
        return false;
    uint8_t& byte = data_[f_.caretPos];
    // E.g. with byte 0x3C, 'a' on the high digit gives 0xAC and moves to the low digit; '7' on the
    // low digit gives 0x37 and moves to the next byte's high digit, or stays on the last byte's
    // low digit at the end.
    if (f_.caretHigh) {
        byte = uint8_t((byte & 0x0F) | (value << 4));
        MoveCaret(0, false);
    } else {
        byte = uint8_t((byte & 0xF0) | value);
        MoveCaret(1, true);
    }
    Redraw();
    NotifyParent(ui::EN_CHANGE);
    return true;
}

hexview::HexPos CHexEditBase::HitTest(ui::Point point) {
    CalcLayoutIfDirty();
    return hexview::HitTestIn(f_, f_.topRow, f_.horzScroll, f_.length, point);
}

void CHexEditBase::Copy() {
    if (!f_.Has() || !HasData()) return;
    const std::span<const uint8_t> bytes(data_.get() + f_.selStart, size_t(f_.selEnd) - f_.selStart + 1);
    ui::ClipboardContent content;
    content.formats.push_back({hexview::kBinaryDataFormat, hexview::PackBinaryData(bytes)});
    // Two formats are set: the binary block and a hex text laid out rowBytes to a line; rowBytes
    // is 0 before the first layout, hence the floor of 1.
    content.text = hexview::SelectionHexText(data_.get(), f_.selStart, f_.selEnd, std::max<uint32_t>(1, f_.rowBytes));
    ui::SetClipboard(content);
}

void CHexEditBase::Paste() {
    if (f_.readOnly || !HasData()) return;
    const auto block = ui::GetClipboardFormat(hexview::kBinaryDataFormat);
    if (!block) return;
    const auto payload = hexview::BinaryDataPayload(*block);
    if (payload.empty()) return;  // a block of no bytes pastes nothing
    // Pasting overwrites in place from the selection start, else from the caret, and never grows
    // the buffer.
    const uint32_t d = f_.selStart != kNone ? f_.selStart : f_.caretPos;
    // The paste is cut at the buffer's end: e.g. length 100, start 95 and 10 bytes pasted write 5
    // bytes, with last 99.
    const uint64_t n = std::min<uint64_t>(payload.size(), uint64_t(f_.length) - d);
    std::memcpy(data_.get() + d, payload.data(), size_t(n));
    const uint32_t last = uint32_t(d + n - 1);
    if (!f_.Is(d, last)) {
        f_.selStart = d;
        f_.selEnd = std::min(last, f_.length - 1);
        EnsureVisible(d, last, false);
    }
    PlaceCaret(last, false);
    Redraw();
    NotifyParent(ui::EN_CHANGE);
}

void CHexEditBase::SelectAll() {
    if (f_.length == 0 || f_.Is(0, f_.length - 1)) return;
    f_.selStart = 0;
    f_.selEnd = f_.length - 1;
    Redraw();
}

void CHexEditBase::OnEditCommand(uint32_t id) {
    if (id == ID_EDIT_COPY) Copy();
    else if (id == ID_EDIT_PASTE) Paste();
    else if (id == ID_EDIT_SELECT_ALL) SelectAll();
}

void CHexEditBase::OnPaint(ui::PaintSurface& surface) {
    surface.SelectFont(font_);
    // The font is selected before measuring, so the layout uses the metrics of this surface.
    if (f_.layoutDirty) CalcLayout(surface.Metrics());
    hexview::PaintInput in;
    in.geometry = &f_;
    in.colors = &f_;
    in.data = data_.get();
    in.length = f_.length;
    in.topRow = f_.topRow;
    in.horzScroll = f_.horzScroll;
    in.selStart = f_.selStart;
    in.selEnd = f_.selEnd;
    in.addressDigits = f_.addressDigits;
    in.showAddress = f_.showAddress;
    in.showChars = f_.showChars;
    in.focus = HasFocus();
    hexview::PaintHexView(surface, in);
}

void CHexEditBase::OnSize(ui::Size) {
    // A new size always needs a new layout; the bars are updated at once here, as well as by the
    // message CalcLayout posts.
    CalcLayout(ui::MeasureFont(font_));
    PlaceCaret(f_.caretPos, f_.caretHigh);
    UpdateScrollBars();
    Redraw();
}

void CHexEditBase::OnSetFocus() {
    if (!HasData()) return;
    PlaceCaret(f_.caretPos, f_.caretHigh);
    Redraw();
}

void CHexEditBase::OnKillFocus() {
    DestroyCaret();
    f_.caretCreated = false;
    Redraw();
}

bool CHexEditBase::OnKeyDown(ui::Key key) {
    const bool shift = IsKeyDown(ui::Key::Shift);
    if (IsKeyDown(ui::Key::Control)) {
        if (key == ui::LetterKey('A')) { SelectAll(); return true; }
        if (key == ui::LetterKey('C')) { Copy(); return true; }
        if (key == ui::LetterKey('V')) { Paste(); return true; }
    }
    // Shift anchors the selection at the caret before it moves, so the move extends from there.
    if (shift && f_.selAnchor == kNone) f_.selAnchor = f_.caretPos;
    const int64_t row = f_.rowBytes;
    // A page is one row less than the partly visible rows; e.g. 21 rows of 16 bytes move 320
    // bytes.
    const int64_t page = int64_t(std::max(0, f_.rows - 1)) * row;
    // Far enough to reach either end of any buffer.
    constexpr int64_t kToEnd = int64_t(1) << 33;
    switch (key) {
        case ui::Key::Tab: FocusNextControl(shift); return true;
        case ui::Key::Left:
            // Left on a high digit goes to the previous byte's low digit, and on a low digit to
            // the same byte's high digit; Right is the mirror of this.
            if (f_.caretHigh) MoveCaret(-1, false); else MoveCaret(0, true);
            return true;
        case ui::Key::Right:
            if (f_.caretHigh) MoveCaret(0, false); else MoveCaret(1, true);
            return true;
        case ui::Key::Up: MoveCaret(-row, f_.caretHigh); return true;
        case ui::Key::Down: MoveCaret(row, f_.caretHigh); return true;
        case ui::Key::PageUp: MoveCaret(-page, f_.caretHigh); return true;
        case ui::Key::PageDown: MoveCaret(page, f_.caretHigh); return true;
        case ui::Key::Home: MoveCaret(-kToEnd, true); return true;
        case ui::Key::End: MoveCaret(kToEnd, false); return true;
        default: return false;
    }
}

void CHexEditBase::OnChar(char32_t ch) {
    if (ch == 8) return;
    EditNibble(ch);
}

void CHexEditBase::OnLButtonDown(ui::Point point) {
    SetFocus();
    if (!HasData()) return;
    const auto hit = HitTest(point);
    PlaceCaret(hit.offset, hit.high);
    // A DragSize box is set around the press, and moves within it neither select nor scroll; odd
    // sizes put the extra pixel right and below, e.g. width 5 spans x-2 to x+3.
    const ui::Size drag = DragSize();
    f_.dragRect = {point.x - drag.width / 2, point.y - drag.height / 2, point.x + drag.width / 2 + drag.width % 2,
                   point.y + drag.height / 2 + drag.height % 2};
    const bool hadSelection = f_.Has();
    // The old selection is dropped and a new one is anchored at the hit byte; it grows only once
    // the mouse leaves the box.
    f_.selStart = f_.selEnd = kNone;
    f_.selActive = kNone;
    f_.selAnchor = hit.offset;
    SetCapture();
    if (hadSelection) Redraw();  // the old selection must not stay on screen
}

void CHexEditBase::OnMouseMove(ui::Point point, bool leftHeld) {
    if (!HasData() || !leftHeld || f_.selAnchor == kNone) return;
    if (f_.dragRect.Contains(point)) return;
    f_.dragRect = {-1, -1, -1, -1};
    const ui::Rect& t = f_.textRect;
    if (t.Contains(point)) {
        StopAutoScroll();
    } else if (point.y < t.top || point.y >= t.bottom) {
        const bool above = point.y < t.top;
        const int distance = above ? t.top - point.y + 1 : point.y - t.bottom + 1;
        int speed = distance / 5;
        // E.g. at distance 13, speed is 2 and the reload is 5 ticks, giving one row every sixth
        // timer tick; from distance 30 on, speed 6 gives one row every second tick.
        if (speed > 5) speed = 6;
        StartAutoScroll(above ? -1 : 1, uint16_t(7 - speed), point);
    }
    f_.lastPoint = point;
    DragTo(point);
}

void CHexEditBase::DragTo(ui::Point point) {
    const auto hit = HitTest(point);
    PlaceCaret(hit.offset, hit.high);
    f_.ExtendTo(hit.offset);
    Redraw();
}

void CHexEditBase::StartAutoScroll(int direction, uint16_t ticks, ui::Point point) {
    if (!HasData()) return;
    f_.lastPoint = point;
    f_.scrollReload = ticks;
    f_.scrollDir = direction;
    if (!f_.timerActive) {
        // A timer of the UI thread: the view's state is only ever touched there.
        SetTimer(kAutoScrollTimer, kAutoScrollPeriodMs);
        f_.timerActive = true;
        f_.scrollCountdown = ticks;
    }
}

void CHexEditBase::StopAutoScroll() {
    if (!f_.timerActive) return;
    KillTimer(kAutoScrollTimer);
    f_.timerActive = false;
}

void CHexEditBase::OnTimer(uint32_t id) {
    if (id != kAutoScrollTimer || !HasData() || !f_.timerActive) return;
    // The view scrolls when the countdown reaches 0, then the countdown reloads; a reload of n
    // means one row every n+1 ticks.
    if (f_.scrollCountdown > 0) {
        --f_.scrollCountdown;
        return;
    }
    f_.scrollCountdown = f_.scrollReload;
    const int64_t row = int64_t(f_.topRow) + f_.scrollDir;
    // No redraw here: DragTo repaints after hitting the last mouse point again on the moved rows,
    // which extends the selection.
    SetTopRow(uint32_t(std::max<int64_t>(0, row)), false);
    DragTo(f_.lastPoint);
}

void CHexEditBase::OnLButtonUp(ui::Point) {
    if (HasCapture()) ReleaseCapture();
    StopAutoScroll();
    Redraw();
}

void CHexEditBase::OnLButtonDblClk(ui::Point point) {
    SetFocus();
    if (!HasData()) return;
    const auto hit = HitTest(point);
    PlaceCaret(hit.offset, hit.high);
    f_.selStart = f_.selEnd = hit.offset;
    Redraw();
}

void CHexEditBase::OnMouseWheel(int delta) {
    // A precision touchpad sends the notch (120) in small parts: they add
    // up, and a turn the other way starts afresh.
    if ((delta < 0) != (wheelRest_ < 0)) wheelRest_ = 0;
    wheelRest_ += delta;
    // E.g. deltas 40, 40 and 50 add up to 130: one step is taken and 10 kept, so a positive total
    // lowers topRow by 1.
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    const int rows = -steps;
    const int64_t row = int64_t(f_.topRow) + rows;
    SetTopRow(uint32_t(std::max<int64_t>(0, row)), true);
}

void CHexEditBase::OnVScroll(ui::ScrollCode code, int trackPos) {
    if (!HasData()) return;
    int64_t row = f_.topRow;
    switch (code) {
        case ui::ScrollCode::LineUp: row -= 1; break;
        case ui::ScrollCode::LineDown: row += 1; break;
        case ui::ScrollCode::PageUp: row -= f_.fullRows; break;
        case ui::ScrollCode::PageDown: row += f_.fullRows; break;
        case ui::ScrollCode::ThumbTrack: row = trackPos; break;
        default: return;
    }
    SetTopRow(uint32_t(std::max<int64_t>(0, row)), true);
}

void CHexEditBase::OnHScroll(ui::ScrollCode code, int trackPos) {
    if (!HasData()) return;
    int64_t x = f_.horzScroll;
    switch (code) {
        // Horizontal units are pixels: a line is one character width, and a page is the text
        // area's width.
        case ui::ScrollCode::LineUp: x -= f_.charWidth; break;
        case ui::ScrollCode::LineDown: x += f_.charWidth; break;
        case ui::ScrollCode::PageUp: x -= f_.textRect.Width(); break;
        case ui::ScrollCode::PageDown: x += f_.textRect.Width(); break;
        case ui::ScrollCode::ThumbTrack: x = trackPos; break;
        default: return;
    }
    SetHorzScroll(uint32_t(std::max<int64_t>(0, x)), true);
}

void CHexEditBase::OnPrivateMessage(uint32_t message, intptr_t) {
    if (message == kUpdateScrollBarsMessage) UpdateScrollBars();
}
