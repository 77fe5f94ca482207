// The insert-area dialog on its own.
#include "app/select_area/select_area_dlg.h"
#include "platform/ui/prompts.h"
#include "platform/ui/test_driver.h"

#include <gtest/gtest.h>

namespace {

namespace uit = ui::test;
using kelpie::CSelectAreaDlg;

// Owner records what SetInsertArea receives. offset starts at 0xDEAD and clear at -1, so a dialog
// that never writes leaves them visible. iap is the address the dialog shows at first.
struct Owner : kelpie::InsertAreaOwner {
    int32_t language = 0;
    uint32_t iap = 0x7000;
    uint32_t offset = 0xDEAD;
    int clear = -1;
    int32_t InterfaceLanguage() const override { return language; }
    uint32_t SelectedIapAddress() const override { return iap; }
    void SetInsertArea(uint32_t o, int c) override {
        offset = o;
        clear = c;
    }
};

// Leading blanks and a 0x prefix are skipped, and reading stops at the first non-hex character
// ("12G4" gives 0x12). Nine digits clamp to 0xFFFFFFFF, and empty or a bare "0x" give 0.
TEST(SelectArea, HexAddressLikeAnUnsignedLongReader) {
    const std::pair<std::u16string, uint32_t> cases[] = {
        {u"00007000", 0x7000},    {u"7c00", 0x7C00},     {u"", 0},          {u"  0x1F", 0x1F},
        {u"12G4", 0x12},          {u"FFFFFFFF", 0xFFFFFFFF}, {u"123456789", 0xFFFFFFFF}, {u"0x", 0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(kelpie::ParseHexAddress(text), value);
}

TEST(SelectArea, FreshEveryTimeAndWritesOnlyOnOk) {
    Owner owner;
    struct Case {
        bool data;
        std::u32string typed;
        bool untickClear;
        bool backToCode;
        uint32_t offset;
        int clear;
    };
    const Case cases[] = {
        {true, U"", false, false, 0x7000, 1},
        {true, U"7c00", false, false, 0x7C00, 1},      // typed over the selected text
        {true, U"g x7C", false, false, 0x7C, 1},       // only hexadecimal digits get through
        {true, U"1234", true, true, 0, 0},             // back to the code area: offset 0
    };
    for (const Case& c : cases) {
        // A new dialog for each case: each starts with 1051 and 1048 ticked and field 1049 showing
        // iap, disabled, until 1052 is clicked.
        CSelectAreaDlg dlg(owner, nullptr);
        ui::SetPromptResponder([&](const ui::Prompt& p) {
            ui::Dialog& d = *p.dialog;
            EXPECT_EQ(d.IsDlgButtonChecked(1051), ui::BST_CHECKED);
            EXPECT_EQ(d.IsDlgButtonChecked(1048), ui::BST_CHECKED);
            EXPECT_EQ(d.GetDlgItemText(1049), u"00007000");
            EXPECT_FALSE(d.IsControlEnabled(1049));
            if (c.data) {
                uit::Click(d, 1052);
                EXPECT_TRUE(d.IsControlEnabled(1049));
                if (!c.typed.empty()) {
                    // Selects the whole field so that the typed text replaces "00007000".
                    d.EditSetSel(1049, 0, -1);
                    uit::TypeInto(d, 1049, c.typed);
                }
            }
            if (c.untickClear) uit::Click(d, 1048);
            if (c.backToCode) uit::Click(d, 1051);
            uit::Click(d, ui::IDOK);
            return ui::PromptAnswer{};
        });
        EXPECT_EQ(dlg.DoModal(), ui::IDOK);
        EXPECT_EQ(owner.offset, c.offset);
        EXPECT_EQ(owner.clear, c.clear);
    }

    // Reset so that a cancelled dialog is seen to write nothing.
    owner.offset = 0xDEAD;
    owner.language = 1;
    CSelectAreaDlg dlg(owner, nullptr);
    ui::SetPromptResponder([](const ui::Prompt& p) {
        EXPECT_EQ(p.dialog->GetWindowText(), u"选择插入区域");
        EXPECT_EQ(p.dialog->GetDlgItemText(1050), u"位置 : 0x");
        uit::CloseWindow(*p.dialog);
        return ui::PromptAnswer{};
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(owner.offset, 0xDEADu) << "nothing written without OK";
    // A plain TEST has no TearDown, so the responder is cleared here.
    ui::SetPromptResponder({});
}

}  // namespace
