// Faults a production line meets, from the command line: a port that goes
// away mid-job, and rates that no wire carries.
#include "cli_fixture.h"

namespace clitest {
namespace {

class Faults : public CliTest {};

TEST_F(Faults, APortThatGoesAwayEndsTheJobAndSaysSo) {
    sim::TargetConfig config;
    // The target is configured with a Silent action on command 0x01, so the job is still in
    // progress on that command when the port is pulled below.
    config.faults = {sim::FaultOn(sim::Fault::On::Command, sim::FaultAction::Silent, 0x01)};
    sim::VirtualTarget& target = Start(config);
    const std::string bin = Write("app.bin", Pattern(3000, 21));

    // KelpieProcess runs kelpie in the background, so the test can act on the target while the job
    // is in flight; asking for three passes shows whether losing the port also stops the passes
    // still to come.
    KelpieProcess kelpie(
        {"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--repeat", "3", "--json", bin});
    // Polling the target's own event log for command 0x01 makes the unplug land mid-job rather
    // than before the first frame; the 20 s bound fails the test instead of letting it hang if
    // that command never arrives.
    ASSERT_TRUE(target.WaitUntil(
        [](const sim::TargetView& v) {
            for (const sim::Event& e : v.events)
                if (e.kind == sim::EventKind::Command && e.command == 0x01) return true;
            return false;
        },
        20s));
    target.Unplug();
    // The 60 s bound turns a kelpie that never notices the lost port into a test failure rather
    // than a stuck run.
    const Ended ended = kelpie.Wait(60s);
    ASSERT_TRUE(ended.exited) << kelpie.Err();
    // Standard error must carry both the result line for the failed step and a reason that names
    // the port.
    EXPECT_EQ(ended.status, 10) << kelpie.Err();
    EXPECT_NE(kelpie.Err().find("Repeat Update =>Erase error   ["), std::string::npos) << kelpie.Err();
    EXPECT_NE(kelpie.Err().find(target.PortPath() + ": the port went away"), std::string::npos) << kelpie.Err();
    const Json doc = ParsedJson(kelpie.Out());
    // With three passes asked for, a single run in the document shows the repetition ended at the
    // lost port.
    ASSERT_EQ(doc["runs"].Size(), 1u) << "no further pass on a port that is gone";
    EXPECT_EQ(doc["runs"][0]["code"].Int(), 110);
    EXPECT_NE(doc["runs"][0]["portError"].string.find("went away"), std::string::npos);
}

TEST_F(Faults, RatesNoWireCarriesAreRefusedBeforeAnyFrame) {
    sim::VirtualTarget& rom = Start();
    sim::TargetConfig loaderConfig;
    loaderConfig.part = "RZ-510";
    sim::VirtualTarget& loader = Start(loaderConfig);
    const std::string bin = Write("app.bin", Pattern(500, 22));
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::string romPort = rom.PortPath(), loaderPort = loader.PortPath();
    // Each group's first case checks the whole message and later ones only the part they share.
    // For RZ-510, 614400 and 921600 are above 612000, 1200 is below 2400, and 100000 is inside the
    // range but 100000 / 2400 = 41.67 is not whole. The VB40 and VB60 ports list fixed rates
    // instead of a range.
    const Case cases[] = {
        {{"update", "-p", "RZ-310", "-P", romPort, "--baud", "1"}, "--baud 1: RZ-310 takes 1200 to 115200 over a serial port"},
        {{"update", "-p", "RZ-310", "-P", romPort, "--baud", "230400"}, "RZ-310 takes 1200 to 115200"},
        {{"update", "-p", "RZ-310", "-P", romPort, "--check-rate", "300"},
         "--check-rate 300: RZ-310 is found at 1200 to 115200 over a serial port"},
        {{"dump", "-p", "RZ-335", "-P", romPort, "--check-rate", "600"}, "RZ-335 is found at 1200 to 115200"},
        {{"update", "-p", "RZ-510", "-P", loaderPort, "--baud", "614400"},
         "--baud 614400: RZ-510 takes multiples of 2400 from 2400 to 612000 over a serial port"},
        {{"update", "-p", "RZ-510", "-P", loaderPort, "--baud", "921600"}, "multiples of 2400 from 2400 to 612000"},
        {{"update", "-p", "RZ-510", "-P", loaderPort, "--baud", "1200"}, "multiples of 2400"},
        {{"update", "-p", "RZ-510", "-P", loaderPort, "--baud", "100000"}, "multiples of 2400"},
        {{"update", "-p", "RZ-510", "-P", loaderPort, "--baud", "auto"}, "through its RAM loader"},
        {{"update", "-p", "RZ-310", "-P", "VB40", "--baud", "14400"},
         "RZ-310 takes 4800, 9600, 19200, 38400, 51200, 57600, 102400, 115200 over the VB40"},
        {{"update", "-p", "RZ-510", "-P", "VB60", "--baud", "102400"},
         "RZ-510 takes 4800, 9600, 19200, 38400, 57600, 115200 over the VB60"},
        {{"dump", "-p", "RZ-310", "-P", "VB60", "--check-rate", "1200"}, "is found at 4800, 9600"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Only update takes an image, so it is appended here rather than written into each case.
        if (args[0] == "update") args.push_back(bin);
        std::string line;
        // The joined line goes to SCOPED_TRACE, so a failing expectation names the case it came
        // from.
        for (const std::string& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const Finished run = RunKelpie(args);
        EXPECT_EQ(run.ended.status, 64) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // Empty receive logs on both targets show every refusal, including those for the VB40 and VB60
    // ports, came before any traffic.
    EXPECT_TRUE(rom.Received().empty()) << "nothing reached the boot-ROM target";
    EXPECT_TRUE(loader.Received().empty()) << "nothing reached the loader target";

    // The edges of each range still work.
    for (const char* rate : {"2400", "612000"}) {
        // 2400 and 612000 are the two ends of RZ-510's range, both multiples of 2400 (612000 = 255
        // × 2400), so both must be accepted.
        const Finished run = RunKelpie({"update", "-p", "RZ-510", "-P", loaderPort, "--no-lock", "--baud", rate, bin});
        EXPECT_EQ(run.ended.status, 0) << rate << "\n" << run.err;
    }
    // 1200 is RZ-310's lowest rate, checked both as --baud and as --check-rate.
    const Finished low = RunKelpie({"update", "-p", "RZ-310", "-P", romPort, "--no-lock", "--baud", "1200",
                                    "--check-rate", "1200", bin});
    EXPECT_EQ(low.ended.status, 0) << low.err;
}

TEST_F(Faults, WaitGivesUpOnABoardThatDoesNotAnswer) {
    sim::TargetConfig silent;
    silent.silent = true;
    sim::VirtualTarget& target = Start(silent);
    const std::string bin = Write("app.bin", Pattern(300, 23));
    // One second of --wait against a silent board must give exit status 4 and the "Not find
    // device" result line on standard output.
    const Finished once = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--wait", "1", bin});
    EXPECT_EQ(once.ended.status, 4) << once.out;
    EXPECT_NE(once.out.find("001 - Update Target =>Not find device   ["), std::string::npos) << once.out;
    EXPECT_NE(once.out.find("no board answered within 1 s (--wait)"), std::string::npos) << once.out;

    // In a repetition a board that did not answer is a failure, and the next one is looked for.
    const Finished repeat = RunKelpie(
        {"update", "-p", "RZ-310", "-P", target.PortPath(), "--wait", "1", "--repeat", "2", "--json", bin});
    EXPECT_EQ(repeat.ended.status, 4) << repeat.err;
    const Json doc = ParsedJson(repeat.out);
    ASSERT_EQ(doc["runs"].Size(), 2u) << repeat.err;
    EXPECT_EQ(doc["runs"][1]["code"].Int(), 104);
    EXPECT_EQ(doc["summary"]["failed"].Int(), 2);
    // With --stop-on-fail the first unanswered board ends the run, so one of three passes is
    // recorded.
    const Finished stopOnFail = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--wait", "1",
                                           "--repeat", "3", "--stop-on-fail", "--json", bin});
    EXPECT_EQ(ParsedJson(stopOnFail.out)["runs"].Size(), 1u) << stopOnFail.err;

    // A board that answers in time is programmed as usual.
    target.SetSilent(false);
    const Finished found = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--wait",
                                      "5", bin});
    EXPECT_EQ(found.ended.status, 0) << found.out;
}

TEST_F(Faults, AWrongCommandLineStillGivesAJsonDocument) {
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"update", "--json", "--bogus"}, "unknown option '--bogus'"},
        {{"dump", "--json", "-P", "/dev/null"}, "--part is missing"},
        {{"update", "--json", "-p", "RZ-310", "-P", "/dev/null", "--baud", "1", "app.bin"}, "--baud 1: RZ-310 takes"},
        {{"info", "-p", "RZ-310", "-P", "/dev/null", "--output", "x", "--json"}, "not an option of this command"},
    };
    // Each rejected line must still print a JSON document carrying the error and exitStatus 64, so
    // a caller that asked for --json can parse the output even when --json follows the rejected
    // option.
    for (const auto& c : cases) {
        const Finished run = RunKelpie(c.args);
        EXPECT_EQ(run.ended.status, 64);
        const Json doc = ParsedJson(run.out);
        EXPECT_NE(doc["error"].string.find(c.says), std::string::npos) << run.out;
        EXPECT_EQ(doc["exitStatus"].Int(), 64);
    }
}

}  // namespace
}  // namespace clitest
