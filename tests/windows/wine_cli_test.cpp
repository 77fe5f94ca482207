// kelpie.exe under Wine against the virtual target on Linux: the target's
// pseudo-terminal is a COM port of the Wine prefix. The cases the Linux
// front-end tests hold for, asserted on exit status, output and the
// virtual chip's flash.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "windows/wine_cli_fixture.h"

namespace clitest {
namespace {

// A single target serves four runs of dump: one saving the block to a file with JSON output, one
// printing it, one naming the port with a trailing colon, and one update that names the same port
// twice.
TEST_F(WineCli, DumpPrintsAndSavesTheInformationBlock) {
    sim::VirtualTarget& target = Start();
    winetest::WinePort com(kPrefix, target.PortPath());
    ASSERT_FALSE(com.Name().empty());
    const Bytes block = sim::DefaultInfoBlock();
    const std::string file = dir_.File("info.bin");
    // With -o the information block goes to the file, and --json puts a run record on stdout, so
    // both the file and the record can be checked.
    const Finished run = Run({"dump", "--part", "RZ-310", "--port", com.Name(), "-o", file, "--json"});
    ASSERT_EQ(run.ended.status, 0) << run.err;
    const std::string written = testsupport::ReadFile(file);
    EXPECT_EQ(Bytes(written.begin(), written.end()), block);
    const Json doc = ParsedJson(run.out);
    EXPECT_EQ(doc["command"].string, "dump");
    EXPECT_EQ(doc["runs"][0]["code"].Int(), 101);
    EXPECT_EQ(doc["runs"][0]["port"].string, com.Name());
    // Dumping only reads. The RZ-310 flash, 0x7800 bytes as in the boot-ROM case list below, must
    // still be all 0xFF afterwards.
    EXPECT_EQ(target.Flash(), Bytes(0x7800, 0xFF));

    // Without --json the run's text goes to stdout. It should contain the pass line and a hex
    // listing of the block.
    const Finished shown = Run({"dump", "--part", "RZ-310", "--port", com.Name()});
    ASSERT_EQ(shown.ended.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("000 - Dump Info =>Pass   ["), std::string::npos) << shown.out;
    char first[80];
    // The listing's first row starts with offset 0000 and the first three bytes in upper-case
    // two-digit hex. A block starting 0x12 0x34 0xAB would give "0000: 12 34 AB".
    std::snprintf(first, sizeof first, "0000: %02X %02X %02X", block[0], block[1], block[2]);
    EXPECT_NE(shown.out.find(first), std::string::npos) << shown.out;

    // The old device name with its colon is the same port.
    EXPECT_EQ(Run({"dump", "--part", "RZ-310", "--port", com.Name() + ":"}).ended.status, 0);
    // The same port named twice, bare and with the colon, must be refused as one device. The exit
    // status 64 is the one the last test treats as a usage error.
    const Finished twice =
        Run({"update", "-p", "RZ-310", "-P", com.Name(), "-P", com.Name() + ":", Write("app.bin", Pattern(64, 1))});
    EXPECT_EQ(twice.ended.status, 64);
    EXPECT_NE(twice.err.find("are one device"), std::string::npos) << twice.err;
}

// Both boot-ROM parts the issue names, the largest one with its whole flash.
TEST_F(WineCli, UpdatesThroughTheBootRom) {
    // The size is the image written for that part; ExpectProgrammed then also requires every flash
    // byte past it to stay 0xFF.
    struct Case {
        std::string part;
        size_t size;
    };
    // Each case starts its own target and its own COM port mapping, so the two parts never share a
    // flash.
    for (const Case& c : {Case{"RZ-310", 0x7800}, Case{"RZ-335", 0x20800}}) {
        SCOPED_TRACE(c.part);
        sim::TargetConfig config;
        config.part = c.part;
        sim::VirtualTarget& target = Start(config);
        winetest::WinePort com(kPrefix, target.PortPath());
        ASSERT_FALSE(com.Name().empty());
        const Bytes image = Pattern(c.size, 31);
        const std::string bin = Write(c.part + ".bin", image);
        const Finished run = Run({"update", "-p", c.part, "-P", com.Name(), "--no-lock", bin});
        ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("001 - Update Target =>Pass   ["), std::string::npos) << run.out;
        ExpectProgrammed(target, image);
    }
}

// Names in Chinese and with accents, as a project folder may have: the
// command line reaches kelpie.exe as UTF-16 and the files open by that name.
TEST_F(WineCli, FileNamesThatAreNotAsciiAreOpenedByTheirNames) {
    // The image and the information file get Chinese and accented names; the log file gets one too
    // when this build keeps records.
    sim::VirtualTarget& target = Start();
    winetest::WinePort com(kPrefix, target.PortPath());
    ASSERT_FALSE(com.Name().empty());
    const Bytes image = Pattern(0x400, 33);
    const std::string bin = Write("固件-\u00fcber.bin", image);
    const std::string db = dir_.File("记录-\u00e4.db");
    std::vector<std::string> args = {"update", "-p", "RZ-310", "-P", com.Name(), "--no-lock", bin};
    // Inserting at end() - 1 puts --log and its file before the image path, so the image stays the
    // last argument.
    if (kWindowsRecords) args.insert(args.end() - 1, {"--log", db});
    // LC_ALL=C.UTF-8 in the environment handed to Wine, so that the UTF-8 names the Linux side
    // wrote are read as UTF-8.
    const Finished run = Run(args, Wine().WithEnv("LC_ALL=C.UTF-8"));
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    ExpectProgrammed(target, image);

    const std::string info = dir_.File("信息-\u00e9.bin");
    // The dump's output file is also a non-ASCII name, so both reading and writing by such a name
    // are covered.
    const Finished dump = Run({"dump", "-p", "RZ-310", "-P", com.Name(), "-o", info}, Wine().WithEnv("LC_ALL=C.UTF-8"));
    ASSERT_EQ(dump.ended.status, 0) << dump.err;
    const std::string written = testsupport::ReadFile(info);
    EXPECT_EQ(Bytes(written.begin(), written.end()), sim::DefaultInfoBlock());

    // Without production records the test ends here; the log half needs a log file.
    if (!kWindowsRecords) return;
    ASSERT_TRUE(std::filesystem::exists(db)) << "no log file named " << db;
    const Finished log = Run({"log", "--log", db, "--json"}, Wine().WithEnv("LC_ALL=C.UTF-8"));
    ASSERT_EQ(log.ended.status, 0) << log.err;
    // The log's JSON must contain the image's non-ASCII file name.
    EXPECT_NE(log.out.find("\u56fa\u4ef6-\u00fcber.bin"), std::string::npos) << log.out;
}

// The RZ-510 goes through its RAM loader rather than the boot ROM, with the nRST_STOP option
// requested on the command line.
TEST_F(WineCli, UpdatesTheLoaderPartThroughItsRamLoader) {
    sim::TargetConfig config;
    config.part = "RZ-510";
    sim::VirtualTarget& target = Start(config);
    winetest::WinePort com(kPrefix, target.PortPath());
    ASSERT_FALSE(com.Name().empty());
    const Bytes image = Pattern(3000, 32);
    const std::string bin = Write("app.bin", image);
    const Finished run = Run({"update", "-p", "RZ-510", "-P", com.Name(), "--no-lock", "--option", "nRST_STOP", bin});
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    // "Finding Devices" in the output shows the loader path was taken.
    EXPECT_NE(run.out.find("Finding Devices"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("001 - Update Target =>Pass   ["), std::string::npos) << run.out;
    // All three option words the target holds after the job must equal these values exactly.
    EXPECT_EQ(target.OptionWords(), (std::vector<uint32_t>{0x02FD5AA5, 0x00FF00FF, 0x00FF00FF}));
    const Bytes flash = target.Flash();
    // Only the span the image covers is compared here, not the erased remainder that
    // ExpectProgrammed checks.
    EXPECT_EQ(Bytes(flash.begin(), flash.begin() + long(image.size())), image);
}

// Ctrl-C reaches kelpie.exe as the console's Ctrl-C event (Wine turns SIGINT into it).
TEST_F(WineCli, CtrlCWhileWaitingForTheTargetStopsTheJob) {
    sim::TargetConfig config;
    // A silent target never answers, so the job stays waiting for the board and can only end by
    // being stopped.
    config.silent = true;
    sim::VirtualTarget& target = Start(config);
    winetest::WinePort com(kPrefix, target.PortPath());
    ASSERT_FALSE(com.Name().empty());
    KelpieProcess kelpie({KELPIE_EXE, "dump", "-p", "RZ-310", "-P", com.Name(), "--json"}, Wine());
    // SIGINT is sent only after the power-on prompt has appeared and the target has reported
    // receiving data. The stop therefore arrives while the job is waiting on the target.
    ASSERT_TRUE(kelpie.WaitForOutput("Please repower on DUT"));
    ASSERT_TRUE(target.WaitForReceived(12, 30s));  // it is knocking
    kelpie.Signal(SIGINT);
    const Ended ended = kelpie.Wait();
    EXPECT_TRUE(ended.exited);
    // A stopped job exits with status 3. Its JSON run has code 103, named ResultStopped.
    EXPECT_EQ(ended.status, 3) << kelpie.Err();
    EXPECT_NE(kelpie.Err().find(" =>Stop   ["), std::string::npos) << kelpie.Err();
    const Json doc = ParsedJson(kelpie.Out());
    EXPECT_EQ(doc["runs"][0]["code"].Int(), 103);
    EXPECT_EQ(doc["runs"][0]["name"].string, "ResultStopped");
}

// A port whose device vanishes while the target is quiet: Windows may read
// it as silence rather than an error. The port is asked whether it is still
// there, so the job ends without --wait, and the other port's board passes.
TEST_F(WineCli, APortThatFallsSilentAndVanishesEndsItsJob) {
    const std::string bin = Write("app.bin", Pattern(3000, 34));
    sim::TargetConfig quiet;
    // The first target goes silent when it gets command 0x01. The second target behaves normally.
    quiet.faults = {sim::FaultOn(sim::Fault::On::Command, sim::FaultAction::Silent, 0x01)};
    sim::VirtualTarget& vanishing = Start(quiet);
    sim::VirtualTarget& staying = Start();
    winetest::WinePort gone(kPrefix, vanishing.PortPath()), there(kPrefix, staying.PortPath());
    ASSERT_FALSE(gone.Name().empty());
    ASSERT_FALSE(there.Name().empty());
    KelpieProcess kelpie(
        {KELPIE_EXE, "update", "-p", "RZ-310", "-P", gone.Name(), "-P", there.Name(), "--no-lock", "--json", bin},
        Wine());
    // The unplug waits until the quiet target has logged command 0x01, so the device vanishes
    // while the job is already waiting on silence.
    ASSERT_TRUE(vanishing.WaitUntil(
        [](const sim::TargetView& v) {
            for (const sim::Event& e : v.events)
                if (e.kind == sim::EventKind::Command && e.command == 0x01) return true;
            return false;
        },
        60s));
    vanishing.Unplug();
    // The wait is bounded at 90 s, so a job that never notices the missing port fails the test
    // instead of hanging it.
    const Ended ended = kelpie.Wait(90s);
    ASSERT_TRUE(ended.exited) << kelpie.Err();
    // One port failed, so the whole run must exit with a nonzero status, even though the other
    // board passed.
    EXPECT_NE(ended.status, 0) << kelpie.Err();
    EXPECT_NE(kelpie.Err().find(gone.Name() + ": the port went away"), std::string::npos) << kelpie.Err();
    EXPECT_NE(kelpie.Err().find("[" + there.Name() + "] 001 - Update Target =>Pass   ["), std::string::npos)
        << kelpie.Err();
    const Json doc = ParsedJson(kelpie.Out());
    // Runs are matched by port, not by position. The vanished port must have code 110 and the
    // other must pass.
    ASSERT_EQ(doc["runs"].Size(), 2u) << kelpie.Out();
    for (size_t k = 0; k < 2; ++k) {
        const Json& run = doc["runs"][k];
        if (run["port"].string == gone.Name()) EXPECT_EQ(run["code"].Int(), 110) << kelpie.Out();
        else EXPECT_EQ(run["name"].string, "ResultPass") << kelpie.Out();
    }
}

TEST_F(WineCli, APortThatIsNotThere) {
    const std::string bin = Write("app.bin", Pattern(100, 33));
    // No target is started: COM250 stands for a port that does not exist, as in the serial port
    // test's NotFound case.
    const Finished run = Run({"update", "-p", "RZ-310", "-P", "COM250", "--json", bin});
    // The open failure gives exit status 2 and JSON code 102, named ResultComOpenFailed. The error
    // text includes the same "no such serial device" reason the serial port test checks.
    EXPECT_EQ(run.ended.status, 2);
    EXPECT_NE(run.err.find("001 - Update Target =>Opten COM error   ["), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("COM250: no such serial device"), std::string::npos) << run.err;
    const Json doc = ParsedJson(run.out);
    EXPECT_EQ(doc["runs"][0]["code"].Int(), 102);
    EXPECT_EQ(doc["runs"][0]["name"].string, "ResultComOpenFailed");
}

TEST_F(WineCli, AdaptersAreReachedThroughTheirOverrideVariables) {
    const Bytes image = Pattern(4096, 34);
    const std::string bin = Write("app.bin", image);
    // Each adapter name is given as the port, and its environment variable names the COM port
    // actually used.
    for (const auto& [port, variable] :
         std::vector<std::pair<std::string, std::string>>{{"VB40", "HOPWIRE_PORT"}, {"VB60", "SPANLINK_PORT"}}) {
        SCOPED_TRACE(port);
        // This target is built directly rather than through Start(), so it lives only for one pass
        // of the loop.
        sim::VirtualTarget target(sim::TargetConfig{});
        ASSERT_TRUE(target.Ok());
        winetest::WinePort com(kPrefix, target.PortPath());
        ASSERT_FALSE(com.Name().empty());
        const Finished run = Run({"update", "-p", "RZ-310", "-P", port, "--no-lock", "--json", bin},
                                 Wine().WithEnv(variable + "=" + com.Name()));
        ASSERT_EQ(run.ended.status, 0) << run.err;
        ExpectProgrammed(target, image);
        // The run record keeps the adapter name passed with -P, not the COM port it was redirected
        // to.
        EXPECT_EQ(ParsedJson(run.out)["runs"][0]["port"].string, port);
    }
}

// Eight boards at once, a thread per port of one kelpie.exe: each board gets
// its own serial number, and the log file holds each pass once.
TEST_F(WineCli, EightBoardsAtOnceEachWithItsSerialNumber) {
    if (!kWindowsRecords) GTEST_SKIP() << "this Windows build keeps no production records";
    constexpr size_t kBoards = 8;
    // The image has a 4-byte slot at 0x100 that receives each board's serial number.
    const Bytes image = WithBlankSlot(Pattern(0x300, 38), 0x100, 4);
    const std::string bin = Write("app.bin", image);
    const std::string db = dir_.File("line.db");
    std::vector<std::unique_ptr<winetest::WinePort>> coms;
    std::vector<std::string> args = {"update", "-p", "RZ-310", "--no-lock", "--log", db, "--serial-number", "500",
                                     "--serial-address", "0x100", "--serial-format", "u32le", "--json", bin};
    for (size_t k = 0; k < kBoards; ++k) {
        coms.push_back(std::make_unique<winetest::WinePort>(kPrefix, Start().PortPath()));
        ASSERT_FALSE(coms.back()->Name().empty());
        // Each -P is inserted right after "update", so the ports end up in reverse order in the
        // arguments. The runs are later found by port, never by index.
        args.insert(args.begin() + 1, {"-P", coms.back()->Name()});
    }
    const Finished run = Run(args);
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("Summary: 8 passed, 0 failed, 0 stopped"), std::string::npos) << run.err;
    const Json doc = ParsedJson(run.out);
    ASSERT_EQ(doc["runs"].Size(), kBoards) << run.out;
    std::set<int64_t> numbers;
    for (size_t k = 0; k < kBoards; ++k) {
        const std::string& port = coms[k]->Name();
        SCOPED_TRACE(port);
        const Json* pass = nullptr;
        // The run for this port is found by searching all eight records.
        for (size_t r = 0; r < kBoards; ++r)
            if (doc["runs"][r]["port"].string == port) pass = &doc["runs"][r];
        ASSERT_NE(pass, nullptr);
        const int64_t number = (*pass)["serialNumber"].Int();
        // Each result line says the number its board got, to label it by.
        EXPECT_NE(run.err.find("[" + port + "] 001 - Update Target =>Pass (serial number " + std::to_string(number) +
                               ")   ["),
                  std::string::npos)
            << run.err;
        numbers.insert(number);
        Bytes expected = image;
        // The number goes into the slot little-endian, as u32le asks. For example, 503 (0x1F7)
        // gives F7 01 00 00 at 0x100 to 0x103.
        for (int b = 0; b < 4; ++b) expected[0x100 + size_t(b)] = uint8_t(uint64_t(number) >> (8 * b));
        // targets_[k] is read as the target started for coms[k], since both were appended in the
        // same loop.
        ExpectProgrammed(*targets_[k], expected);
    }
    // Set equality shows that numbering started at 500, with every number from 500 to 507 given
    // out exactly once.
    EXPECT_EQ(numbers, (std::set<int64_t>{500, 501, 502, 503, 504, 505, 506, 507}));

    const Finished json = Run({"log", "--log", db, "--json"});
    ASSERT_EQ(json.ended.status, 0) << json.err;
    const Json log = ParsedJson(json.out);
    // The log must hold exactly one passing record per board. Its numbers must match the runs, and
    // its ids and ports must all differ.
    ASSERT_EQ(log["records"].Size(), kBoards) << json.out;
    std::set<int64_t> logged;
    std::set<std::string> ids, ports;
    for (size_t k = 0; k < kBoards; ++k) {
        EXPECT_EQ(log["records"][k]["name"].string, "ResultPass") << json.out;
        logged.insert(log["records"][k]["serialNumber"].Int());
        ids.insert(log["records"][k]["id"].string);
        ports.insert(log["records"][k]["port"].string);
    }
    EXPECT_EQ(logged, numbers);
    EXPECT_EQ(ids.size(), kBoards);
    EXPECT_EQ(ports.size(), kBoards);
}

// Ctrl-C reaches the kelpie.exe that was started; it passes the stop on to
// every port's thread, and each port ends stopped.
TEST_F(WineCli, CtrlCDuringSeveralPortsStopsEveryPort) {
    constexpr size_t kBoards = 3;
    const std::string bin = Write("app.bin", Pattern(100, 39));
    sim::TargetConfig silent;
    silent.silent = true;
    std::vector<std::unique_ptr<winetest::WinePort>> coms;
    // Ports go in after KELPIE_EXE and "update", at index 2, because this argument list is used
    // directly by KelpieProcess rather than through Run.
    std::vector<std::string> args = {KELPIE_EXE, "update", "-p", "RZ-310", "--json", bin};
    for (size_t k = 0; k < kBoards; ++k) {
        coms.push_back(std::make_unique<winetest::WinePort>(kPrefix, Start(silent).PortPath()));
        ASSERT_FALSE(coms.back()->Name().empty());
        args.insert(args.begin() + 2, {"-P", coms.back()->Name()});
    }
    KelpieProcess kelpie(args, Wine());
    // The prompt must appear kBoards times, once per port, and every target must be receiving data
    // before the one SIGINT is sent.
    ASSERT_TRUE(kelpie.WaitForOutput("Please repower on DUT", 60s, kBoards)) << kelpie.Err();
    for (const auto& target : targets_) ASSERT_TRUE(target->WaitForReceived(12, 30s));  // all are knocking
    kelpie.Signal(SIGINT);
    const Ended ended = kelpie.Wait();
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.status, 3) << kelpie.Err();
    // Each port's thread must print its own stop line, and the JSON summary must count all three
    // as stopped.
    EXPECT_EQ(Count(kelpie.Err(), "Update Target =>Stop   ["), kBoards) << kelpie.Err();
    const Json doc = ParsedJson(kelpie.Out());
    EXPECT_EQ(doc["summary"]["stopped"].Int(), int64_t(kBoards));
    for (size_t k = 0; k < kBoards; ++k) EXPECT_EQ(doc["runs"][k]["code"].Int(), 103);
}

