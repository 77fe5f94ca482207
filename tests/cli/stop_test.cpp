// Ctrl-C, repetition and the lock question: kelpie waiting on the target or
// on the person at the terminal.
#include <csignal>
#include <filesystem>
#include <poll.h>
#include <unistd.h>

#include "cli_fixture.h"
#include "platform/serial_port.h"

namespace clitest {
namespace {

// Drives kelpie against simulated boards to check how a run ends: SIGINT while a job waits on a
// silent target, during a paced RAM-loader update, or at the lock question. It also checks how
// --repeat counts, numbers and sums up passes, failures and stops. Each result is checked in the
// exit status, the message lines, the JSON report and, where --log is given, the stored record.
// HeldByAnotherProcess scans /proc to show that after an abort no leftover process still holds a
// port. The LockQuestion tests cover answers typed on a terminal, --lock, --no-lock and the
// default when there is no terminal.
class Stopping : public CliTest {};

// Whether a process other than this one has the device open.
bool HeldByAnotherProcess(const std::string& device) {
    namespace fs = std::filesystem;
    // Processes come and go while this looks: every step may fail and is skipped.
    std::error_code ec;
    // The error_code overloads do not throw: a failure to open /proc or to step to the next entry
    // ends the loop.
    for (fs::directory_iterator process("/proc", ec), end; !ec && process != end; process.increment(ec)) {
        const std::string pid = process->path().filename().string();
        // Only numeric names are processes, and this test process is skipped so that only other
        // processes count.
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == std::to_string(getpid())) continue;
        std::error_code gone;  // another user's process, or one that just ended
        // A process whose fd directory cannot be read is passed over rather than ending the
        // search.
        for (fs::directory_iterator fd(process->path() / "fd", gone); !gone && fd != end; fd.increment(gone))
            if (std::error_code closed; fs::read_symlink(fd->path(), closed) == device) return true;
    }
    // No readable descriptor of any other process links to the device.
    return false;
}

TEST_F(Stopping, CtrlCWhileWaitingForTheTargetStopsTheJob) {
    const std::string bin = Write("app.bin", Pattern(100, 21));
    // The same stop is checked for update and dump, and only update takes the image file.
    for (const std::string command : {"update", "dump"}) {
        SCOPED_TRACE(command);
        sim::TargetConfig config;
        config.silent = true;  // a board that is not powered yet
        sim::VirtualTarget target(config);
        ASSERT_TRUE(target.Ok());
        std::vector<std::string> args = {command, "-p", "RZ-310", "-P", target.PortPath(), "--json"};
        if (command == "update") args.push_back(bin);
        KelpieProcess kelpie(args);
        ASSERT_TRUE(kelpie.WaitForOutput("Please repower on DUT"));
        ASSERT_TRUE(target.WaitForReceived(12, 30s));  // it is knocking
        kelpie.Signal(SIGINT);
        const Ended ended = kelpie.Wait();
        // The process exits by itself with a status rather than being ended by the signal.
        EXPECT_TRUE(ended.exited);
        EXPECT_EQ(ended.status, 3) << kelpie.Err();
        // The first SIGINT is reported as a stop, and a second one is offered as the way to abort.
        EXPECT_NE(kelpie.Err().find("stopping (Ctrl-C again aborts)"), std::string::npos) << kelpie.Err();
        EXPECT_NE(kelpie.Err().find(" =>Stop   ["), std::string::npos) << kelpie.Err();
        const Json doc = ParsedJson(kelpie.Out());
        // The stopped run carries code 103 under the name ResultStopped.
        EXPECT_EQ(doc["runs"][0]["code"].Int(), 103);
        EXPECT_EQ(doc["runs"][0]["name"].string, "ResultStopped");
        EXPECT_EQ(doc["summary"]["stopped"].Int(), 1);
    }
}

TEST_F(Stopping, RepeatProgramsBoardAfterBoard) {
    const Bytes image = Pattern(5000, 22);
    const std::string bin = Write("app.bin", image);
    sim::VirtualTarget& target = Start();
    const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--repeat", "3",
                               "--json", bin});
    ASSERT_EQ(run.ended.status, 0) << run.err;
    // Each of the three passes programmed the board again.
    EXPECT_TRUE(SawPasses(target, 3));
    EXPECT_NE(run.err.find("001 - Repeat Update =>Pass   ["), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("003 - Repeat Update =>Pass   ["), std::string::npos);
    EXPECT_EQ(Count(run.err, "Repeat Update =>Pass"), 3u);
    EXPECT_NE(run.err.find("Summary: 3 passed, 0 failed, 0 stopped"), std::string::npos) << run.err;
    const Json doc = ParsedJson(run.out);
    ASSERT_EQ(doc["runs"].Size(), 3u);
    // pass is numbered from 1 in run order.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(doc["runs"][i]["pass"].Int(), long(i + 1));
    EXPECT_EQ(doc["summary"]["passed"].Int(), 3);
}

