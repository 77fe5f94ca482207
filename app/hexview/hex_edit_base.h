// CHexEditBase: the control that shows and edits the code buffer as rows of
// address, hex digits and characters, with a caret on one hex digit.
#pragma once

#include <cstdint>
#include <memory>

#include "app/hexview/hex_geometry.h"
#include "app/hexview/hex_painter.h"
#include "app/hexview/hex_selection.h"
#include "platform/ui/custom_window.h"
#include "platform/ui/font.h"

// The control's state, named as the control has always named it.
struct HexEditFields : hexview::HexGeometry, hexview::HexSelection, hexview::HexColors {
    bool autoDelete = false;
    bool ownsData = true;
    uint32_t bytesPerRow = 16;
    uint32_t addressDigits = 8;
    uint32_t caretPos = 0;
    int caretHeight = 0;
    uint32_t length = 0;
    uint32_t topRow = 0;
    uint32_t horzScroll = 0;
    int caretWidth = 0;
    bool layoutDirty = true;
    bool caretCreated = false;
    bool caretHigh = true;
    bool autoRowBytes = false;
    bool showAddress = false;
    bool showChars = false;
    bool readOnly = false;
    ui::Rect dragRect;
    ui::Point lastPoint;
    int scrollDir = 0;
    uint16_t scrollReload = 0;
    uint16_t scrollCountdown = 0;
    bool timerActive = false;
};

class CHexEditBase : public ui::CustomWindow {
public:
    static constexpr uint32_t kUpdateScrollBarsMessage = 0x5400;
    static constexpr uint32_t kAutoScrollTimer = 0x400;
    static constexpr uint32_t kAutoScrollPeriodMs = 5;
    static constexpr uint32_t ID_EDIT_COPY = 0xE122;
    static constexpr uint32_t ID_EDIT_PASTE = 0xE125;
    static constexpr uint32_t ID_EDIT_SELECT_ALL = 0xE12A;

    CHexEditBase();
    ~CHexEditBase() override;

    // Data: always a copy; without bytes the control holds nothing.
    void SetData(const uint8_t* bytes, uint32_t length);
    const uint8_t* Data() const { return data_.get(); }
    uint32_t Length() const { return f_.length; }
    virtual void SetReadOnly(bool readOnly, bool redraw);

    // Layout options.
    void SetShowAddress(bool show);
    void SetAddressDigits(uint32_t count);
    void SetShowChars(bool show);
    void SetRowBytes(uint32_t count, bool automatic);

    // Colours.
    void SetAddressColors(ui::Color text, ui::Color back);
    void SetCharColors(ui::Color text, ui::Color back);
    void SetHexColors(ui::Color text, ui::Color back);
    void SetWindowBack(ui::Color color);

    // A fixed-pitch font replaces the control's; any other is ignored.
    void SetFont(const ui::Font& font, bool redraw);
    const ui::Font& GetFont() const { return font_; }

    // Editing and the clipboard.
    void MoveCaret(int64_t delta, bool high);
    bool EditNibble(char32_t character);
    hexview::HexPos HitTest(ui::Point point);
    void Copy();
    void Paste();
    void SelectAll();
    void OnEditCommand(uint32_t id);

    // Scrolling and the caret.
    void EnsureVisible(uint32_t first, uint32_t last, bool redraw);
    void SetTopRow(uint32_t row, bool redraw);
    void SetHorzScroll(uint32_t x, bool redraw);
    void PlaceCaret(uint32_t offset, bool high);
    void UpdateScrollBars();

    const HexEditFields& Fields() const { return f_; }

    // Window handlers.
    void OnPaint(ui::PaintSurface& surface) override;
    void OnSize(ui::Size size) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    bool OnKeyDown(ui::Key key) override;
    void OnChar(char32_t ch) override;
    void OnLButtonDown(ui::Point point) override;
    void OnLButtonUp(ui::Point point) override;
    void OnLButtonDblClk(ui::Point point) override;
    void OnMouseMove(ui::Point point, bool leftHeld) override;
    void OnContextMenu(ui::Point) override {}
    void OnMouseWheel(int delta) override;
    void OnVScroll(ui::ScrollCode code, int trackPos) override;
    void OnHScroll(ui::ScrollCode code, int trackPos) override;
    void OnTimer(uint32_t id) override;
    void OnPrivateMessage(uint32_t message, intptr_t param) override;

private:
    bool HasData() const { return data_ && f_.length > 0; }
    void CalcLayout(const ui::FontMetrics& metrics);
    void CalcLayoutIfDirty();
    void Redraw();
    void DragTo(ui::Point point);
    void StartAutoScroll(int direction, uint16_t ticks, ui::Point point);
    void StopAutoScroll();

    HexEditFields f_;
    int wheelRest_ = 0;  // wheel turns short of a row, in 1/120 notches
    std::unique_ptr<uint8_t[]> data_;
    ui::Font font_;
};
