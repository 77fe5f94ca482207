// The window keeps a record of every pass where Setting.ini's [Log] says, and
// a log that cannot be written only costs a line in the pane.
#include "job_fixture.h"
#include "kept_records.h"

namespace job_test {
namespace {

// Counts occurrences of what in text. The search restarts one past each hit, so overlapping hits
// all count: "aa" in "aaa" gives 2.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class Records : public JobWindow {
protected:
    // Only the image-length prefix of the flash is compared; the bytes past it are not checked.
    void ExpectFlashHolds(const std::vector<uint8_t>& image) {
        const std::vector<uint8_t> flash = target_->Flash();
        ASSERT_GE(flash.size(), image.size());
        EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
    }
};

TEST_F(Records, UpdateAndDumpLeaveRecordsWithTheirFields) {
    const std::string db = dir_.File("line.db");
    StartTarget();
    Open("RZ-310", {}, "[Log]\nTarget=" + db + "\nStation=bench-3\n");
    const std::vector<uint8_t> image = Pattern(6000);
    const std::string file = LoadImage(image);
    AnswerLockQuestion(false);
    RunJob(IDC_UPDATE);
    const std::string shownSum = Utf8(Text(IDC_CHECK_SUM));
    RunJob(IDC_DUMP_INFO);
    ExpectFlashHolds(image);

    const std::vector<records::Record> kept = Kept(db);
    ASSERT_EQ(kept.size(), 2u);
    const records::Record& update = kept[0];
    EXPECT_EQ(update.frontEnd, "Kelpie_AP");
    EXPECT_EQ(update.command, "update");
    EXPECT_EQ(update.station, "bench-3");
    EXPECT_EQ(update.port, target_->PortPath());
    EXPECT_EQ(update.linkKind, "COM");
    EXPECT_EQ(update.part, "RZ-310");
    EXPECT_EQ(update.resultCode, ResultPass);
    EXPECT_EQ(update.resultName, "ResultPass");
    EXPECT_EQ(update.imageSize, int64_t(image.size()));
    EXPECT_EQ(update.imageSha256.size(), 64u);
    EXPECT_EQ(update.files, std::vector<std::string>{file});
    EXPECT_EQ(update.deviceId, 0xC010u);
    EXPECT_EQ(update.checkRate, 115200);
    EXPECT_EQ(update.options.size(), 8u);
    // The check-sum box shows the record's imageChecksum as four upper-case hex digits, so a
    // checksum of 0x1A2B must read 1A2B.
    EXPECT_EQ(shownSum, [&] {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", unsigned(update.imageChecksum));
        return std::string(text);
    }()) << "the sum the window shows";
    EXPECT_EQ(kept[1].command, "dump");
    EXPECT_TRUE(kept[1].imageSha256.empty());
    // The dump is kept as a second record whose start is no earlier than the update's start plus
    // its duration.
    EXPECT_GE(kept[1].startedMs, update.startedMs + update.durationMs);
    // No "records:" line in the pane means every record was written.
    EXPECT_EQ(Pane().find("records:"), std::string::npos) << Pane();
}

// An update is kept as begun before its first frame that changes the chip (the
// lock question comes before that), and completed with its result: a stop
// keeps the step it came in.
TEST_F(Records, AnUpdateIsBegunThenCompletedWithTheStepOfItsStop) {
    const std::string db = dir_.File("line.db");
    StartTarget();
    Open("RZ-310", {}, "[Log]\nTarget=" + db + "\n");
    LoadImage(Pattern(3000));
    std::vector<records::Record> whileAsked;
    // The lock question is the first box. The callback copies the log while that box is up, then
    // Stop is clicked before the box is answered, so the job ends during the handshake.
    AtNextBox([&] { whileAsked = Kept(db); });
    ClickAtNextBox(IDC_UPDATE);  // Stop, while the lock question is up
    RunJob(IDC_UPDATE);
    ASSERT_EQ(whileAsked.size(), 1u);
    EXPECT_EQ(whileAsked[0].resultCode, records::kInterruptedResult);
    EXPECT_EQ(whileAsked[0].resultName, "interrupted");
    const std::vector<records::Record> kept = Kept(db);
    ASSERT_EQ(kept.size(), 1u);
    // The finished pass updates the same row it began with, so there is still one record, now
    // carrying the stop's result and step.
    EXPECT_EQ(kept[0].id, whileAsked[0].id);
    EXPECT_EQ(kept[0].resultCode, ResultStopped);
    EXPECT_EQ(kept[0].stoppedIn, "handshake");
}

TEST_F(Records, AFailedPassIsRecordedWithWhoAnswered) {
    const std::string db = dir_.File("line.db");
    sim::TargetConfig other;
    other.deviceId = 0xC017;  // an RZ-410 on the line of RZ-310s
    StartTarget(other);
    Open("RZ-310", {}, "[Log]\nTarget=" + db + "\n");
    LoadImage(Pattern(2000));
    // Repeat Update stops at the first failing pass, so a device-ID mismatch leaves exactly one
    // record, holding the ID the target reported.
    RunJob(IDC_RE_UPDATE);  // ends at the first pass that fails
    const std::vector<records::Record> kept = Kept(db);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].resultCode, ResultDeviceId);
    EXPECT_EQ(kept[0].resultName, "ResultDeviceId");
    EXPECT_EQ(kept[0].deviceId, 0xC017u);
    EXPECT_FALSE(kept[0].station.empty()) << "the host name";
}