// A failed board does not end the line; a failed port does; --stop-on-fail ends it at once.
TEST_F(Stopping, RepeatGoesOnAfterAFailedBoard) {
    const std::string bin = Write("app.bin", Pattern(3000, 23));
    // The target refuses command 0x01 once, so only the first pass fails, and the expected line
    // shows it ending in Erase error.
    sim::Fault refuse;
    refuse.on = sim::Fault::On::Command;
    refuse.command = 0x01;
    refuse.action = sim::FaultAction::Fail;
    refuse.times = 1;

    sim::TargetConfig config;
    config.faults = {refuse};
    sim::VirtualTarget& target = Start(config);
    const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--repeat", "3", bin});
    // Two passes and one failure still give status 10: the failed board sets the run's status.
    EXPECT_EQ(run.ended.status, 10) << run.out;
    EXPECT_NE(run.out.find("001 - Repeat Update =>Erase error   ["), std::string::npos) << run.out;
    EXPECT_EQ(Count(run.out, "Repeat Update =>Pass"), 2u);
    EXPECT_NE(run.out.find("Summary: 2 passed, 1 failed, 0 stopped"), std::string::npos) << run.out;

    // A fresh target with the same config, so its fault fires again on the first pass.
    sim::VirtualTarget& again = Start(config);
    const Finished once = RunKelpie(
        {"update", "-p", "RZ-310", "-P", again.PortPath(), "--no-lock", "--repeat", "3", "--stop-on-fail", bin});
    // --stop-on-fail ends the line at the first failure, so no pass follows it.
    EXPECT_EQ(once.ended.status, 10);
    EXPECT_NE(once.out.find("Summary: 0 passed, 1 failed, 0 stopped"), std::string::npos) << once.out;
}

// Until stopped: Ctrl-C while the third board is being programmed ends the
// line; the two boards before it passed, so the run passed.
TEST_F(Stopping, RepeatForeverEndsAtCtrlC) {
    const std::string bin = Write("app.bin", Pattern(3000, 24));
    // quick lets block 0 of the first two boards through with no delay.
    sim::Fault quick;
    quick.on = sim::Fault::On::Block;
    quick.blockIndex = 0;
    quick.action = sim::FaultAction::Delay;
    quick.delayMs = 0;
    quick.times = 2;
    sim::Fault slow = quick;  // the third board's first block is answered much later
    slow.delayMs = 120000;
    slow.times = 1;
    sim::TargetConfig config;
    config.faults = {quick, slow};
    sim::VirtualTarget& target = Start(config);

    const std::string db = dir_.File("line.db");
    // --repeat forever keeps programming until stopped, and --log keeps a record of each pass in
    // db.
    KelpieProcess kelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--repeat", "forever",
                          "--json", "--log", db, bin});
    // Two boards have passed before the third one starts.
    ASSERT_TRUE(kelpie.WaitForOutput("Repeat Update =>Pass", 60s, 2));
    // The third board's first block has arrived: kelpie waits for its answer.
    ASSERT_TRUE(target.WaitUntil(
        [](const sim::TargetView& v) {
            // Three Block events with index 0 mean the third board's first block has reached the
            // target.
            return std::count_if(v.events.begin(), v.events.end(), [](const sim::Event& e) {
                       return e.kind == sim::EventKind::Block && e.blockIndex == 0;
                   }) == 3;
        },
        60s));
    kelpie.Signal(SIGINT);
    const Ended ended = kelpie.Wait();
    // Status 0: the passes before the stop decide the run's result, not the stopped third pass.
    EXPECT_EQ(ended.status, 0) << kelpie.Err();
    EXPECT_NE(kelpie.Err().find("003 - Repeat Update =>Stop   ["), std::string::npos) << kelpie.Err();
    EXPECT_NE(kelpie.Err().find("Summary: 2 passed, 0 failed, 1 stopped"), std::string::npos);
    const Json doc = ParsedJson(kelpie.Out());
    EXPECT_EQ(doc["runs"].Size(), 3u);
    EXPECT_EQ(doc["summary"]["stopped"].Int(), 1);
    EXPECT_EQ(doc["exitStatus"].Int(), 0);
    // The block being waited on has blockIndex 0 and is reported as block 1.
    EXPECT_EQ(doc["runs"][2]["stoppedIn"].string, "block 1");
    // The record says where the stop came: in the block it was waiting on.
    const Finished log = RunKelpie({"log", "--log", db, "--json"});
    const Json records = ParsedJson(log.out)["records"];
    ASSERT_EQ(records.Size(), 3u) << log.out;
    // A pass that was not stopped has a null stoppedIn.
    EXPECT_EQ(records[0]["stoppedIn"].kind, Json::Kind::Null);
    EXPECT_EQ(records[2]["code"].Int(), 103);
    EXPECT_EQ(records[2]["stoppedIn"].string, "block 1");
}

