// Dialogs built from templates, with controls reached by id and commands
// routed to handlers bound to (id, notification code).
//
//     class CSelectAreaDlg : public ui::Dialog {
//     public:
//         CSelectAreaDlg() : Dialog(SelectAreaTemplate()) {
//             Bind(1051, ui::BN_CLICKED, &CSelectAreaDlg::OnBnClickedRadioCode);
//         }
//         bool OnInitDialog() override { CheckDlgButton(1051, ui::BST_CHECKED); return true; }
//         void OnBnClickedRadioCode() { EnableControl(1049, false); }
//     };
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/types.h"

namespace ui {

class CustomWindow;

class Dialog {
public:
    explicit Dialog(DialogTemplate dialogTemplate, Dialog* parent = nullptr);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Creates the window, runs OnInitDialog, and runs until EndDialog; the window is
    // destroyed before it returns the result.
    int DoModal();
    // Creates and shows the window without waiting (the caller keeps it until Destroy).
    bool Create();
    void Destroy();
    bool IsCreated() const;
    bool IsModal() const;
    void EndDialog(int result);
    int Result() const { return result_; }
    Dialog* Parent() const { return parent_; }
    const DialogTemplate& Template() const { return template_; }

    // Handlers.
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // Every command passes here. The default runs the handler bound to (id, code),
    // else OnOK / OnCancel for clicks of IDOK / IDCANCEL; true when something ran.
    virtual bool OnCommand(int id, uint16_t code);
    // Commands of the window's menu entries.
    virtual void OnSysCommand(int id) { (void)id; }

    void Bind(int id, uint16_t code, std::function<void()> handler);
    template <class D>
    void Bind(int id, uint16_t code, void (D::*handler)()) {
        Bind(id, code, [this, handler] { (static_cast<D*>(this)->*handler)(); });
    }
    // Runs the command now / after everything already queued for the UI thread.
    void SendCommand(int id, uint16_t code);
    void PostCommand(int id, uint16_t code);

    // The window.
    void SetWindowText(const std::u16string& text);
    std::u16string GetWindowText() const;
    // The window's icon, from an image file's bytes (PNG, BMP, ...).
    bool SetWindowIcon(const std::vector<uint8_t>& bytes);

    // Controls by id.
    bool HasControl(int id) const;
    void SetDlgItemText(int id, const std::u16string& text);
    std::u16string GetDlgItemText(int id) const;
    void EnableControl(int id, bool enable);
    bool IsControlEnabled(int id) const;
    void ShowControl(int id, bool show);
    bool IsControlVisible(int id) const;  // its own flag, whether or not the dialog shows
    // A new place and size, in dialog units as the template gives them.
    void MoveControl(int id, int x, int y, int width, int height);
    void CheckDlgButton(int id, int state);
    int IsDlgButtonChecked(int id) const;
    void GotoDlgCtrl(int id);
    int FocusedControl() const;  // 0 when no control of this dialog has the focus

    // Drop-down lists (entries keep insertion order; -1 = no selection).
    void ComboResetContent(int id);
    int ComboAddString(int id, const std::u16string& text);
    int ComboGetCount(int id) const;
    std::u16string ComboGetText(int id, int index) const;
    int ComboGetCurSel(int id) const;
    void ComboSetCurSel(int id, int index);
    int ComboFindStringExact(int id, const std::u16string& text) const;
    // What an entry is, shown beside it in the open list (the entry's own text
    // stays what the list gives back).
    void ComboSetItemDetail(int id, int index, const std::u16string& detail);
    std::u16string ComboGetItemDetail(int id, int index) const;

    // Edits. Positions count UTF-16 units of the text as set, line breaks "\r\n" included.
    void EditSetSel(int id, int start, int end);  // end -1 = to the end of the text
    std::pair<int, int> EditGetSel(int id) const;
    void EditReplaceSel(int id, const std::u16string& text);
    void EditScrollCaret(int id);
    void EditScrollToBottom(int id);
    // Typed characters the filter refuses never reach the edit.
    void EditSetCharFilter(int id, std::function<bool(char32_t)> accept);

    // Pictures: an image file's bytes (PNG, BMP, ...), shown as the control's style says.
    bool PictureSetImage(int id, const std::vector<uint8_t>& bytes);

    // Progress bars.
    void ProgressSetPos(int id, int pos);
    int ProgressGetPos(int id) const;

    // Menu entries of the window. Popup 0 is the window's menu bar itself.
    int MenuAppendPopup(const std::u16string& text, int popup = 0);
    void MenuAppendItem(int id, const std::u16string& text, int popup = 0);
    void MenuAppendSeparator(int popup = 0);
    void MenuCheckItem(int id, bool checked);
    bool MenuIsItemChecked(int id) const;
    // A greyed entry cannot be chosen.
    void MenuEnableItem(int id, bool enable);
    void MenuSetItemText(int id, const std::u16string& text);
    std::u16string MenuItemText(int id) const;

    // Lets a custom-drawn window take over control id: same place, same id.
    bool SubclassDlgItem(int id, CustomWindow& window);

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    bool CreateWindowAndInit(bool modal);
    // Each backend's part of DoModal and Create (dialog_run.cpp), and the
    // token posted commands check: it expires with the window.
    void RunModalLoop();
    void ShowModeless();
    std::weak_ptr<char> AliveToken() const;

    DialogTemplate template_;
    Dialog* parent_;
    int result_ = 0;
    bool ended_ = false;
    std::map<std::pair<int, uint16_t>, std::function<void()>> handlers_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