// Two boards one after the other into a log file, each with its serial
// number in its flash; the log read back by kelpie.exe as JSON, CSV and the
// report's page.
TEST_F(WineCli, UpdatesKeepRecordsAndSerialNumbersInALogFile) {
    if (!kWindowsRecords) GTEST_SKIP() << "this Windows build keeps no production records";
    const Bytes image = WithBlankSlot(Pattern(0x300, 35), 0x200, 4);
    const std::string bin = Write("app.bin", image);
    const std::string db = dir_.File("line.db");
    for (int k = 0; k < 2; ++k) {
        sim::VirtualTarget& target = Start();
        winetest::WinePort com(kPrefix, target.PortPath());
        ASSERT_FALSE(com.Name().empty());
        // "7000:5" gives 7000 to the first board and 7005 to the second; the expectations use 7000
        // + 5 * k.
        const Finished run = Run({"update", "-p", "RZ-310", "-P", com.Name(), "--no-lock", "--log", db, "--station",
                                  "line-w", "--serial-number", "7000:5", "--serial-address", "0x200",
                                  "--serial-format", "u32le", "--json", bin});
        ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
        EXPECT_EQ(ParsedJson(run.out)["runs"][0]["serialNumber"].Int(), 7000 + 5 * k);
        const Bytes flash = target.Flash();
        // For k = 1, 7005 is 0x1B5D, so flash bytes 0x200 to 0x203 must read 5D 1B 00 00.
        const uint32_t number = 7000u + 5u * unsigned(k);
        EXPECT_EQ(Bytes(flash.begin() + 0x200, flash.begin() + 0x204),
                  (Bytes{uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16), uint8_t(number >> 24)}));
    }

    const Finished json = Run({"log", "--log", db, "--json"});
    ASSERT_EQ(json.ended.status, 0) << json.err;
    const Json log = ParsedJson(json.out);
    ASSERT_EQ(log["records"].Size(), 2u) << json.out;
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(log["records"][k]["station"].string, "line-w");
        EXPECT_EQ(log["records"][k]["serialNumber"].Int(), int64_t(7000 + 5 * k));
        EXPECT_EQ(log["records"][k]["name"].string, "ResultPass") << json.out;
        // The image's SHA-256 is stored as 64 hex characters.
        EXPECT_EQ(log["records"][k]["image"]["sha256"].string.size(), 64u) << json.out;
    }
    EXPECT_NE(log["records"][0]["id"].string, log["records"][1]["id"].string);

    // Filtering by serial 7005 leaves the header plus that one board: two lines.
    const Finished csv = Run({"log", "--log", db, "--csv", "--serial", "7005"});
    ASSERT_EQ(csv.ended.status, 0) << csv.err;
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 2) << csv.out;  // the header and one board

    const std::string page = dir_.File("report.html");
    // The HTML report is checked only for the station name "line-w".
    ASSERT_EQ(Run({"log", "report", "--log", db, "-o", page}).ended.status, 0);
    EXPECT_NE(testsupport::ReadFile(page).find("line-w"), std::string::npos);
}

