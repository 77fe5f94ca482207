// Entry of the suites that open windows: the offscreen platform, one UI
// application for the whole run, the test body on the UI thread.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/application.h"
#include "platform/ui/test_driver.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Windows go nowhere near a screen, and runs do not depend on one.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::Application app(argc, argv);
    ui::test::SetCaretBlinking(false);
    return RUN_ALL_TESTS();
}
