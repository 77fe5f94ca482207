// Dump Info from the window: the information block into the code buffer, and
// the lines of failed reads.
#include <regex>

#include "host/image/check_sum.h"
#include "job_fixture.h"

namespace job_test {
namespace {

// Each pane line ends with blanks, a bracketed number with three decimals followed by a quote
// mark, and CR LF.
const std::string kTime = "   \\[\\d+\\.\\d{3}\"\\]\r\n";

class DumpJob : public JobWindow {};

// A 3000-byte file is loaded first, so the test can see the dump replace it with the 256-byte
// block.
TEST_F(DumpJob, APassingDumpFillsTheHexViewAndSaysSo) {
    StartTarget();
    CKelpie_APDlg& w = Open("RZ-310");
    const std::vector<uint8_t> image = Pattern(3000);
    const std::string file = LoadImage(image);

    RunJob(IDC_DUMP_INFO);

    // Pane lines are numbered per job in order: the load is 000 and the dump 001.
    EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - Load File =>Pass" + kTime + "001 - Dump Info =>Pass" + kTime)))
        << Pane();
    ASSERT_EQ(w.HexView().Length(), 256u);
    const std::vector<uint8_t> expected = sim::DefaultInfoBlock();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), w.HexView().Data())) << "the target's block, byte for byte";
    EXPECT_EQ(w.State(), BufferState::DeviceData);
    EXPECT_EQ(w.Buffer().Length(), 256u);
    EXPECT_EQ(w.Buffer().LastFilePath(), "") << "the last file is forgotten";
    // The labels tell what the buffer holds now, not the file before it.
    EXPECT_EQ(Text(IDC_FILE_SIZE), u"256");
    char sum[8];
    // Formatted like the label, as four upper-case hex digits of the 16-bit sum.
    std::snprintf(sum, sizeof sum, "%04X", unsigned(kelpie::CheckSum(expected)));
    EXPECT_EQ(Utf8(Text(IDC_CHECK_SUM)), sum);
    EXPECT_EQ(Text(IDC_FILE_NAME), u"(read from the chip by Dump Info)");
    EXPECT_EQ(Text(IDC_DUMP_INFO), u"Dump Info");
    // Once the job is over, every one of these controls is enabled again.
    for (int id : {IDC_UPDATE, IDC_RE_UPDATE, IDC_DUMP_INFO, IDC_LOAD, IDC_EXIT, IDC_CLEAR_MESSAGE, IDC_PORT, IDC_PART})
        EXPECT_TRUE(w.IsControlEnabled(id)) << id;
    EXPECT_EQ(ProgressCell(), -1) << "a dump reports no progress";
    EXPECT_EQ(w.Job().comHandle, 0) << "the port is closed";
    EXPECT_TRUE(Boxes().empty()) << "a dump asks nothing";
}

TEST_F(DumpJob, APassingDumpEnablesTheUpdateButtonsOfAnEmptyBuffer) {
    StartTarget();
    CKelpie_APDlg& w = Open("RZ-310");
    ASSERT_FALSE(w.IsControlEnabled(IDC_UPDATE));
    RunJob(IDC_DUMP_INFO);
    EXPECT_EQ(w.HexView().Length(), 256u);
    EXPECT_TRUE(w.IsControlEnabled(IDC_UPDATE));
    EXPECT_TRUE(w.IsControlEnabled(IDC_RE_UPDATE));
    EXPECT_EQ(Text(IDC_FILE_SIZE), u"256");
}

