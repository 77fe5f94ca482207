// The main window where Linux alone has what it needs: virtual targets on
// pseudo-terminals in the port list, and the settings' XDG folders.
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "platform/utf.h"

#include "host/settings/settings_file.h"
#include "tools/sim/runtime_folder.h"
#include "tools/sim/virtual_target.h"
#include "window_fixture.h"

namespace window_test {
namespace {

TEST_F(MainWindow, ThePortListSaysWhatEachIsAndIsReadAgainWhenOpened) {
    testsupport::TempDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    unsetenv("HOPWIRE_PORT");
    unsetenv("SPANLINK_PORT");
    sim::VirtualTarget target(sim::TargetConfig{});
    ASSERT_TRUE(target.Ok());
    auto announced = std::make_unique<sim::PortAnnouncement>(target.PortPath(), "RZ-310");
    ASSERT_TRUE(announced->Ok()) << announced->Error();
    CKelpie_APDlg& w = Open("[Setting]\nLanguage=0\n");
    const std::u16string port = platform::Utf8ToUtf16(target.PortPath());
    auto detailOf = [&](const std::u16string& entry) {
        const int index = w.ComboFindStringExact(IDC_PORT, entry);
        return index < 0 ? std::u16string(u"(not listed)") : w.ComboGetItemDetail(IDC_PORT, index);
    };
    EXPECT_EQ(Entries(IDC_PORT).back(), port);
    EXPECT_EQ(detailOf(port), u"virtual target RZ-310");
    // Without a connected adapter the one virtual target is chosen, never an adapter that is not there.
    EXPECT_EQ(Selected(IDC_PORT), port);
    if (detailOf(u"VB60") == u"adapter, not connected") {
        EXPECT_NE(w.ComboGetCurSel(IDC_PORT), 0);
    }

    // A second target appears the next time the list opens; the choice stays.
    sim::VirtualTarget second(sim::TargetConfig{});
    ASSERT_TRUE(second.Ok());
    // Written as kelpie-sim writes it; one process announces one port.
    const std::string secondFile = (runtime.Path() / "kelpie" / "sim-2.port").string();
    testsupport::WriteFile(secondFile, "port=" + second.PortPath() + "\npart=RZ-510\npid=" + std::to_string(getpid()) + "\n");
    const std::u16string secondPort = platform::Utf8ToUtf16(second.PortPath());
    EXPECT_EQ(detailOf(secondPort), u"(not listed)");
    uit::OpenDropDown(w, IDC_PORT);
    EXPECT_EQ(detailOf(secondPort), u"virtual target RZ-510");
    EXPECT_TRUE(uit::CaptureDropDownToPng(w, IDC_PORT, Screenshot("port_list.png")));
    EXPECT_EQ(Selected(IDC_PORT), port);
    uit::ChooseMenuItem(w, IDM_CHINESE);
    EXPECT_EQ(detailOf(secondPort), u"虚拟芯片 RZ-510");
    EXPECT_TRUE(uit::CaptureDropDownToPng(w, IDC_PORT, Screenshot("port_list_chinese.png")));
    uit::ChooseMenuItem(w, IDM_ENGLISH);

    // The one chosen goes away: it leaves the list, and nothing is chosen in its stead.
    announced.reset();
    uit::OpenDropDown(w, IDC_PORT);
    EXPECT_EQ(detailOf(port), u"(not listed)");
    EXPECT_EQ(w.ComboGetCurSel(IDC_PORT), -1);

    // The port used last is chosen at the next start while it is there.
    uit::ChooseComboEntry(w, IDC_PORT, w.ComboFindStringExact(IDC_PORT, secondPort));
    uit::Click(w, IDC_EXIT);
    EXPECT_EQ(SettingsFile(settingsPath_).LastPort(), secondPort);
    window_->Destroy();
    announced = std::make_unique<sim::PortAnnouncement>(target.PortPath(), "RZ-310");
    window_ = std::make_unique<CKelpie_APDlg>(settingsPath_);
    ASSERT_TRUE(window_->Create());
    EXPECT_EQ(Selected(IDC_PORT), secondPort) << "two targets, the one used last";
    unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(MainWindow, TheSettingsFileMovesWhenTheProgramFolderIsReadOnly) {
    testsupport::TempDir home;
    setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
    EXPECT_EQ(LocateSettingsFile(dir_.Path().string() + "/"), dir_.Path().string() + "/Setting.ini");
    EXPECT_EQ(LocateSettingsFile("/nonexistent/kelpie/bin/"), home.Path().string() + "/kelpie/Setting.ini");
    EXPECT_TRUE(std::filesystem::is_directory(home.Path() / "kelpie"));
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace window_test
