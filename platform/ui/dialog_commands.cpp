// Command routing of dialogs: the part that needs no toolkit.
#include <memory>

#include "platform/ui/dialog.h"
#include "platform/ui/ui_thread.h"

namespace ui {

void Dialog::Bind(int id, uint16_t code, std::function<void()> handler) {
    handlers_[{id, code}] = std::move(handler);
}

bool Dialog::OnCommand(int id, uint16_t code) {
    if (auto it = handlers_.find({id, code}); it != handlers_.end()) {
        // A handler may rebind itself; run a copy.
        auto handler = it->second;
        handler();
        return true;
    }
    if (code == BN_CLICKED && id == IDOK) {
        OnOK();
        return true;
    }
    if (code == BN_CLICKED && id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void Dialog::SendCommand(int id, uint16_t code) { OnCommand(id, code); }

void Dialog::PostCommand(int id, uint16_t code) {
    std::weak_ptr<char> alive = AliveToken();
    PostToUiThread([this, alive, id, code] {
        if (!alive.expired()) SendCommand(id, code);
    });
}

}  // namespace ui
