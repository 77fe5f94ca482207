// Load's first folder is the user's home, as Linux names it ($HOME).
#include <cstdlib>
#include <filesystem>

#include "load_fixture.h"

namespace window_test {
namespace {

TEST_F(Load, FirstOpensInTheHomeFolder) {
    // The program has made its settings folder the current one; the dialog
    // still starts in the user's home until a file was loaded.
    const std::string home = dir_.File("home");
    std::filesystem::create_directories(home);
    const char* saved = std::getenv("HOME");
    const std::string savedHome = saved ? saved : "";
    setenv("HOME", home.c_str(), 1);
    for (const char* settings : {static_cast<const char*>(nullptr), "[Setting]\r\nLoadFilePath=NULL\r\n"}) {
        Open(settings);
        LoadWith({std::nullopt});
        EXPECT_EQ(lastRequest_.initialFolder, platform::Utf8ToUtf16(home + "/"));
        window_->Destroy();
    }
    if (saved) setenv("HOME", savedHome.c_str(), 1);
    else unsetenv("HOME");
}

}  // namespace
}  // namespace window_test
