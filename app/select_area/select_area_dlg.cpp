/*
 * Builds and runs the insert-area dialog. The template fixes the controls. OnInitDialog words them
 * in the owner's language and resets the choice, and the two radio buttons enable or disable the
 * address box. OnOK turns the choice into an offset (0 for code, the parsed address for data) and
 * a clear flag, and hands both to the owner in one SetInsertArea call.
 */
#include "app/select_area/select_area_dlg.h"

#include <cstdio>

#include "host/texts/ui_text.h"

namespace kelpie {
namespace {

// Accepts both letter cases so the edit filter lets typed hex digits through either way.
bool IsHexDigit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Returns -1 for any non-digit, which is how ParseHexAddress knows where to stop.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// A space, or any character from tab through carriage return.
bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

ui::DialogTemplate SelectAreaTemplate() {
    using ui::ControlKind;
    ui::DialogTemplate t;
    t.id = IDD_SELECT_AREA;
    t.title = u"Select Insert Area";
    t.width = 120;
    t.height = 95;
    t.controls = {
        {IDC_RADIO_CODE, ControlKind::RadioButton, 17, 12, 84, 10, ui::StyleGroup, u"AP (Code)"},
        {IDC_RADIO_DATA, ControlKind::RadioButton, 17, 27, 84, 10, ui::StyleNone, u"IAP (Data)"},
        {IDC_ADDRESS_LABEL, ControlKind::StaticText, 19, 39, 50, 8, ui::StyleRight | ui::StyleGroup, u"Address : 0x"},
        {IDC_ADDRESS, ControlKind::Edit, 71, 36, 40, 14, ui::StyleBorder | ui::StyleTabStop | ui::StyleAutoHScroll, u""},
        {IDC_CLEAR_BUFFER, ControlKind::CheckBox, 17, 58, 84, 10, ui::StyleTabStop, u"Clear Buffer"},
        {ui::IDOK, ControlKind::DefPushButton, 7, 74, 50, 14, ui::StyleTabStop, u"OK"},
        {ui::IDCANCEL, ControlKind::PushButton, 63, 74, 50, 14, ui::StyleTabStop, u"Cancel"},
    };
    return t;
}

uint32_t ParseHexAddress(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    // Skips the prefix only when a character follows the '0'. A lone "0" is therefore read as the
    // digit zero.
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) i += 2;
    uint64_t value = 0;
    for (; i < text.size() && HexValue(text[i]) >= 0; ++i) {
        value = value * 16 + uint64_t(HexValue(text[i]));
        // Past 32 bits the value is pinned one above the maximum, so later digits cannot wrap it.
        // For example, "1FFFFFFFF" ends at 0x100000000 and is returned as 0xFFFFFFFF.
        if (value > 0xFFFFFFFFull) value = 0x100000000ull;  // saturates, as an unsigned long reader does
    }
    // "0x1A" gives 26. Text with no digits, such as "" or "zz", gives 0.
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(value);
}

CSelectAreaDlg::CSelectAreaDlg(InsertAreaOwner& owner, ui::Dialog* parent)
    : Dialog(SelectAreaTemplate(), parent), owner_(owner) {
    Bind(IDC_RADIO_CODE, ui::BN_CLICKED, &CSelectAreaDlg::OnBnClickedRadioCode);
    Bind(IDC_RADIO_DATA, ui::BN_CLICKED, &CSelectAreaDlg::OnBnClickedRadioData);
}

bool CSelectAreaDlg::OnInitDialog() {
    const int32_t lang = owner_.InterfaceLanguage();
    SetWindowText(std::u16string(UiTextOf(31, lang)));
    SetDlgItemText(IDC_RADIO_CODE, std::u16string(UiTextOf(32, lang)));
    SetDlgItemText(IDC_RADIO_DATA, std::u16string(UiTextOf(33, lang)));
    SetDlgItemText(ui::IDOK, std::u16string(UiTextOf(36, lang)));
    SetDlgItemText(ui::IDCANCEL, std::u16string(UiTextOf(37, lang)));
    SetDlgItemText(IDC_ADDRESS_LABEL, std::u16string(UiTextOf(34, lang)));
    SetDlgItemText(IDC_CLEAR_BUFFER, std::u16string(UiTextOf(35, lang)));

    // A fresh choice every time: the code area, with the buffer cleared.
    CheckDlgButton(IDC_RADIO_CODE, ui::BST_CHECKED);
    CheckDlgButton(IDC_RADIO_DATA, ui::BST_UNCHECKED);
    CheckDlgButton(IDC_CLEAR_BUFFER, ui::BST_CHECKED);
    // Besides hex digits, the filter also lets character code 8 through.
    EditSetCharFilter(IDC_ADDRESS, [](char32_t c) { return IsHexDigit(c) || c == 8; });

    // "%08X" writes eight digits plus the terminator, so the 16-byte buffer has room and exactly
    // eight characters are copied. The box stays disabled until the data radio is picked.
    char address[16];
    std::snprintf(address, sizeof address, "%08X", owner_.SelectedIapAddress());
    SetDlgItemText(IDC_ADDRESS, std::u16string(address, address + 8));
    EnableControl(IDC_ADDRESS, false);
    return true;
}

void CSelectAreaDlg::OnBnClickedRadioCode() { EnableControl(IDC_ADDRESS, false); }

void CSelectAreaDlg::OnBnClickedRadioData() { EnableControl(IDC_ADDRESS, true); }

// The address box is read only when the code radio is unchecked, so a stale typed value never
// applies to the code area.
void CSelectAreaDlg::OnOK() {
    const uint32_t offset =
        IsDlgButtonChecked(IDC_RADIO_CODE) == ui::BST_CHECKED ? 0 : ParseHexAddress(GetDlgItemText(IDC_ADDRESS));
    owner_.SetInsertArea(offset, IsDlgButtonChecked(IDC_CLEAR_BUFFER) == ui::BST_CHECKED ? 1 : 0);
    EndDialog(ui::IDOK);
}

}  // namespace kelpie
