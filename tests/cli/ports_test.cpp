// kelpie ports: adapters, serial devices and announced virtual targets, and
// a clear word about devices this user may not open.
#include <csignal>
#include <fstream>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include "cli_fixture.h"
#include "other_user.h"

namespace clitest {
namespace {

// Gives each test its own runtime folder, passed to kelpie with WithRuntime. Announcements of
// virtual targets go in its kelpie subfolder, which Folder() names.
class Ports : public CliTest {
protected:
    Ports() {
        runtime_ = dir_.File("runtime");
        std::filesystem::create_directory(runtime_);
        // Only the owner may enter the folder, whatever the umask, so the tests below start from a
        // folder kelpie accepts.
        chmod(runtime_.c_str(), 0700);
    }
    std::string Folder() const { return runtime_ + "/kelpie"; }
    // Writes one announcement as port=, part= and pid= lines. Only names like sim-N.port count as
    // announcements: the test below expects notes.txt to be skipped even though its content is
    // well formed.
    void Announce(const std::string& name, const std::string& port, const std::string& part, pid_t pid) {
        std::filesystem::create_directories(Folder());
        std::ofstream(Folder() + "/" + name) << "port=" << port << "\npart=" << part << "\npid=" << pid << "\n";
    }
    std::string runtime_;
};

TEST_F(Ports, ListsAdaptersFirstThenAnnouncedTargets) {
    // The simulator shares the runtime folder, so its announcement lands where kelpie ports looks.
    // Waiting for "announced in" ensures the file exists before the listing runs.
    KelpieProcess sim({"--part", "RZ-320"}, RunOptions().WithRuntime(runtime_).WithProgram(KELPIE_SIM_PATH));
    ASSERT_TRUE(sim.WaitForOutput("announced in"));
    // The simulator's first output line is the path of its pseudo-terminal.
    const std::string port = sim.Out().substr(0, sim.Out().find('\n'));
    ASSERT_TRUE(port.starts_with("/dev/pts/")) << port;

    const Finished run = RunKelpie({"ports"}, RunOptions().WithRuntime(runtime_));
    ASSERT_EQ(run.ended.status, 0);
    // Both adapters, plugged in or not ("not connected; USB 1209:0002" on a
    // machine without them), come first.
    const std::string vb60 = run.out.substr(0, run.out.find('\n'));
    // This is the second output line. It starts one past the first newline and runs to the next
    // one: for "VB60...\nVB40...\n" it is the VB40 line without its newline.
    const std::string vb40 = run.out.substr(vb60.size() + 1, run.out.find('\n', vb60.size() + 1) - vb60.size() - 1);
    EXPECT_TRUE(vb60.starts_with("VB60           adapter (")) << run.out;
    EXPECT_NE(vb60.find("USB 1209:0002"), std::string::npos) << run.out;
    EXPECT_TRUE(vb40.starts_with("VB40           adapter (")) << run.out;
    EXPECT_NE(vb40.find("USB 1209:0001"), std::string::npos) << run.out;
    // Pads the port to the 15 columns the adapter names use ("VB60" plus 11 spaces). For example,
    // "/dev/pts/3" has 10 characters, so 5 spaces follow it.
    const std::string line = port + std::string(15 - std::min<size_t>(port.size(), 14), ' ').substr(0, 15 - port.size()) +
                             "virtual target (RZ-320, kelpie-sim pid ";
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
    // In Chinese, in the words of the window's list.
    const Finished zh = RunKelpie({"ports", "--lang", "zh"}, RunOptions().WithRuntime(runtime_));
    EXPECT_NE(zh.out.find(port + std::string(15 - std::min<size_t>(port.size(), 14), ' ').substr(0, 15 - port.size()) +
                          "虚拟芯片 RZ-320\n"),
              std::string::npos)
        << zh.out;
    EXPECT_NE(zh.out.find("VB60           适配器，"), std::string::npos) << zh.out;

    const Finished json = RunKelpie({"ports", "--json"}, RunOptions().WithRuntime(runtime_));
    const Json doc = ParsedJson(json.out);
    ASSERT_GE(doc["ports"].Size(), 3u);
    EXPECT_EQ(doc["ports"][0]["port"].string, "VB60");
    EXPECT_EQ(doc["ports"][1]["port"].string, "VB40");
    EXPECT_EQ(doc["ports"][1]["kind"].string, "adapter");
    // The JSON flag must agree with the text line, whether or not the adapter is plugged in on
    // this machine.
    EXPECT_EQ(doc["ports"][1]["connected"].boolean, vb40.find("(connected: ") != std::string::npos);
    EXPECT_EQ(doc["ports"][1]["usbId"].string, "1209:0001");
    // Adapters come first, so the last entry is the simulator's target.
    const Json& last = doc["ports"][doc["ports"].Size() - 1];
    EXPECT_EQ(last["port"].string, port);
    EXPECT_EQ(last["kind"].string, "virtual target");
    EXPECT_TRUE(last["accessible"].boolean);

    // The listed port is one a job can use.
    const Finished dump = RunKelpie({"dump", "-p", "RZ-320", "-P", port});
    EXPECT_EQ(dump.ended.status, 0) << dump.out;

    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait().status, 0);
    const Finished after = RunKelpie({"ports"}, RunOptions().WithRuntime(runtime_));
    // Once the simulator has exited after SIGTERM, its port is no longer listed.
    EXPECT_EQ(after.out.find(port), std::string::npos) << after.out;
}

TEST_F(Ports, SkipsAnnouncementsOfTargetsThatAreGone) {
    testsupport::PseudoTerminal live;
    // The child exits at once and waitpid reaps it, so its pid belongs to no running process.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    Announce("sim-1.port", live.SlavePath(), "RZ-310", gone);                // the process is gone
    // getpid() names a process that is surely alive: this test itself.
    Announce("sim-2.port", dir_.File("no-such-pty"), "RZ-330", getpid());  // the port is gone
    Announce("sim-3.port", live.SlavePath(), "RZ-410", getpid());           // alive
    Announce("notes.txt", live.SlavePath(), "RZ-335", getpid());            // not an announcement
    const Finished run = RunKelpie({"ports"}, RunOptions().WithRuntime(runtime_));
    // Of the four files, only sim-3.port has both a live process and an existing port.
    EXPECT_EQ(Count(run.out, "virtual target"), 1u) << run.out;
    EXPECT_NE(run.out.find("virtual target (RZ-410, kelpie-sim pid " + std::to_string(getpid()) + ")"),
              std::string::npos)
        << run.out;
}

TEST_F(Ports, ShowsAdaptersPointedAtADevice) {
    // An adapter pointed at a device by the environment shows that setting in place of a USB
    // state.
    const Finished run = RunKelpie({"ports"}, RunOptions().WithEnv("HOPWIRE_PORT=/dev/pts/77").WithRuntime(runtime_));
    EXPECT_NE(run.out.find("VB40           adapter (HOPWIRE_PORT=/dev/pts/77)"), std::string::npos) << run.out;
}

// A device the user may not open is listed with the reason and the remedy.
TEST_F(Ports, SaysWhatToDoAboutADeviceWithoutPermission) {
    testsupport::PseudoTerminal device;
    RunOptions options = RunOptions().WithRuntime(runtime_);
    std::optional<OtherUser> nobody;
    // Root could open the device anyway, so as root the run goes through a copy of kelpie as uid
    // 65534. Any other user is simply denied by mode 0.
    if (geteuid() == 0) {
        // nobody, whose runtime folder this is
        nobody.emplace(65534, KELPIE_PATH, dir_.Path().string());
        // If that user cannot run the copy or reach the test folder, the case cannot be shown, and
        // the test is skipped with the reason.
        if (!nobody->Problem().empty()) GTEST_SKIP() << "root may open any device, and " << nobody->Problem();
        options.user = nobody->Id();
        options.program = nobody->Program();
        // The device is owned by root with mode 0600, so uid 65534 has no way in.
        ASSERT_EQ(chmod(device.SlavePath().c_str(), 0600), 0);
    } else {
        ASSERT_EQ(chmod(device.SlavePath().c_str(), 0), 0);
    }
    Announce("sim-9.port", device.SlavePath(), "RZ-310", getpid());
    if (options.user) {
        // Both the runtime folder and its kelpie subfolder must belong to the user kelpie runs as;
        // otherwise the announcement is ignored, as IgnoresARuntimeFolderOfAnotherUser shows.
        ASSERT_EQ(chown(runtime_.c_str(), *options.user, *options.user), 0);
        ASSERT_EQ(chown(Folder().c_str(), *options.user, *options.user), 0);
    }
    const Finished run = RunKelpie({"ports"}, options);
    ASSERT_EQ(run.ended.status, 0) << run.err;
    EXPECT_NE(run.out.find(device.SlavePath()), std::string::npos) << run.out;
    // Only its owner may use it: no group to join, a udev rule is the way.
    const size_t at = run.out.find("no access: " + device.SlavePath() + ": permission denied; ");
    ASSERT_NE(at, std::string::npos) << run.out;
    // The advice runs from the match to the end of its line.
    const std::string advice = run.out.substr(at, run.out.find('\n', at) - at);
    EXPECT_NE(advice.find("no group you could join may read and write it"), std::string::npos) << advice;
    EXPECT_NE(advice.find("udev rule"), std::string::npos) << advice;
    // No group may open the device, so the advice must not suggest joining one.
    EXPECT_EQ(advice.find("usermod"), std::string::npos) << advice;
    const Json doc = ParsedJson(RunKelpie({"ports", "--json"}, options).out);
    const Json& last = doc["ports"][doc["ports"].Size() - 1];
    EXPECT_FALSE(last["accessible"].boolean);
    EXPECT_NE(last["problem"].string.find("permission denied"), std::string::npos);
}

// Someone else's folder could offer any device under a friendly name.
TEST_F(Ports, IgnoresARuntimeFolderOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the folder to another user";
    testsupport::PseudoTerminal device;
    Announce("sim-5.port", device.SlavePath(), "RZ-310", getpid());
    // The announcement is valid, but the folder now belongs to uid 65534 while kelpie runs as
    // root.
    ASSERT_EQ(chown(Folder().c_str(), 65534, 65534), 0);
    const Finished run = RunKelpie({"ports"}, RunOptions().WithRuntime(runtime_));
    EXPECT_EQ(run.out.find("virtual target"), std::string::npos) << run.out;
}

// A folder others may write to could have been filled by anyone.
TEST_F(Ports, IgnoresARuntimeFolderOthersMayWrite) {
    testsupport::PseudoTerminal device;
    Announce("sim-6.port", device.SlavePath(), "RZ-310", getpid());
    ASSERT_EQ(chmod(Folder().c_str(), 0777), 0);
    const Finished run = RunKelpie({"ports"}, RunOptions().WithRuntime(runtime_));
    EXPECT_EQ(run.out.find("virtual target"), std::string::npos) << run.out;
    // With the mode restored, the same announcement is listed again, so the mode alone decided.
    ASSERT_EQ(chmod(Folder().c_str(), 0700), 0);
    const Finished own = RunKelpie({"ports"}, RunOptions().WithRuntime(runtime_));
    EXPECT_NE(own.out.find("virtual target"), std::string::npos) << own.out;
}

}  // namespace
}  // namespace clitest
