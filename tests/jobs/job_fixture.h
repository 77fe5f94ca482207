// The main window on the offscreen platform with a virtual target on a real
// pseudo-terminal, announced the way a running kelpie-sim announces itself, so
// that it is in the window's port list. Jobs run for real: worker threads,
// the library, the target's boot ROM or loader.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/jobs/job_cells.h"
#include "app/window/kelpie_ap_dlg.h"
#include "app/window/main_dialog_ids.h"
#include "platform/ui/prompts.h"
#include "platform/ui/test_driver.h"
#include "platform/utf.h"
#include "support/part_index.h"
#include "support/pattern.h"
#include "support/temp_dir.h"
#include "tools/sim/runtime_folder.h"
#include "tools/sim/virtual_target.h"

namespace job_test {

namespace uit = ui::test;
using namespace kelpie;
using namespace std::chrono_literals;

// Generous bounds for waits that end on an event; a passing run never comes near them.
inline constexpr int kJobTimeoutMs = 120000;
inline constexpr int kEventTimeoutMs = 30000;

// A message box the window showed: its text and style.
struct Box {
    std::u16string text;
    uint32_t style = 0;
};

inline std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

using testsupport::PartIndexOf;
using testsupport::Pattern;

inline sim::Fault CommandFault(uint8_t command, sim::FaultAction action, uint32_t skip = 0) {
    sim::Fault f;
    f.on = sim::Fault::On::Command;
    f.command = command;
    f.action = action;
    f.skip = skip;
    return f;
}

inline sim::Fault BlockFault(uint32_t blockIndex, sim::FaultAction action, uint32_t delayMs = 0) {
    sim::Fault f;
    f.on = sim::Fault::On::Block;
    f.blockIndex = blockIndex;
    f.action = action;
    f.delayMs = delayMs;
    return f;
}

class JobWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) savedRuntime_ = runtime;
        setenv("XDG_RUNTIME_DIR", runtimeDir_.Path().c_str(), 1);
        ui::SetPromptResponder([this](const ui::Prompt& p) { return Answer(p); });
        std::lock_guard lock(boxesMutex_);
        boxes_.clear();
        answerYes_ = false;
    }

    void TearDown() override {
        // A job left running by a failed expectation is stopped and waited for,
        // so the window is never destroyed under a worker.
        if (window_ && window_->Jobs().Busy()) {
            if (target_) target_->SetSilent(true);
            window_->SendCommand(window_->Jobs().RunningButton(), ui::BN_CLICKED);
            uit::WaitUntil([&] { return !window_->Jobs().Busy(); }, kJobTimeoutMs);
        }
        ui::SetPromptResponder({});
        if (window_ && window_->IsCreated()) window_->Destroy();
        window_.reset();
        announcement_.reset();
        target_.reset();
        if (savedRuntime_)
            setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        unsetenv("HOPWIRE_PORT");
        unsetenv("SPANLINK_PORT");
    }

    // A virtual target, announced so that the window lists its port.
    sim::VirtualTarget& StartTarget(sim::TargetConfig config = {}) {
        target_ = std::make_unique<sim::VirtualTarget>(config);
        EXPECT_TRUE(target_->Ok()) << target_->Error();
        announcement_ = std::make_unique<sim::PortAnnouncement>(target_->PortPath(), config.part);
        EXPECT_TRUE(announcement_->Ok()) << announcement_->Error();
        return *target_;
    }

    // The window over a settings file that chooses the target's part, with the
    // target's port chosen (or the adapter named).
    CKelpie_APDlg& Open(const std::string& part, const std::u16string& port = {}, const std::string& extra = {}) {
        settingsPath_ = dir_.File("Setting.ini");
        const int32_t index = PartIndexOf(platform::Utf8ToUtf16(part));
        EXPECT_GE(index, 0) << part;
        testsupport::WriteFile(settingsPath_, "[Setting]\nLastPartNo=" + std::to_string(index) + "\n" + extra);
        window_ = std::make_unique<CKelpie_APDlg>(settingsPath_);
        EXPECT_TRUE(window_->Create());
        uit::ShowAndActivate(*window_);
        uit::ProcessEvents();  // the option boxes' posted clicks
        const std::u16string choice = port.empty() && target_ ? platform::Utf8ToUtf16(target_->PortPath()) : port;
        if (!choice.empty()) ChoosePort(choice);
        return *window_;
    }

    void ChoosePort(const std::u16string& port) {
        int index = window_->ComboFindStringExact(IDC_PORT, port);
        if (index < 0) index = window_->ComboAddString(IDC_PORT, port);  // a port that went away after the listing
        uit::ChooseComboEntry(*window_, IDC_PORT, index);
        ASSERT_EQ(window_->ComboGetText(IDC_PORT, window_->ComboGetCurSel(IDC_PORT)), port);
    }

    // Loads bytes through the Load button, both dialogs answered, into the code area.
    std::string LoadImage(const std::vector<uint8_t>& bytes, const std::string& name = "image.bin") {
        const std::string path = dir_.File(name);
        testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
        ChooseInLoad(path);
        EXPECT_EQ(window_->State(), BufferState::OneFile);
        return path;
    }
    // Load with `path` chosen in the open-file dialog (a recipe, say).
    void ChooseInLoad(const std::string& path) {
        loadFile_ = path;
        uit::Click(*window_, IDC_LOAD);
        loadFile_.reset();
        uit::ProcessEvents();  // the option boxes' posted clicks
    }

    // A target that never answers, and the window on its part with an image
    // loaded and an empty pane that counts from 000.
    CKelpie_APDlg& OpenOnSilentTarget(const std::string& part) {
        sim::TargetConfig silent;
        silent.part = part;
        silent.silent = true;
        StartTarget(silent);
        CKelpie_APDlg& w = Open(part);
        LoadImage(Pattern(100));
        w.ClearMessages();
        w.ResetMessageCounter();
        return w;
    }

    // Clicks a job button and waits until the window is free again.
    void RunJob(int button) {
        uit::Click(*window_, button);
        ASSERT_TRUE(window_->Jobs().Busy()) << "the click started a job";
        ASSERT_TRUE(WaitForIdle()) << Pane();
    }
    bool WaitForIdle() {
        return uit::WaitUntil([&] { return !window_->Jobs().Busy(); }, kJobTimeoutMs);
    }
    bool WaitForPane(const std::string& part) {
        return uit::WaitUntil([&] { return Pane().find(part) != std::string::npos; }, kEventTimeoutMs);
    }
    bool PaneEndsWith(const std::string& tail) const {
        const std::string pane = Pane();
        return pane.size() >= tail.size() && pane.compare(pane.size() - tail.size(), tail.size(), tail) == 0;
    }

    std::string Pane() const { return Utf8(window_->GetDlgItemText(IDC_MESSAGE)); }
    std::u16string Text(int id) const { return window_->GetDlgItemText(id); }
    int16_t ProgressCell() const { return ProgressOf(window_->Job()); }

    std::vector<Box> Boxes() const {
        std::lock_guard lock(boxesMutex_);
        return boxes_;
    }
    void AnswerLockQuestion(bool yes) { answerYes_ = yes; }
    // The next message box is answered only after this button was clicked
    // (Stop, while the box is up).
    void ClickAtNextBox(int button) { clickAtBox_ = button; }
    // Runs `look` when the next message box comes up, before anything else.
    void AtNextBox(std::function<void()> look) { atBox_ = std::move(look); }

    std::string Screenshot(const std::string& name) const { return std::string(KELPIE_SCREENSHOT_DIR) + "/" + name; }

    testsupport::TempDir dir_;
    testsupport::TempDir runtimeDir_;
    std::string settingsPath_;
    std::unique_ptr<sim::VirtualTarget> target_;
    std::unique_ptr<sim::PortAnnouncement> announcement_;
    std::unique_ptr<CKelpie_APDlg> window_;

private:
    ui::PromptAnswer Answer(const ui::Prompt& p) {
        switch (p.kind) {
            case ui::Prompt::Kind::MessageBox: {
                if (const std::function<void()> look = std::exchange(atBox_, {})) look();
                if (const int button = std::exchange(clickAtBox_, 0)) uit::Click(*window_, button);
                std::lock_guard lock(boxesMutex_);
                boxes_.push_back({p.text, p.style});
                return {answerYes_ ? ui::IDYES : ui::IDNO, std::nullopt};
            }
            case ui::Prompt::Kind::OpenFile:
                if (!loadFile_) return {ui::IDCANCEL, std::nullopt};
                return {ui::IDOK, platform::Utf8ToUtf16(*loadFile_)};
            case ui::Prompt::Kind::Dialog:
                uit::Click(*p.dialog, ui::IDOK);  // the insert-area dialog: the code area, buffer cleared
                return {};
        }
        return {};
    }

    std::optional<std::string> savedRuntime_;
    std::optional<std::string> loadFile_;
    mutable std::mutex boxesMutex_;
    std::vector<Box> boxes_;
    bool answerYes_ = false;
    int clickAtBox_ = 0;
    std::function<void()> atBox_;
};

}  // namespace job_test
