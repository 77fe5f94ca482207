// Which text a dump and an update print for each result code.
#include <gtest/gtest.h>

#include <string>

#include "host/texts/result_text.h"
#include "kelpie_api.h"

namespace {

using kelpie::JobColumn;
using kelpie::ResultText;

struct Row {
    int32_t code;
    std::u16string dump, update, chinese;  // chinese: of whichever column has a text
};

TEST(ResultText, ByCodeAndJob) {
    const Row rows[] = {
        {ResultPass, u"Pass", u"Pass", u"成功"},
        {ResultStopped, u"Stop", u"Stop", u"停止"},
        {ResultNoDevice, u"Not find device", u"Not find device", u"找不到装置"},
        {ResultCustomerId, u"CustomerID error", u"CustomerID error", u"CustomerID错误"},
        {ResultDeviceId, u"DeviceID error", u"DeviceID error", u"DeviceID错误"},
        {ResultBaudTooHigh, u"", u"BaudRate too large", u"波特率太高"},
        {ResultSyncFailed, u"", u"Set sync error", u"设定同步错误"},
        {ResultLockFailed, u"", u"Write OR error", u"写入OR错误"},
        {ResultEraseFailed, u"", u"Erase error", u"擦除错误"},
        {ResultRegisterFailed, u"", u"Register error", u"写入选项错误"},
        {ResultProgramFailed, u"", u"Program error", u"烧录错误"},
        {ResultInfoFailed, u"Fail", u"", u"失败"},
        {ResultResetFailed, u"", u"Reset error", u"重置错误"},
        {ResultSetProtectFailed, u"", u"Set Protect error", u"设置保护错误"},
        {ResultClearProtectFailed, u"", u"Clear Protect error", u"解除保護错误"},
        {ResultComOpenFailed, u"", u"", u""},
        {ResultCloseFailed, u"", u"", u""},
        {ResultOldBoot, u"", u"", u""},
        {ResultVerifyFailed, u"", u"Verify error", u"校验错误"},
        {ResultBusy, u"", u"", u""},
        {120, u"", u"", u""},
        {0, u"", u"", u""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ResultText(r.code, JobColumn::Dump, 0), r.dump) << r.code;
        EXPECT_EQ(ResultText(r.code, JobColumn::Update, 0), r.update) << r.code;
        const JobColumn withText = r.dump.empty() ? JobColumn::Update : JobColumn::Dump;
        EXPECT_EQ(ResultText(r.code, withText, 1), r.chinese) << r.code;
    }
}

TEST(ResultText, OnlyTheLow16BitsCount) {
    EXPECT_EQ(ResultText(0x10000 + ResultPass, JobColumn::Update, 0), u"Pass");
    EXPECT_EQ(kelpie::ResultTextEntry(0x7FFF0000 | ResultEraseFailed, JobColumn::Update), 51);
}

}  // namespace

namespace {

// A front end that must never print a bare code or name gets a text for any
// code, in both languages, and the window's own where it has one.
TEST(ResultText, EveryCodeHasATextInBothLanguages) {
    using kelpie::ResultTextAlways;
    for (int32_t code = 0; code <= 200; ++code) {
        for (JobColumn column : {JobColumn::Dump, JobColumn::Update}) {
            const std::u16string english = ResultTextAlways(code, column, 0);
            const std::u16string chinese = ResultTextAlways(code, column, 1);
            EXPECT_FALSE(english.empty()) << code;
            EXPECT_FALSE(chinese.empty()) << code;
            EXPECT_NE(english, chinese) << code;
            EXPECT_EQ(english.rfind(u"Result", 0), std::u16string::npos) << code;
            if (!ResultText(code, column, 0).empty()) {
                EXPECT_EQ(english, ResultText(code, column, 0)) << code;
            }
        }
    }
    EXPECT_EQ(ResultTextAlways(ResultCloseFailed, JobColumn::Update, 0), u"Adapter release error");
    EXPECT_EQ(ResultTextAlways(ResultComOpenFailed, JobColumn::Dump, 0), u"Opten COM error");
    EXPECT_EQ(ResultTextAlways(ResultBaudTooHigh, JobColumn::Dump, 1), u"波特率太高");
    EXPECT_EQ(ResultTextAlways(ResultBusy, JobColumn::Update, 0), u"In use by another job");
    EXPECT_EQ(ResultTextAlways(150, JobColumn::Update, 0), u"Unknown result 150");
}

}  // namespace
