// The widgets behind a dialog: a QDialog with an optional menu bar and a client
// area where the template's controls sit at their converted rectangles.
#pragma once

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_units.h"

namespace ui::qt {

class DialogWindow : public QDialog {
public:
    DialogWindow(Dialog::Impl& impl, QWidget* parent);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    Dialog::Impl& impl_;
};

}  // namespace ui::qt

struct ui::Dialog::Impl {
    struct Control {
        ControlTemplate tmpl;
        QWidget* widget = nullptr;
        int group = 0;  // radio groups: runs of controls started by StyleGroup
    };

    explicit Impl(Dialog& owner) : owner(owner) {}

    void Build(QWidget* parent);
    void BuildControl(Control& c);
    void CloseRequested();  // close box or Esc: the cancel command
    Control* Find(int id);
    const Control* Find(int id) const;
    QMenu* PopupOf(int popup);
    void EnsureMenuBar();

    Dialog& owner;
    QPointer<qt::DialogWindow> window;
    QWidget* client = nullptr;
    QMenuBar* menuBar = nullptr;
    DialogBaseUnits base;
    std::vector<Control> controls;
    std::map<int, QMenu*> popups;
    std::map<int, QAction*> menuItems;
    std::map<int, bool> menuChecks;
    int nextPopup = -1;
    bool modal = false;
    std::shared_ptr<char> alive = std::make_shared<char>(0);  // posted commands check it
};
