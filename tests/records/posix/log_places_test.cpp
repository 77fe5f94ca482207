// Where a Linux station keeps its records when nobody says otherwise.
#include <gtest/gtest.h>

#include <cstdlib>

#include "records/log_files.h"

namespace {

TEST(LogFiles, DefaultPlacesFollowXdgDataHome) {
    // HOME is saved so it can be restored at the end; when it was unset, it comes back as an empty
    // string.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/somewhere/data", 1);
    EXPECT_EQ(records::DefaultLogFile(), "/somewhere/data/kelpie/production.db");
    // rfind with position 0 is a starts-with test.
    EXPECT_EQ(records::SpoolFileFor("a").rfind("/somewhere/data/kelpie/spool/", 0), 0u);
    EXPECT_NE(records::SpoolFileFor("a"), records::SpoolFileFor("b"));
    // A relative XDG_DATA_HOME is not used, so the file falls under HOME/.local/share.
    setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    setenv("HOME", "/home/tester", 1);
    EXPECT_EQ(records::DefaultLogFile(), "/home/tester/.local/share/kelpie/production.db");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", home.c_str(), 1);
}

}  // namespace
