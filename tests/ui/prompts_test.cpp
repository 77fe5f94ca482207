// Modal prompts answered through the test hook, from the UI thread and from others.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

#include "platform/ui/prompts.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/types.h"
#include "platform/ui/ui_thread.h"

namespace uit = ui::test;

namespace {

// The responder is reset after each test, so a responder that captures a test's locals does not
// outlive them.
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

// The responder receives the text, caption and style exactly as passed. MessageBox then maps the
// responder's answer onto the buttons the box has.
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

// An answer that is not one of the box's buttons is replaced: an OK box returns IDOK even for
// IDNO, and a Yes/No box returns IDNO for IDOK.
INSTANTIATE_TEST_SUITE_P(Table, MessageBoxes,
                         ::testing::Values(BoxCase{ui::MB_OK, ui::IDOK, ui::IDOK},
                                           BoxCase{ui::MB_OK, ui::IDNO, ui::IDOK},  // an OK box only says OK
                                           BoxCase{ui::MB_YESNO | ui::MB_ICONQUESTION, ui::IDYES, ui::IDYES},
                                           BoxCase{ui::MB_YESNO | ui::MB_ICONQUESTION, ui::IDNO, ui::IDNO},
                                           BoxCase{ui::MB_YESNO | ui::MB_ICONQUESTION, ui::IDOK, ui::IDNO}));

// The folder and the filters reach the responder unchanged. IDOK with a path returns that path,
// and IDCANCEL returns no value.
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

// MessageBox called on a worker thread runs the responder on the UI thread and returns its answer
// to the worker. done is set through PostToUiThread, so it is written on the thread that WaitUntil
// checks it from.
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
    // join comes before reading answer, so the worker's write is complete and visible.
    worker.join();
    EXPECT_TRUE(askedOnUiThread);
    EXPECT_EQ(answer, ui::IDYES);
}

// A box shown to a person: a key pressed at it once it is up (from inside its
// modal loop), and what the person saw.
struct KeyAtBox {
    ui::Key key;
    uint32_t style;
    int result;
    std::u16string focused;
};

class KeyAtShownBox : public PromptTest, public ::testing::WithParamInterface<KeyAtBox> {};

// No responder is set, so a real box is shown. pressWhenUp runs inside the box's modal loop and
// posts itself again until the box is up, at most 1000 times. Then it records the box's state and
// presses the key.
TEST_P(KeyAtShownBox, PressesTheFocusedButton) {
    const auto& c = GetParam();
    std::optional<uit::MessageBoxState> seen;
    int tries = 0;
    std::function<void()> pressWhenUp = [&] {
        // seen takes the shown box's state; when there is one, the key is pressed and the
        // rescheduling stops.
        if ((seen = uit::ShownMessageBox())) return uit::PressKeyOnMessageBox(c.key);
        if (++tries < 1000) ui::PostToUiThread(pressWhenUp);
    };
    ui::PostToUiThread(pressWhenUp);
    EXPECT_EQ(ui::MessageBox(u"Lock?", c.style), c.result);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->text, u"Lock?");
    // The low four bits of the style pick the buttons: MB_YESNO gives two, and the other styles
    // here give one.
    EXPECT_EQ(seen->buttons.size(), (c.style & 0x0F) == ui::MB_YESNO ? 2u : 1u);
    EXPECT_EQ(seen->focused, c.focused);
}

// MB_DEFBUTTON2 puts the focus on the second button, so Return and Space both give IDNO. Without
// it, the first button has the focus.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyAtShownBox,
    ::testing::Values(KeyAtBox{ui::Key::Return, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2, ui::IDNO, u"&No"},
                      KeyAtBox{ui::Key::Space, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2, ui::IDNO, u"&No"},
                      KeyAtBox{ui::Key::Return, ui::MB_YESNO, ui::IDYES, u"&Yes"},
                      KeyAtBox{ui::Key::Return, ui::MB_OK, ui::IDOK, u"OK"}));

// SetButtonTexts sets the labels in the order yes, no, ok. They are reset with {} before the
// assertions, so a failing ASSERT cannot leave them in place for later tests.
TEST_F(PromptTest, ButtonsSayTheProgramsWords) {
    ui::SetButtonTexts({u"是", u"否", u"确定"});
    std::optional<uit::MessageBoxState> seen;
    int tries = 0;
    std::function<void()> pressWhenUp = [&] {
        if ((seen = uit::ShownMessageBox())) return uit::PressKeyOnMessageBox(ui::Key::Return);
        if (++tries < 1000) ui::PostToUiThread(pressWhenUp);
    };
    ui::PostToUiThread(pressWhenUp);
    EXPECT_EQ(ui::MessageBox(u"锁定?", ui::MB_YESNO | ui::MB_DEFBUTTON2), ui::IDNO);
    ui::SetButtonTexts({});
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->buttons, (std::vector<std::u16string>{u"是", u"否"}));
    EXPECT_EQ(seen->focused, u"否");
}

}  // namespace
