// Entry of the suites that open windows on Windows: one UI application for
// the whole run, the test body on the UI thread (the display is Wine's).
#include <gtest/gtest.h>

#include "platform/ui/application.h"
#include "platform/ui/test_driver.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ui::Application app(argc, argv);
    ui::test::SetCaretBlinking(false);
    return RUN_ALL_TESTS();
}
