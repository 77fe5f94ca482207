// CSelectAreaDlg: where a loaded image goes in the code buffer ("AP (Code)" at
// 0, "IAP (Data)" at a typed hexadecimal address) and whether the present
// buffer is cleared first. Opens fresh every time; writes its results to its
// owner only on OK.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

namespace kelpie {

// What the dialog needs from the window it belongs to.
class InsertAreaOwner {
public:
    virtual ~InsertAreaOwner() = default;
    virtual int32_t InterfaceLanguage() const = 0;
    // The data area's start of the selected part, offered as the address.
    virtual uint32_t SelectedIapAddress() const = 0;
    virtual void SetInsertArea(uint32_t insertOffset, int clearBuffer) = 0;
};

enum SelectAreaId : int {
    IDD_SELECT_AREA = 129,
    IDC_ADDRESS = 1049,
    IDC_ADDRESS_LABEL = 1050,
    IDC_RADIO_CODE = 1051,
    IDC_RADIO_DATA = 1052,
    IDC_CLEAR_BUFFER = 1048,
};

ui::DialogTemplate SelectAreaTemplate();

// The address text read as an unsigned hexadecimal number: leading blanks and
// an optional "0x" skipped, up to the first non-digit; empty gives 0, too
// large gives 0xFFFFFFFF.
uint32_t ParseHexAddress(const std::u16string& text);

class CSelectAreaDlg : public ui::Dialog {
public:
    CSelectAreaDlg(InsertAreaOwner& owner, ui::Dialog* parent);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnBnClickedRadioCode();
    void OnBnClickedRadioData();

private:
    InsertAreaOwner& owner_;
};

}  // namespace kelpie
