// The advice for a device this user may not open, from the device's real
// owner group and mode: a group only when joining it gives access, and never root's.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/access_advice.h"
#include "support/temp_dir.h"

namespace {

using platform::PermissionAdvice;

// A group of this system other than root's that this process may give a file.
gid_t SomeGroup() {
    if (geteuid() != 0) return getegid() != 0 ? getegid() : gid_t(-1);
    const group* g = getgrnam("dialout");
    return g ? g->gr_gid : gid_t(-1);
}

std::string GroupName(gid_t gid) {
    const group* g = getgrgid(gid);
    return g ? g->gr_name : std::to_string(gid);
}

TEST(PermissionAdvice, AGroupOnlyWhenItMayReadAndWrite) {
    const gid_t some = SomeGroup();
    if (some == gid_t(-1)) GTEST_SKIP() << "no group other than root's to give a file";
    testsupport::TempDir dir;
    const std::string noRules = dir.File("no-rules");
    struct Case {
        mode_t mode;
        gid_t group;
        bool join;  // joining the group is the advice
    };
    std::vector<Case> cases = {{0660, some, true}, {0620, some, false}, {0640, some, false}, {0600, some, false}};
    // Root's group may read and write, but joining it is never the way.
    if (geteuid() == 0) cases.push_back({0660, 0, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode << " group " << GroupName(c.group));
        const std::string device = dir.File("device");
        testsupport::WriteFile(device, "");
        ASSERT_EQ(chown(device.c_str(), geteuid(), c.group), 0);
        ASSERT_EQ(chmod(device.c_str(), c.mode), 0);
        const std::string advice = PermissionAdvice(device, noRules);
        if (c.join) {
            EXPECT_NE(advice.find("group '" + GroupName(c.group) + "', which may read and write it"), std::string::npos)
                << advice;
            EXPECT_NE(advice.find("'sudo usermod -aG " + GroupName(c.group) + " $USER'"), std::string::npos) << advice;
        } else {
            EXPECT_EQ(advice.find("usermod"), std::string::npos) << advice;
            EXPECT_NE(advice.find("a udev rule gives access"), std::string::npos) << advice;
            EXPECT_NE(advice.find("60-kelpie.rules in /usr/lib/udev/rules.d/"), std::string::npos) << advice;
        }
    }
}

TEST(PermissionAdvice, NamesTheInstalledRule) {
    testsupport::TempDir dir;
    const std::string device = dir.File("device");
    testsupport::WriteFile(device, "");
    ASSERT_EQ(chmod(device.c_str(), 0600), 0);
    const std::string etc = dir.File("etc"), lib = dir.File("lib");
    ASSERT_EQ(mkdir(etc.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(lib.c_str(), 0755), 0);
    testsupport::WriteFile(lib + "/60-kelpie.rules", "");
    const std::string advice = PermissionAdvice(device, etc + ":" + lib);
    EXPECT_NE(advice.find("the udev rule " + lib + "/60-kelpie.rules gives access"), std::string::npos) << advice;
    EXPECT_EQ(advice.find("usermod"), std::string::npos) << advice;
}

}  // namespace