// What Dump Info read goes to a target only when the operator says Yes; No
// is the answer at hand, and then nothing starts.
TEST_F(DumpJob, ProgrammingWhatADumpReadIsAskedFirst) {
    StartTarget();
    CKelpie_APDlg& w = Open("RZ-310");
    LoadImage(Pattern(3000));
    RunJob(IDC_DUMP_INFO);
    // The session count taken before the click shows that answering No reaches no board.
    const uint32_t sessions = target_->SessionCount();
    // The answer is set before the click; the box's default button is the second one, No.
    AnswerLockQuestion(false);
    uit::Click(w, IDC_UPDATE);
    EXPECT_FALSE(w.Jobs().Busy()) << "No starts nothing";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, u"The code buffer holds what Dump Info read from the chip, not a file. Program it into the target?");
    EXPECT_EQ(Boxes()[0].style, ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION);
    EXPECT_EQ(target_->SessionCount(), sessions) << "nothing reached the board";
    EXPECT_EQ(Pane().find("Update Target"), std::string::npos) << Pane();

    AnswerLockQuestion(true);  // Yes to both questions
    RunJob(IDC_UPDATE);
    EXPECT_NE(Pane().find("Update Target =>Pass"), std::string::npos) << Pane();
    const std::vector<uint8_t> block = sim::DefaultInfoBlock();
    const std::vector<uint8_t> flash = target_->Flash();
    // The 256-byte block is written from the start of the target's flash.
    EXPECT_TRUE(std::equal(block.begin(), block.end(), flash.begin()));
}

TEST_F(DumpJob, FailedReadsPrintTheirTextOrOnlyTheTime) {
    struct Case {
        const char* what;
        sim::TargetConfig config;
        std::string text;  // after "=>"
    };
    sim::TargetConfig oldBoot;
    oldBoot.bootVersion = 0x0100;
    sim::TargetConfig refusesInfo;
    refusesInfo.faults = {CommandFault(0x04, sim::FaultAction::Fail)};
    sim::TargetConfig otherCustomer;
    otherCustomer.customerId = 4;
    sim::TargetConfig otherDevice;
    otherDevice.deviceId = 0x1234;
    const Case cases[] = {
        {"boot version 0x0100 has no information read (117)", oldBoot, ""},
        {"the read is refused (113)", refusesInfo, "Fail"},
        {"another customer (105)", otherCustomer, "CustomerID error"},
        {"another device (106)", otherDevice, "DeviceID error"},
    };
    // Each case needs its own target settings, so the fixture is torn down and set up again after
    // each one.
    for (const Case& c : cases) {
        StartTarget(c.config);
        CKelpie_APDlg& w = Open("RZ-310");
        LoadImage(Pattern(100));
        RunJob(IDC_DUMP_INFO);
        const std::string pane = Pane();
        EXPECT_TRUE(std::regex_match(pane, std::regex("000 - Load File =>Pass" + kTime + "001 - Dump Info =>" + c.text + kTime)))
            << c.what << "\n" << pane;
        // A failed read leaves the loaded 100-byte file, its state and its buttons as they were.
        EXPECT_EQ(w.State(), BufferState::OneFile) << c.what << ": the buffer is as it was";
        EXPECT_EQ(w.HexView().Length(), 100u) << c.what;
        EXPECT_EQ(Text(IDC_DUMP_INFO), u"Dump Info") << c.what;
        EXPECT_TRUE(w.IsControlEnabled(IDC_UPDATE)) << c.what;
        TearDown();
        SetUp();
    }
}

TEST_F(DumpJob, ThroughEitherAdapter) {
    struct Case {
        const char16_t* port;
        const char* variable;
    };
    for (const Case& c : {Case{u"VB60", "SPANLINK_PORT"}, Case{u"VB40", "HOPWIRE_PORT"}}) {
        StartTarget();
        // The variable points the chosen adapter at the simulated target's port, overwriting any
        // earlier value.
        setenv(c.variable, target_->PortPath().c_str(), 1);
        CKelpie_APDlg& w = Open("RZ-310", c.port);
        RunJob(IDC_DUMP_INFO);
        // Nothing was loaded here, so the dump is job 000.
        EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - Dump Info =>Pass" + kTime))) << Utf8(c.port) << Pane();
        EXPECT_EQ(w.Job().linkKind, c.port == std::u16string(u"VB60") ? LinkVB60 : LinkVB40);
        EXPECT_EQ(w.HexView().Length(), 256u);
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace job_test