TEST_F(Stopping, RepeatForeverStoppedBeforeAnyBoardPassedIsAStop) {
    const std::string bin = Write("app.bin", Pattern(100, 25));
    sim::TargetConfig config;
    config.silent = true;
    sim::VirtualTarget& target = Start(config);
    KelpieProcess kelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--repeat", "forever", bin});
    ASSERT_TRUE(kelpie.WaitForOutput("Please repower on DUT"));
    kelpie.Signal(SIGINT);
    // With no board passed, the stopped pass gives status 3, unlike the forever run above that
    // ended with 0.
    EXPECT_EQ(kelpie.Wait().status, 3);
    EXPECT_NE(kelpie.Out().find("Summary: 0 passed, 0 failed, 1 stopped"), std::string::npos) << kelpie.Out();
}

// The RAM loader does not look at the stop cell: the first Ctrl-C can only
// say so, the second one ends kelpie at once.
TEST_F(Stopping, ASecondCtrlCAborts) {
    // A long update: the paced line at 9600 baud takes many seconds for this image.
    const std::string bin = Write("big.bin", Pattern(0x7000, 29));
    sim::TargetConfig config;
    config.part = "RZ-510";
    // paced together with 9600 baud makes the update long enough for both signals to arrive before
    // it ends.
    config.paced = true;
    sim::VirtualTarget& target = Start(config);
    KelpieProcess kelpie({"update", "-p", "RZ-510", "-P", target.PortPath(), "--no-lock", "--baud", "9600", bin});
    // The first SIGINT comes once the device search has begun, so it falls within the RAM-loader
    // update.
    ASSERT_TRUE(kelpie.WaitForOutput("Finding Devices"));
    kelpie.Signal(SIGINT);
    ASSERT_TRUE(kelpie.WaitForOutput("stopping: the RAM loader cannot be stopped, the update runs to its end "
                                     "(Ctrl-C again aborts)"));
    kelpie.Signal(SIGINT);
    const Ended ended = kelpie.Wait();
    // The second SIGINT ends the process through the signal itself, with no exit status.
    EXPECT_FALSE(ended.exited);
    EXPECT_EQ(ended.signal, SIGINT);
    EXPECT_NE(kelpie.Err().find("kelpie: aborted"), std::string::npos);
    // kelpie ended before printing any result line.
    EXPECT_EQ(kelpie.Out().find("Update Target =>"), std::string::npos) << kelpie.Out();
}

TEST_F(Stopping, ASecondCtrlCAbortsEveryPort) {
    const std::string bin = Write("big.bin", Pattern(0x7000, 30));
    sim::TargetConfig config;
    config.part = "RZ-510";
    config.paced = true;
    sim::VirtualTarget& a = Start(config);
    sim::VirtualTarget& b = Start(config);
    KelpieProcess kelpie({"update", "-p", "RZ-510", "-P", a.PortPath(), "-P", b.PortPath(), "--no-lock", "--baud",
                          "9600", bin});
    // Both jobs must reach the device search, and both must print the cannot-be-stopped note,
    // before the second SIGINT.
    ASSERT_TRUE(kelpie.WaitForOutput("Finding Devices", 60s, 2));
    kelpie.Signal(SIGINT);
    ASSERT_TRUE(kelpie.WaitForOutput("the RAM loader cannot be stopped", 60s, 2));
    kelpie.Signal(SIGINT);
    const Ended ended = kelpie.Wait();
    EXPECT_EQ(ended.signal, SIGINT);
    // The processes of both ports are gone: no process holds either port.
    // (A killed process leaves a pseudo-terminal in exclusive mode, which
    // only root can open then; a real device forgets it when closed.)
    for (sim::VirtualTarget* t : {&a, &b}) {
        bool free = false;
        // Up to 1000 checks 10 ms apart, about 10 s in all, wait for the other processes to let go
        // of the port.
        for (int i = 0; i < 1000 && !free; ++i) {
            free = !HeldByAnotherProcess(t->PortPath());
            if (!free) poll(nullptr, 0, 10);
        }
        EXPECT_TRUE(free) << t->PortPath();
        // Opening the port again shows it was not left exclusive, and that check means something
        // only when run as root.
        if (geteuid() == 0) {
            const platform::SerialOpenResult open = platform::SerialOpen(t->PortPath());
            EXPECT_GE(open.fd, 0) << t->PortPath();
            platform::SerialClose(open.fd);
        }
    }
}