// Two kelpie.exe at once on one log file, board after board: no number twice.
TEST_F(WineCli, TwoRunsAtOnceOnOneLogFileNeverShareANumber) {
    if (!kWindowsRecords) GTEST_SKIP() << "this Windows build keeps no production records";
    const std::string bin = Write("app.bin", WithBlankSlot(Pattern(0x300, 36), 0x100, 4));
    const std::string db = dir_.File("line.db");
    const auto args = [&](const std::string& port) {
        return std::vector<std::string>{KELPIE_EXE, "update", "-p", "RZ-310", "-P", port, "--no-lock", "--log", db,
                                        "--serial-number", "100", "--serial-address", "0x100", "--serial-format",
                                        "u32le", "--json", bin};
    };
    std::set<int64_t> numbers;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        sim::VirtualTarget& a = Start();
        sim::VirtualTarget& b = Start();
        winetest::WinePort comA(kPrefix, a.PortPath()), comB(kPrefix, b.PortPath());
        ASSERT_FALSE(comA.Name().empty() || comB.Name().empty());
        // Both processes are started before either is waited on, so they draw numbers from the one
        // log file at the same time.
        KelpieProcess one(args(comA.Name()), Wine()), two(args(comB.Name()), Wine());
        for (KelpieProcess* run : {&one, &two}) {
            const Ended ended = run->Wait();
            ASSERT_EQ(ended.status, 0) << run->Err();
            numbers.insert(ParsedJson(run->Out())["runs"][0]["serialNumber"].Int());
        }
    }
    // Over three rounds of two, the numbers 100 to 105 must each be handed out exactly once, and
    // the log must count six records.
    EXPECT_EQ(numbers, (std::set<int64_t>{100, 101, 102, 103, 104, 105}));
    const Finished log = Run({"log", "--log", db, "--json"});
    ASSERT_EQ(log.ended.status, 0) << log.err;
    EXPECT_EQ(ParsedJson(log.out)["count"].Int(), 2 * kRounds);
}

