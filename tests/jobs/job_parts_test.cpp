// The jobs' small parts on their own: baud texts, link kinds, message lines,
// the port's reasons and the library call's cells.
#include <gtest/gtest.h>

#include <regex>

#include "app/jobs/baud_text.h"
#include "app/jobs/job_port.h"
#include "app/jobs/library_call.h"
#include "app/jobs/message_line.h"
#include "platform/tick.h"
#include "platform/utf.h"

namespace kelpie {
namespace {

// BaudFromText reads only the leading decimal digits: "9600 baud" gives 9600 and "0012" gives 12.
// Text that starts with no digit, a minus sign included, gives 0. A value past the int32 range is
// clamped, so "99999999999" comes out as 2147483647.
TEST(BaudText, LeadingDigits) {
    struct Case {
        std::u16string text;
        int32_t value;
    };
    const Case cases[] = {
        {u"115200", 115200}, {u"Auto", 0},       {u"", 0},          {u"9600 baud", 9600},
        {u"-9600", 0},       {u"0012", 12},      {u"2147483647", 2147483647},
        {u"99999999999", 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(BaudFromText(c.text), c.value) << platform::Utf16ToUtf8(c.text);
}

TEST(JobPort, LinkKindFromThePortText) {
    EXPECT_EQ(LinkKindOf(u"VB60"), LinkVB60);
    EXPECT_EQ(LinkKindOf(u"VB40"), LinkVB40);
    // The match is case-sensitive, so any text that is not exactly VB60 or VB40, the empty one
    // included, is taken as a serial port.
    EXPECT_EQ(LinkKindOf(u"vb60"), LinkCom) << "exact text only";
    EXPECT_EQ(LinkKindOf(u"/dev/ttyUSB0"), LinkCom);
    EXPECT_EQ(LinkKindOf(u""), LinkCom);
}

TEST(JobPort, AMissingDeviceSaysWhich) {
    JobPort port;
    // A failed Open leaves the handle at -1, and its reason holds both the path and the cause.
    EXPECT_FALSE(port.Open(u"/dev/kelpie-no-such-port"));
    EXPECT_EQ(port.Handle(), -1);
    EXPECT_NE(port.Reason().find("/dev/kelpie-no-such-port"), std::string::npos) << port.Reason();
    EXPECT_NE(port.Reason().find("no such"), std::string::npos) << port.Reason();
    EXPECT_FALSE(port.Open(u""));
    EXPECT_FALSE(port.Reason().empty());
}

TEST(MessageLine, TheTimeAndTheResultText) {
    // Starting 1234 ms back, the elapsed text shows seconds to three places inside brackets. The
    // regex allows 1.200 to 1.299 because the tick moves between the two calls.
    const uint32_t start = platform::TickCount() - 1234;
    const std::string elapsed = platform::Utf16ToUtf8(ElapsedText(start));
    EXPECT_TRUE(std::regex_match(elapsed, std::regex("   \\[1\\.2\\d\\d\"\\]\r\n"))) << elapsed;
    EXPECT_EQ(platform::Utf16ToUtf8(ResultLine(ResultPass, JobColumn::Update, 0, start)).substr(0, 7), "Pass   ");
    EXPECT_EQ(platform::Utf16ToUtf8(ResultLine(ResultInfoFailed, JobColumn::Dump, 1, start)).substr(0, 9), "失败   ");
    // Old-boot and close-failed results carry no leading word, so their line opens straight with
    // the time text.
    EXPECT_EQ(platform::Utf16ToUtf8(ResultLine(ResultOldBoot, JobColumn::Dump, 0, start)).substr(0, 4), "   [");
    EXPECT_EQ(platform::Utf16ToUtf8(ResultLine(ResultCloseFailed, JobColumn::Update, 0, start)).substr(0, 4), "   [");
    // The tick wraps after about 49.7 days; the difference is taken unsigned.
    EXPECT_EQ(platform::Utf16ToUtf8(ElapsedText(platform::TickCount() + 1)).substr(0, 5), "   [4");
}

TEST(LibraryCall, TheResultIsThereWhenTheFlagClears) {
    LibraryCall call;
    EXPECT_FALSE(call.Running());
    JobRequest job{};
    int16_t progress = -1;
    int32_t stop = 0;
    job.progress = &progress;
    job.stopFlag = &stop;
    job.partIndex = -1;  // no part: the library refuses at once
    job.linkKind = LinkCom;
    job.comHandle = -1;
    // Part index -1 makes the library refuse, so the worker ends quickly. WaitForEnd waits up to
    // 30 s for the running flag to clear, and Result is read only after that. Finish keeps the low
    // 16 bits: 0x10065 becomes 0x65.
    call.StartUpdateMCU(job);
    EXPECT_TRUE(call.WaitForEnd(std::chrono::seconds(30)));
    EXPECT_FALSE(call.Running());
    EXPECT_NE(call.Result(), 0);
    call.Join();
    call.Finish(0x10065);  // only the low 16 bits count
    EXPECT_EQ(call.Result(), 0x65);
}

}  // namespace
}  // namespace kelpie
