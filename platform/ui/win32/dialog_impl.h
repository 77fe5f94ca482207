// The window behind a dialog: a top-level window of our class whose controls
// are made with CreateWindowExW from the template, at their converted rectangles.
#pragma once

#include "platform/ui/win32/win32_common.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_units.h"

struct ui::Dialog::Impl {
    struct Control {
        ControlTemplate tmpl;
        HWND hwnd = nullptr;
        int group = 0;                        // radio groups: runs started by StyleGroup
        std::vector<std::u16string> details;  // drop-down lists: what each entry is
        std::function<bool(char32_t)> filter; // edits: typed characters let through
        HBITMAP picture = nullptr;
    };

    explicit Impl(Dialog& owner) : owner(owner) {}

    bool Build(HWND ownerWindow);
    void BuildControl(Control& c);
    void Teardown();
    void CloseRequested();  // close box or Esc: the cancel command
    Control* Find(int id);
    const Control* Find(int id) const;
    Control* FindByWindow(HWND hwnd);
    HMENU PopupOf(int popup);
    HMENU SystemMenu() const { return hwnd ? GetSystemMenu(hwnd, FALSE) : nullptr; }
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void Command(int id, uint16_t code, HWND from);

    Dialog& owner;
    HWND hwnd = nullptr;
    HWND ownerWindow = nullptr;
    HFONT font = nullptr;
    DialogBaseUnits base;
    std::vector<Control> controls;
    std::map<int, HMENU> popups;
    std::set<int> menuItems;
    std::map<int, bool> menuChecks;
    int nextPopup = -1;
    bool modal = false;
    int quiet = 0;  // text set by the program: no change notification
    HWND savedFocus = nullptr;
    HICON icon = nullptr;
    std::shared_ptr<char> alive = std::make_shared<char>(0);  // posted commands check it
};
