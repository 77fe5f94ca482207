// The code buffer edited by real input on Windows: keystrokes and Ctrl+V go
// in through SendInput, and CheckSum and FileSize say what the buffer then
// holds, which is what Update Target would program.
#include <cstdio>
#include <vector>

#include "host/image/check_sum.h"
#include "load_fixture.h"
#include "platform/ui/clipboard.h"

// Last: the system header it brings makes macros of some of the layer's names.
#include "windows/real_input.h"

namespace window_test {
namespace {

using namespace realinput;

std::u16string SumText(const std::vector<uint8_t>& bytes) {
    char sum[8];
    std::snprintf(sum, sizeof sum, "%04X", unsigned(kelpie::CheckSum(bytes)));
    return std::u16string(sum, sum + 4);
}

TEST_F(Load, TypingAndPastingByRealInputKeepTheSumsTrue) {
    CKelpie_APDlg& w = Open();
    LoadWith({File("a.bin", 32, 0x00)});
    uit::Click(w, IDC_ENABLE_MODIFY);
    ASSERT_TRUE(uit::ShowAndActivate(w));
    std::vector<uint8_t> bytes(32, 0x00);

    // A click into the view gives it the keyboard; Home goes to the first byte.
    const ui::Rect view = uit::ControlRect(w, IDC_HEX_VIEW);
    POINT centre{(view.left + view.right) / 2, (view.top + view.bottom) / 2};
    ClientToScreen(TopWindowTitled(w.GetWindowText()), &centre);
    ClickAt(centre);
    Press(VK_HOME);
    for (const WORD vk : {WORD('A'), WORD('B'), WORD('1'), WORD('2')}) Press(vk);
    ASSERT_TRUE(uit::WaitUntil([&] { return w.HexView().Data()[1] == 0x12; })) << "the keystrokes arrived";
    bytes[0] = 0xAB;
    bytes[1] = 0x12;
    EXPECT_EQ(w.GetDlgItemText(IDC_CHECK_SUM), SumText(bytes));

    // Five bytes pasted where the caret is, after the two typed.
    ui::ClipboardContent five;
    five.formats.push_back({"BinaryData", {5, 0, 0, 0, 0x01, 0x02, 0x03, 0x04, 0x05}});
    ASSERT_TRUE(ui::SetClipboard(five));
    PressWith(VK_CONTROL, 'V');
    ASSERT_TRUE(uit::WaitUntil([&] { return w.HexView().Data()[6] == 0x05; })) << "Ctrl+V arrived";
    for (uint8_t k = 0; k < 5; ++k) bytes[2 + k] = uint8_t(k + 1);
    EXPECT_EQ(w.GetDlgItemText(IDC_CHECK_SUM), SumText(bytes));
    EXPECT_EQ(w.GetDlgItemText(IDC_FILE_SIZE), u"32");
    EXPECT_TRUE(uit::CaptureToPng(w, Screenshot("buffer_edited_by_real_input.png")));
}

}  // namespace
}  // namespace window_test
