// Where the window keeps Setting.ini: beside a copy in a folder of the user's
// own, in the user's config folder for an installed program, never in a
// folder others may write to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

#include "host/settings/settings_file.h"
#include "support/temp_dir.h"

namespace {

using kelpie::LocateSettingsFile;

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsLocation, BesideAUsersOwnCopyElseInTheConfigFolder) {
    testsupport::TempDir dir;
    const std::string own = dir.File("unpacked") + "/", readOnly = dir.File("read-only") + "/",
                      shared = dir.File("shared") + "/", home = dir.File("home"), xdg = dir.File("xdg");
    for (const std::string& folder : {own, readOnly, shared}) std::filesystem::create_directory(folder);
    chmod(readOnly.c_str(), 0555);
    chmod(shared.c_str(), 01777);
    const std::string inXdg = xdg + "/kelpie/Setting.ini", inHome = home + "/.config/kelpie/Setting.ini";
    struct Case {
        std::string programDir;
        std::optional<std::string> xdgConfigHome;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {own, xdg, own + "Setting.ini"},
        // Installed with the system: the config folder, whoever runs it, root too.
        {"/usr/bin/", xdg, inXdg},
        {"/usr/local/bin/", xdg, inXdg},
        {"/usr/bin/", std::nullopt, inHome},
        {"/usr/bin/", std::string("relative/config"), inHome},  // not an absolute path: ignored
        {shared, xdg, inXdg},
        {"/nonexistent/kelpie/bin/", xdg, inXdg},
    };
    ScopedEnv homeVariable("HOME", home);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programDir + " with XDG_CONFIG_HOME " + c.xdgConfigHome.value_or("unset"));
        ScopedEnv xdgVariable("XDG_CONFIG_HOME", c.xdgConfigHome);
        const std::string path = LocateSettingsFile(c.programDir);
        EXPECT_EQ(path, c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path).parent_path()));
    }
    // Root may write anywhere; only the owner's rights tell this folder apart.
    if (geteuid() != 0) {
        ScopedEnv xdgVariable("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(LocateSettingsFile(readOnly), inXdg);
    }
}

}  // namespace
