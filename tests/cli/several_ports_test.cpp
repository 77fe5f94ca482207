// Several --port options: a thread per port, one summary, one exit status.
#include <csignal>

#include "cli_fixture.h"

namespace clitest {
namespace {

// Runs kelpie update with several -P ports against simulated boards and checks what the threads
// share. It checks each board's flash and pass count, and the port-labelled message lines, where
// each port numbers its own passes. It also checks one summary with a line per port, the JSON runs
// grouped in command-line port order, and one exit status for the whole run. Start gives boards
// the fixture owns, while the exit-status test makes its own so each case's boards go away at the
// end of that case. Ctrl-C and the lock question are checked across ports too.
class SeveralPorts : public CliTest {};

TEST_F(SeveralPorts, TwoBoardsAtOnce) {
    const Bytes image = Pattern(9000, 31);
    const std::string bin = Write("app.bin", image);
    sim::VirtualTarget& a = Start();
    sim::VirtualTarget& b = Start();
    // --no-lock answers the lock question so no terminal is needed; with --json the report goes to
    // stdout and the message lines to stderr.
    const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", a.PortPath(), "-P", b.PortPath(), "--no-lock",
                               "--repeat", "2", "--json", bin});
    ASSERT_EQ(run.ended.status, 0) << run.err;
    for (sim::VirtualTarget* t : {&a, &b}) {
        const Bytes flash = t->Flash();
        // Only the first image.size() bytes are compared, since the flash may be larger than the
        // image.
        EXPECT_EQ(Bytes(flash.begin(), flash.begin() + long(image.size())), image);
        EXPECT_TRUE(SawPasses(*t, 2));
        // Only 001 and 002 carry this port's label: a count of two shows the 000 load line is
        // printed under neither port.
        EXPECT_EQ(Count(run.err, "[" + t->PortPath() + "] 00"), 2u) << run.err;  // two message lines each
    }
    // The load is 000; each port numbers its own passes on from there.
    for (sim::VirtualTarget* t : {&a, &b})
        for (const char* n : {"] 001 - Repeat Update =>Pass", "] 002 - Repeat Update =>Pass"})
            EXPECT_NE(run.err.find("[" + t->PortPath() + n), std::string::npos) << run.err;
    // If the ports shared one numbering, the four passes would reach 003 and 004; no 003 anywhere
    // shows each port counts from 001 by itself.
    EXPECT_EQ(run.err.find("003 - "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("000 - Load File =>Pass"), std::string::npos);
    EXPECT_NE(run.err.find("Summary: 4 passed, 0 failed, 0 stopped"), std::string::npos) << run.err;
    // The per-port lines under the summary are indented by two spaces.
    EXPECT_NE(run.err.find("  " + a.PortPath() + ": 2 passed, 0 failed, 0 stopped"), std::string::npos);
    const Json doc = ParsedJson(run.out);
    // 2 ports times --repeat 2 gives 4 runs; the first is a's and the last is b's, so the runs are
    // grouped in port order.
    ASSERT_EQ(doc["runs"].Size(), 4u);
    EXPECT_EQ(doc["runs"][0]["port"].string, a.PortPath());
    EXPECT_EQ(doc["runs"][3]["port"].string, b.PortPath());
    EXPECT_EQ(doc["summary"]["passed"].Int(), 4);
}

// Eight boards from the threads of one kelpie: each programmed twice, each
// port's -v step lines its own job's (a step of one board never shows under
// another's label), the JSON in port order.
TEST_F(SeveralPorts, EightBoardsEachWithItsOwnSteps) {
    const Bytes image = Pattern(5000, 36);
    const std::string bin = Write("app.bin", image);
    std::vector<sim::VirtualTarget*> boards;
    std::vector<std::string> args = {"update", "-p", "RZ-310", "--no-lock", "--repeat", "2", "-v", "--json", bin};
    for (int i = 0; i < 8; ++i) {
        boards.push_back(&Start());
        args.push_back("-P");
        args.push_back(boards.back()->PortPath());
    }
    const Finished run = RunKelpie(args);
    ASSERT_EQ(run.ended.status, 0) << run.err;
    // For 5000 bytes: (5000 + 2047) / 2048 = 3 blocks, with the partial last block rounded up.
    const size_t blocks = (image.size() + 2047) / 2048;  // the boot ROM takes 2 KiB blocks
    for (sim::VirtualTarget* t : boards) {
        const Bytes flash = t->Flash();
        EXPECT_EQ(Bytes(flash.begin(), flash.begin() + long(image.size())), image);
        EXPECT_TRUE(SawPasses(*t, 2)) << t->PortPath();
        const std::string label = "[" + t->PortPath() + "] ";
        EXPECT_EQ(Count(run.err, label + "erase\n"), 2u) << run.err;
        // Two passes of 3 blocks give 6 block lines under this label; a block line of another job
        // shown under this label would raise the count.
        EXPECT_EQ(Count(run.err, label + "block "), 2 * blocks) << run.err;
        // The trailing newline matches only the last block's line, once per pass, and not a longer
        // number that begins with the same digits.
        EXPECT_EQ(Count(run.err, label + "block " + std::to_string(blocks) + "\n"), 2u) << run.err;
    }
    const Json doc = ParsedJson(run.out);
    ASSERT_EQ(doc["runs"].Size(), 16u);
    // Runs 2i and 2i+1 belong to board i: each port's two passes sit together, in the order the
    // ports were given.
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(doc["runs"][i]["port"].string, boards[i / 2]->PortPath());
    EXPECT_EQ(doc["summary"]["passed"].Int(), 16);
}

TEST_F(SeveralPorts, TheExitStatusSaysWhetherFailuresAgree) {
    const std::string bin = Write("app.bin", Pattern(3000, 32));
    sim::TargetConfig another;
    another.deviceId = 0xC029;
    sim::TargetConfig customer;
    customer.customerId = 3;
    struct Case {
        std::vector<sim::TargetConfig> boards;
        int status;
    };
    // another sets only deviceId and customer only customerId; one failing board, or two with the
    // same failure, gives that failure's status, while two different failures give 1.
    const std::vector<Case> cases = {
        {{sim::TargetConfig{}, another}, 6},  // one failure: its status
        {{another, another}, 6},              // the same failure twice
        {{another, customer}, 1},             // different failures
    };
    for (const Case& c : cases) {
        // The boards are owned here rather than by the fixture, so each case's boards and ports
        // are released when its iteration ends.
        std::vector<std::unique_ptr<sim::VirtualTarget>> boards;
        std::vector<std::string> args = {"update", "-p", "RZ-310", "--no-lock", bin};
        for (const sim::TargetConfig& config : c.boards) {
            boards.push_back(std::make_unique<sim::VirtualTarget>(config));
            // A board that failed to set up would leave the expected status meaningless, so the
            // case stops here.
            ASSERT_TRUE(boards.back()->Ok());
            args.push_back("--port");
            args.push_back(boards.back()->PortPath());
        }
        const Finished run = RunKelpie(args);
        EXPECT_EQ(run.ended.status, c.status) << run.out;
    }
}

TEST_F(SeveralPorts, APortThatFailsLeavesTheOthersAlone) {
    const Bytes image = Pattern(2000, 33);
    const std::string bin = Write("app.bin", image);
    sim::VirtualTarget& good = Start();
    // A path in the test directory that nothing creates, so opening this port fails.
    const std::string missing = dir_.File("ttyACM7");
    const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", missing, "-P", good.PortPath(), "--no-lock", bin});
    // The good port's pass does not hide the missing port's failure: the run's status is the
    // failure's.
    EXPECT_EQ(run.ended.status, 2);
    // Without --json the message lines go to stdout, and the missing port still gets its own
    // numbered line.
    EXPECT_NE(run.out.find("[" + missing + "] 00"), std::string::npos);
    EXPECT_NE(run.out.find(" - Update Target =>Opten COM error   ["), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[" + good.PortPath() + "] 00"), std::string::npos);
    EXPECT_NE(run.out.find("Update Target =>Pass"), std::string::npos) << run.out;
    // The good board was programmed once even though the other thread failed.
    EXPECT_TRUE(SawPasses(good, 1));
}

TEST_F(SeveralPorts, CtrlCStopsEveryPort) {
    const std::string bin = Write("app.bin", Pattern(100, 34));
    sim::TargetConfig silent;
    silent.silent = true;
    sim::VirtualTarget& a = Start(silent);
    sim::VirtualTarget& b = Start(silent);
    KelpieProcess kelpie({"update", "-p", "RZ-310", "-P", a.PortPath(), "-P", b.PortPath(), "--json", bin});
    // Both jobs reach the repower prompt and both silent targets have received the awaited bytes,
    // so the single SIGINT arrives while each job waits on its target.
    ASSERT_TRUE(kelpie.WaitForOutput("Please repower on DUT", 60s, 2));
    ASSERT_TRUE(a.WaitForReceived(12, 30s));
    ASSERT_TRUE(b.WaitForReceived(12, 30s));
    kelpie.Signal(SIGINT);
    const Ended ended = kelpie.Wait();
    // One SIGINT stops both jobs: status 3, two Stop lines and two stopped runs in the JSON
    // summary.
    EXPECT_EQ(ended.status, 3) << kelpie.Err();
    EXPECT_EQ(Count(kelpie.Err(), "Update Target =>Stop   ["), 2u) << kelpie.Err();
    const Json doc = ParsedJson(kelpie.Out());
    EXPECT_EQ(doc["summary"]["stopped"].Int(), 2);
}

TEST_F(SeveralPorts, TheLockQuestionOfEachBoardIsAskedOnTheTerminal) {
    const std::string bin = Write("app.bin", Pattern(2000, 35));
    sim::VirtualTarget& a = Start();
    sim::VirtualTarget& b = Start();
    // OnTerminal runs kelpie on a terminal, so with neither --lock nor --no-lock it asks about
    // each board.
    KelpieProcess kelpie({"update", "-p", "RZ-310", "-P", a.PortPath(), "-P", b.PortPath(), bin},
                         RunOptions().OnTerminal());
    // One question at a time; whoever asks first gets the first answer.
    ASSERT_TRUE(kelpie.WaitForOutput("do you want to Lock ? [y/N] ", 60s, 1));
    // Which board asked first is read before any answer is typed: its label is on the Unlock line
    // ahead of the first question.
    const bool firstIsA = kelpie.Out().find("[" + a.PortPath() + "] DUT is currently Unlock") != std::string::npos;
    kelpie.Type("y\n");
    ASSERT_TRUE(kelpie.WaitForOutput("do you want to Lock ? [y/N] ", 60s, 2));
    kelpie.Type("n\n");
    EXPECT_EQ(kelpie.Wait().status, 0) << kelpie.Out();
    // The y went to whichever board asked first, so exactly that board is protected and the other
    // is not.
    EXPECT_EQ(a.Protected(), firstIsA);
    EXPECT_EQ(b.Protected(), !firstIsA);
}

}  // namespace
}  // namespace clitest
