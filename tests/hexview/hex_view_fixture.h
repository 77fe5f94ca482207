// A hex view in a window of its own, shown, active and focused, as the main
// window configures it.
#pragma once

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "app/hexview/hex_edit_base.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/test_driver.h"

namespace uit = ui::test;

// Each test gets a new CHexEditBase. Open must run before the view is used, and F() exposes the
// view's fields for the checks.
class HexViewTest : public ::testing::Test {
protected:
    // The values are uint8_t, so they wrap modulo 256: Counting(4096) is 0 to 255 sixteen times.
    static std::vector<uint8_t> Counting(size_t n, uint8_t from = 0) {
        std::vector<uint8_t> v(n);
        std::iota(v.begin(), v.end(), from);
        return v;
    }

    // The layout settings and the data go in before the window exists. A listener then counts
    // EN_CHANGE. The wait for focus means each test starts with the view focused.
    void Open(const std::vector<uint8_t>& bytes, ui::Size client = {640, 300}) {
        view.SetShowAddress(true);
        view.SetAddressDigits(6);
        view.SetShowChars(true);
        view.SetRowBytes(16, false);
        view.SetData(bytes.data(), uint32_t(bytes.size()));
        ASSERT_TRUE(view.CreateTopLevel(u"hex view", client));
        view.SetParentListener([this](int, uint16_t code) {
            if (code == ui::EN_CHANGE) ++changes;
        });
        ASSERT_TRUE(uit::ShowAndActivate(view));
        view.SetFocus();
        ASSERT_TRUE(uit::WaitUntil([this] { return view.HasFocus(); }));
        uit::ProcessEvents();
    }

    void Key(ui::Key key, ui::Modifiers mods = ui::ModNone) { uit::SendKey(view, key, mods); }
    void Type(std::u32string_view text) { uit::TypeText(view, text); }

    const HexEditFields& F() const { return view.Fields(); }
    uint8_t Byte(uint32_t i) const { return view.Data()[i]; }
    std::vector<uint8_t> Bytes() const { return {view.Data(), view.Data() + view.Length()}; }

    // The client point over a byte's digit in the hex column, in the middle of the cell.
    ui::Point PointOf(uint32_t offset, bool high) const {
        // Valid only for bytes in visible rows, since the row is counted from topRow in unsigned
        // arithmetic.
        const auto& f = F();
        const uint32_t row = offset / f.rowBytes - f.topRow;
        const uint32_t column = offset % f.rowBytes;
        // Each byte takes three characters, so the high digit is at character 3 * column and the
        // low digit one character further, plus one pixel. The y is the middle of the row. Byte 17
        // low with top row 0 gives row 1, column 1, character 4.
        return {f.textRect.left + f.hexX - int(f.horzScroll) + (3 * int(column) + (high ? 0 : 1)) * f.charWidth + 1,
                f.textRect.top + int(row) * f.lineHeight + f.lineHeight / 2};
    }

    CHexEditBase view;
    int changes = 0;
};
