// The main window, created for real on the offscreen platform over a settings
// file in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/window/kelpie_ap_dlg.h"
#include "app/window/main_dialog_ids.h"
#include "platform/ui/prompts.h"
#include "platform/ui/test_driver.h"
#include "support/temp_dir.h"

namespace window_test {

namespace uit = ui::test;
using namespace kelpie;

class MainWindow : public ::testing::Test {
protected:
    void TearDown() override {
        ui::SetPromptResponder({});
        if (window_ && window_->IsCreated()) window_->Destroy();
    }
    // Opens the window over a Setting.ini holding content (none when null).
    CKelpie_APDlg& Open(const char* settings = nullptr) {
        settingsPath_ = dir_.File("Setting.ini");
        if (settings) testsupport::WriteFile(settingsPath_, settings);
        window_ = std::make_unique<CKelpie_APDlg>(settingsPath_);
        EXPECT_TRUE(window_->Create());
        uit::ShowAndActivate(*window_);
        uit::ProcessEvents();  // the option boxes' posted clicks
        return *window_;
    }
    std::vector<std::u16string> Entries(int id) const {
        std::vector<std::u16string> out;
        for (int i = 0; i < window_->ComboGetCount(id); ++i) out.push_back(window_->ComboGetText(id, i));
        return out;
    }
    std::u16string Selected(int id) const { return window_->ComboGetText(id, window_->ComboGetCurSel(id)); }
    std::string Screenshot(const std::string& name) const { return std::string(KELPIE_SCREENSHOT_DIR) + "/" + name; }

    testsupport::TempDir dir_;
    std::string settingsPath_;
    std::unique_ptr<CKelpie_APDlg> window_;
};

}  // namespace window_test
