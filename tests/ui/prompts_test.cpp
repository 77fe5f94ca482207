// Modal prompts answered through the test hook, from the UI thread and from others.
#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/prompts.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/types.h"
#include "platform/ui/ui_thread.h"

namespace uit = ui::test;

namespace {

class PromptTest : public ::testing::Test {
protected:
    void TearDown() override { ui::SetPromptResponder({}); }
};

struct BoxCase {
    uint32_t style;
    int answer;    // what the responder says
    int result;    // what the caller gets
};

class MessageBoxes : public PromptTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxes, AnswersMapToTheBoxsButtons) {
    const auto& c = GetParam();
    ui::Prompt seen;
    ui::SetPromptResponder([&](const ui::Prompt& p) {
        seen = p;
        return ui::PromptAnswer{c.answer, std::nullopt};
    });
    EXPECT_EQ(ui::MessageBox(u"Lock the device?", c.style, u"Kelpie_AP"), c.result);
    EXPECT_EQ(seen.kind, ui::Prompt::Kind::MessageBox);
    EXPECT_EQ(seen.text, u"Lock the device?");
    EXPECT_EQ(seen.caption, u"Kelpie_AP");
    EXPECT_EQ(seen.style, c.style);
}

INSTANTIATE_TEST_SUITE_P(Table, MessageBoxes,
                         ::testing::Values(BoxCase{ui::MB_OK, ui::IDOK, ui::IDOK},
                                           BoxCase{ui::MB_OK, ui::IDNO, ui::IDOK},  // an OK box only says OK
                                           BoxCase{ui::MB_YESNO | ui::MB_ICONQUESTION, ui::IDYES, ui::IDYES},
                                           BoxCase{ui::MB_YESNO | ui::MB_ICONQUESTION, ui::IDNO, ui::IDNO},
                                           BoxCase{ui::MB_YESNO | ui::MB_ICONQUESTION, ui::IDOK, ui::IDNO}));

TEST_F(PromptTest, OpenFileGetsFiltersAndFolder) {
    ui::Prompt seen;
    ui::SetPromptResponder([&](const ui::Prompt& p) {
        seen = p;
        return ui::PromptAnswer{ui::IDOK, u"/data/blink.hex"};
    });
    ui::OpenFileRequest request;
    request.initialFolder = u"/data/";
    request.filters = {{u"Inter Hex/Binary (*.hex; *.bin)", u"*.hex;*.bin"}, {u"All Files (*.*)", u"*.*"}};
    EXPECT_EQ(ui::OpenFileDialog(request), std::optional<std::u16string>(u"/data/blink.hex"));
    EXPECT_EQ(seen.kind, ui::Prompt::Kind::OpenFile);
    EXPECT_EQ(seen.openFile.initialFolder, u"/data/");
    ASSERT_EQ(seen.openFile.filters.size(), 2u);
    EXPECT_EQ(seen.openFile.filters[0].pattern, u"*.hex;*.bin");
    ui::SetPromptResponder([](const ui::Prompt&) { return ui::PromptAnswer{ui::IDCANCEL, std::nullopt}; });
    EXPECT_FALSE(ui::OpenFileDialog(request));
}

TEST_F(PromptTest, AQuestionFromAnotherThreadIsAskedOnTheUiThread) {
    bool askedOnUiThread = false;
    ui::SetPromptResponder([&](const ui::Prompt&) {
        askedOnUiThread = ui::IsUiThread();
        return ui::PromptAnswer{ui::IDYES, std::nullopt};
    });
    int answer = 0;
    bool done = false;
    std::thread worker([&] {
        answer = ui::MessageBox(u"Lock?", ui::MB_YESNO | ui::MB_ICONQUESTION);
        ui::PostToUiThread([&] { done = true; });
    });
    EXPECT_TRUE(uit::WaitUntil([&] { return done; }));
    worker.join();
    EXPECT_TRUE(askedOnUiThread);
    EXPECT_EQ(answer, ui::IDYES);
}

}  // namespace