// A log file that is no database, and one that is read-only: the board is
// programmed all the same, the file is left as it was, and the message
// says where the record waits.
TEST_F(WineCli, ALogFileThatCannotTakeRecordsCostsNoBoard) {
    if (!kWindowsRecords) GTEST_SKIP() << "this Windows build keeps no production records";
    const Bytes image = Pattern(0x200, 37);
    const std::string bin = Write("app.bin", image);
    const std::string corrupt = Write("corrupt.db", Bytes(8192, 'x'));
    const std::string readOnly = dir_.File("read-only.db");
    {
        sim::VirtualTarget& target = Start();
        winetest::WinePort com(kPrefix, target.PortPath());
        // An info run with --log creates a real log file first, which is then made read-only.
        ASSERT_EQ(Run({"info", "-p", "RZ-310", "-P", com.Name(), "--log", readOnly}).ended.status, 0);
    }
    // 0444 takes write permission away before the updates.
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);  // Wine shows it as the read-only attribute
    const std::string readOnlyBefore = testsupport::ReadFile(readOnly);
    for (const std::string& db : {corrupt, readOnly}) {
        SCOPED_TRACE(db);
        const std::string before = testsupport::ReadFile(db);
        sim::VirtualTarget& target = Start();
        winetest::WinePort com(kPrefix, target.PortPath());
        // Each update must still program the board and exit with status 0, even though its log
        // file cannot take the record.
        const Finished run = Run({"update", "-p", "RZ-310", "-P", com.Name(), "--no-lock", "--log", db, bin});
        EXPECT_EQ(run.ended.status, 0) << run.err;
        ExpectProgrammed(target, image);
        // The error stream must mention records and the spool, and the log file's bytes must be
        // exactly as before the run.
        EXPECT_NE(run.err.find("records: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("spool"), std::string::npos) << run.err;
        EXPECT_EQ(testsupport::ReadFile(db), before) << "the file was changed";
    }
    // Write permission is given back to the read-only file once both cases have run.
    chmod(readOnly.c_str(), 0644);
}

// This build keeps no production records: what needs them says so and
// touches no board.
TEST_F(WineCli, WhatNeedsRecordsIsAUsageError) {
    if (kWindowsRecords) GTEST_SKIP() << "this Windows build keeps production records";
    sim::VirtualTarget& target = Start();
    winetest::WinePort com(kPrefix, target.PortPath());
    // Both --log on a dump and the bare log command need records. Each must exit with status 64
    // and say the build has none.
    const std::vector<std::vector<std::string>> cases = {
        {"dump", "-p", "RZ-310", "-P", com.Name(), "--log", "line.db"},
        {"log"},
    };
    for (const auto& args : cases) {
        const Finished run = Run(args);
        EXPECT_EQ(run.ended.status, 64) << args[0];
        EXPECT_NE(run.err.find("built without production records"), std::string::npos) << run.err;
    }
    // The target received nothing, so the refusal comes before the port is touched.
    EXPECT_TRUE(target.Received().empty());
}

}  // namespace
}  // namespace clitest