TEST_F(Records, ALogThatCannotBeWrittenIsSaidOnceAndTheJobsGoOn) {
    const std::string db = dir_.File("broken.db");
    // Four thousand 'x' bytes are not an SQLite file, so opening the store fails with SQLite's
    // "file is not a database".
    testsupport::WriteFile(db, std::string(4096, 'x'));
    StartTarget();
    Open("RZ-310", {}, "[Log]\nTarget=" + db + "\n");
    const std::vector<uint8_t> image = Pattern(3000);
    LoadImage(image);
    RunJob(IDC_UPDATE);
    RunJob(IDC_UPDATE);
    ExpectFlashHolds(image);
    // Both passes succeed and the failure is reported once, not once per pass. WaitForPane polls
    // for up to kEventTimeoutMs.
    ASSERT_TRUE(WaitForPane("records: "));
    const std::string pane = Pane();
    EXPECT_EQ(Count(pane, "records: "), 1u) << pane;
    EXPECT_NE(pane.find("file is not a database"), std::string::npos) << pane;
    EXPECT_EQ(Count(pane, "Update Target =>Pass"), 2u) << pane;
}

TEST_F(Records, TheRecordsLineSpeaksTheWindowsLanguage) {
    const std::string db = dir_.File("broken.db");
    testsupport::WriteFile(db, std::string(4096, 'x'));
    StartTarget();
    Open("RZ-310", {}, "Language=1\n[Log]\nTarget=" + db + "\n");
    LoadImage(Pattern(3000));
    RunJob(IDC_UPDATE);
    ASSERT_TRUE(WaitForPane("记录："));
    const std::string pane = Pane();
    EXPECT_EQ(pane.find("records:"), std::string::npos) << pane;
    // With Language=1 the records line is in Chinese except for the path and the store's own error
    // text. The English prefix must not appear at all.
    EXPECT_NE(pane.find("记录：" + db + ": cannot read: file is not a database；记录暂存于 "), std::string::npos) << pane;
}

TEST_F(Records, TurnedOffKeepsNothing) {
    const std::string db = dir_.File("off.db");
    StartTarget();
    Open("RZ-310", {}, "[Log]\nEnabled=0\nTarget=" + db + "\n");
    LoadImage(Pattern(1000));
    RunJob(IDC_UPDATE);
    // Enabled=0 wins over the named Target: no file is created and the window reports no store
    // name.
    EXPECT_FALSE(std::filesystem::exists(db));
    EXPECT_EQ(window_->RecordStoreName(), "");
}

}  // namespace
}  // namespace job_test
