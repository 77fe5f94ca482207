// Load from the window as a user does it: the answers to the open-file and
// insert-area dialogs, given before Load is clicked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "window_fixture.h"

namespace window_test {

struct Answers {
    std::optional<std::string> file;  // none: the open-file dialog is cancelled
    bool dataArea = false;
    std::u16string address = {};
    bool clearBuffer = true;
    bool cancelArea = false;
};

class Load : public MainWindow {
protected:
    void LoadWith(const Answers& a) {
        ui::SetPromptResponder([a, this](const ui::Prompt& p) {
            if (p.kind == ui::Prompt::Kind::MessageBox) {
                boxes_.push_back(p);
                return ui::PromptAnswer{ui::IDOK, std::nullopt};
            }
            if (p.kind == ui::Prompt::Kind::OpenFile) {
                lastRequest_ = p.openFile;
                if (!a.file) return ui::PromptAnswer{ui::IDCANCEL, std::nullopt};
                return ui::PromptAnswer{ui::IDOK, platform::Utf8ToUtf16(*a.file)};
            }
            if (p.kind == ui::Prompt::Kind::Dialog) {
                ui::Dialog& d = *p.dialog;
                if (a.dataArea) {
                    uit::Click(d, 1052);
                    if (!a.address.empty()) d.SetDlgItemText(1049, a.address);
                }
                if (!a.clearBuffer) uit::Click(d, 1048);
                uit::Click(d, a.cancelArea ? ui::IDCANCEL : ui::IDOK);
            }
            return ui::PromptAnswer{};
        });
        uit::Click(*window_, IDC_LOAD);
    }
    std::string Pane() const { return platform::Utf16ToUtf8(window_->GetDlgItemText(IDC_MESSAGE)); }
    std::string File(const std::string& name, size_t size, uint8_t value) {
        const std::string path = dir_.File(name);
        testsupport::WriteFile(path, std::string(size, char(value)));
        return path;
    }
    ui::OpenFileRequest lastRequest_;
    std::vector<ui::Prompt> boxes_;  // message boxes shown, each answered with OK
};

}  // namespace window_test