class LockQuestion : public CliTest {};

TEST_F(LockQuestion, IsAskedOnTheTerminal) {
    const std::string bin = Write("app.bin", Pattern(2000, 26));
    // y and YES lock while an empty answer and no do not: the default is No, and a capitalised yes
    // counts.
    for (const auto& [answer, locks] : std::vector<std::pair<std::string, bool>>{{"y\n", true}, {"\n", false},
                                                                                  {"no\n", false}, {"YES\n", true}}) {
        SCOPED_TRACE(answer);
        sim::VirtualTarget target(sim::TargetConfig{});
        ASSERT_TRUE(target.Ok());
        KelpieProcess kelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), bin}, RunOptions().OnTerminal());
        ASSERT_TRUE(kelpie.WaitForOutput("DUT is currently Unlock, do you want to Lock ? [y/N] "));
        kelpie.Type(answer);
        const Ended ended = kelpie.Wait();
        EXPECT_EQ(ended.status, 0) << kelpie.Out();
        EXPECT_NE(kelpie.Out().find("Update Target =>Pass   ["), std::string::npos);
        EXPECT_EQ(target.Protected(), locks);
        // With a zero wait only a Relocked event already recorded counts, and there is one exactly
        // when the board was locked.
        const auto relocked = target.WaitForEvent(sim::EventKind::Relocked, 0ms);
        EXPECT_EQ(relocked.has_value(), locks);
    }
}

// Ctrl-C at the lock question stops the job before anything changes the
// chip: no rate switch, no erase, only the closing bytes; the pass is a stop.
TEST_F(LockQuestion, CtrlCThereChangesNothing) {
    const std::string bin = Write("app.bin", Pattern(2000, 28));
    sim::VirtualTarget& target = Start();
    KelpieProcess kelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--json", bin},
                         RunOptions().OnTerminal());
    ASSERT_TRUE(kelpie.WaitForOutput("DUT is currently Unlock, do you want to Lock ? [y/N] "));
    // SIGINT arrives while kelpie waits on the person at the terminal, not on the target.
    kelpie.Signal(SIGINT);
    const Ended ended = kelpie.Wait();
    EXPECT_EQ(ended.status, 3) << kelpie.Out();
    EXPECT_NE(kelpie.Out().find("Update Target =>Stop   ["), std::string::npos) << kelpie.Out();
    // The target still gets the closing bytes within 30 s; the checks after it look with a zero
    // wait at events already recorded.
    ASSERT_TRUE(target.WaitForEvent(sim::EventKind::Finished, 30s)) << "the closing bytes";
    EXPECT_FALSE(target.WaitForEvent(sim::EventKind::BaudSwitched, 0ms));
    EXPECT_FALSE(target.WaitForEvent(sim::EventKind::Erased, 0ms));
    EXPECT_FALSE(target.WaitForEvent(sim::EventKind::Command, 0ms)) << "no frame at all";
}

TEST_F(LockQuestion, IsAnsweredByTheCommandLineOrNoWithoutATerminal) {
    const std::string bin = Write("app.bin", Pattern(2000, 27));
    struct Case {
        std::vector<std::string> options;
        bool locks;
        std::string note;
    };
    // Without a terminal and without either option, the answer is No and the note says how to give
    // one.
    const std::vector<Case> cases = {
        {{"--lock"}, true, "do you want to Lock ? Yes (--lock)"},
        {{"--no-lock"}, false, "do you want to Lock ? No (--no-lock)"},
        {{}, false, "do you want to Lock ? No (no terminal to ask on; --lock or --no-lock answers it)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        sim::VirtualTarget target(sim::TargetConfig{});
        ASSERT_TRUE(target.Ok());
        std::vector<std::string> args = {"update", "-p", "RZ-310", "-P", target.PortPath(), bin};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // RunKelpie is used without OnTerminal here, so kelpie has no terminal to ask on.
        const Finished run = RunKelpie(args);
        EXPECT_EQ(run.ended.status, 0) << run.out;
        EXPECT_NE(run.out.find(c.note), std::string::npos) << run.out;
        EXPECT_EQ(target.Protected(), c.locks);
    }
}

TEST_F(LockQuestion, ALockedBoardIsNotAsked) {
    sim::TargetConfig config;
    config.protectedAtStart = true;
    sim::VirtualTarget& target = Start(config);
    // Neither --lock nor --no-lock is given, yet a board locked at start is not asked.
    const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), Write("a.bin", Pattern(10, 28))});
    EXPECT_EQ(run.ended.status, 0);
    EXPECT_EQ(run.out.find("Lock ?"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace clitest
