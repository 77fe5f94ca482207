// A port that cannot be opened: "Opten COM error", the reason, 102 in the
// progress cell, and every control as it was.
#include <map>
#include <regex>
#include <tuple>

#include "job_fixture.h"
#include "platform/serial_port.h"

namespace job_test {
namespace {

// One elapsed-time line: three spaces, then seconds with three decimals in brackets followed by a
// quote mark, then CRLF.
const std::string kTime = "   \\[\\d+\\.\\d{3}\"\\]\r\n";

using ControlState = std::tuple<bool, bool, std::u16string>;  // enabled, visible, text

class PortError : public JobWindow {
protected:
    // Snapshots enabled, visible and text for every control in the window's template except the
    // message pane, which each job writes to. Two snapshots compare equal only if no control
    // changed.
    std::map<int, ControlState> Controls() const {
        std::map<int, ControlState> states;
        for (const ui::ControlTemplate& c : window_->Template().controls)
            if (c.id != IDC_MESSAGE)
                states[c.id] = {window_->IsControlEnabled(c.id), window_->IsControlVisible(c.id), Text(c.id)};
        return states;
    }
};

TEST_F(PortError, AMissingOrBusyPortChangesNothingButTheLine) {
    struct Case {
        const char* what;
        bool busy;
        int button;
        std::string name;
        std::string reason;
    };
    const Case cases[] = {
        {"missing, Dump Info", false, IDC_DUMP_INFO, "Dump Info", "no such serial device"},
        {"missing, Update Target", false, IDC_UPDATE, "Update Target", "no such serial device"},
        {"busy, Repeat Update", true, IDC_RE_UPDATE, "Repeat Update", "in use by another program"},
        {"busy, Dump Info", true, IDC_DUMP_INFO, "Dump Info", "in use by another program"},
    };
    for (const Case& c : cases) {
        StartTarget();
        std::string port = "/dev/kelpie-test-no-such-port";
        int held = -1;
        // For a busy port, the target's own device is opened here first, so the window's later
        // open of that same path fails as in use.
        if (c.busy) {
            port = target_->PortPath();
            held = platform::SerialOpen(port).fd;  // another program holds it
            ASSERT_GE(held, 0);
        }
        CKelpie_APDlg& w = Open("RZ-310", platform::Utf8ToUtf16(port));
        LoadImage(Pattern(100));
        w.ClearMessages();
        w.ResetMessageCounter();
        const auto before = Controls();

        RunJob(c.button);
        // The pane must hold the error line with its time, then exactly one further CRLF-ended
        // line carrying the reason.
        EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - " + c.name + " =>Opten COM error" + kTime + ".*\r\n")))
            << c.what << "\n" << Pane();
        EXPECT_NE(Pane().find(port + ": "), std::string::npos) << c.what << ": the reason names the device";
        EXPECT_NE(Pane().find(c.reason), std::string::npos) << c.what << "\n" << Pane();
        EXPECT_EQ(ProgressCell(), ResultComOpenFailed) << c.what;
        EXPECT_TRUE(Controls() == before) << c.what << ": no control changed";
        EXPECT_EQ(target_->Received().size(), 0u) << c.what << ": nothing went out";
        if (held >= 0) platform::SerialClose(held);
        // gtest calls TearDown and SetUp only around the whole test. Each case therefore calls
        // them itself, to close the window, drop the target and restore the environment before the
        // next case.
        TearDown();
        SetUp();
    }
}

TEST_F(PortError, APortThatGoesAwayMidJobEndsItWithALineThatSaysSo) {
    struct Case {
        const char* language;
        std::string extra;
        std::string gone;
    };
    const Case cases[] = {{"English", "", "The port went away (unplugged or hung up)\r\n"},
                          {"Chinese", "Language=1\n", "端口已断开（已拔出或挂断）\r\n"}};
    for (const Case& c : cases) {
        sim::TargetConfig config;
        // The target goes silent on command 0x01. Once that command shows in its event log, the
        // job is waiting on an answer that never comes, so the unplug lands mid-job.
        config.faults = {sim::FaultOn(sim::Fault::On::Command, sim::FaultAction::Silent, 0x01)};
        StartTarget(config);
        CKelpie_APDlg& w = Open("RZ-310", {}, c.extra);
        LoadImage(Pattern(3000));
        w.ClearMessages();
        w.ResetMessageCounter();

        uit::Click(w, IDC_UPDATE);
        ASSERT_TRUE(uit::WaitUntil(
            [&] {
                for (const sim::Event& e : target_->Events())
                    if (e.kind == sim::EventKind::Command && e.command == 0x01) return true;
                return false;
            },
            kEventTimeoutMs))
            << c.language;
        target_->Unplug();
        ASSERT_TRUE(WaitForIdle()) << Pane();
        EXPECT_TRUE(PaneEndsWith(c.gone)) << c.language << "\n" << Pane();
        // The button text is compared with the Update Target text in language 0 for the English
        // case and language 1 for the Chinese one, chosen by whether extra sets Language.
        EXPECT_EQ(w.GetDlgItemText(IDC_UPDATE), UiTextOf(text::UpdateTarget, c.extra.empty() ? 0 : 1))
            << "the button is back";
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace job_test
