// Production records and serial numbers from the command line: what a pass
// leaves, what kelpie log shows, numbers that no two boards share, and a log
// that cannot be written while the boards are programmed all the same.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <thread>

#include "cli_fixture.h"
#include "kelpie_api.h"
#include "records/iso_time.h"
#include "other_user.h"
#include "support/postgres_server.h"

namespace clitest {
namespace {

class Records : public CliTest {
protected:
    std::string Db() const { return dir_.File("production.db"); }

    Json Log(const std::vector<std::string>& filters = {}) {
        std::vector<std::string> args = {"log", "--log", Db(), "--json"};
        args.insert(args.end(), filters.begin(), filters.end());
        const Finished run = RunKelpie(args);
        EXPECT_EQ(run.ended.status, 0) << run.err;
        return ParsedJson(run.out);
    }

    static uint32_t U32At(const Bytes& flash, uint32_t at) {
        return uint32_t(flash[at]) | uint32_t(flash[at + 1]) << 8 | uint32_t(flash[at + 2]) << 16 |
               uint32_t(flash[at + 3]) << 24;
    }
};

TEST_F(Records, AnUpdateLeavesARecordWithItsFields) {
    const Bytes image = Pattern(5000, 41);
    const std::string bin = Write("app.bin", image);
    sim::VirtualTarget& target = Start();
    const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--log", Db(),
                                    "--station", "line-7", "--erase-by-file-size", "--json", bin});
    ASSERT_EQ(run.ended.status, 0) << run.err;
    const Json update = ParsedJson(run.out);
    const Json log = Log();
    ASSERT_EQ(log["count"].Int(), 1);
    const Json& r = log["records"][0];
    EXPECT_EQ(r["id"].string, update["runs"][0]["recordId"].string);
    EXPECT_EQ(r["startedAt"].string, update["runs"][0]["startedAt"].string);
    EXPECT_EQ(r["station"].string, "line-7");
    EXPECT_EQ(r["frontEnd"].string, "kelpie");
    EXPECT_EQ(r["command"].string, "update");
    EXPECT_EQ(r["port"].string, target.PortPath());
    EXPECT_EQ(r["link"].string, "COM");
    EXPECT_EQ(r["part"].string, "RZ-310");
    EXPECT_EQ(r["checkRate"].Int(), 115200);
    EXPECT_EQ(r["baudRate"].Int(), 115200);
    EXPECT_EQ(r["options"].Size(), 8u);
    EXPECT_EQ(r["modeFlags"].Int(), ModeEraseByFileSize);
    EXPECT_EQ(r["image"]["sha256"].string, update["image"]["sha256"].string);
    EXPECT_EQ(r["image"]["sha256"].string.size(), 64u);
    EXPECT_EQ(r["image"]["size"].Int(), 5000);
    EXPECT_EQ(r["image"]["checksum"].string, update["image"]["checksum"].string);
    EXPECT_EQ(r["image"]["files"][0].string, bin);
    EXPECT_EQ(r["serialNumber"].kind, Json::Kind::Null);
    EXPECT_EQ(r["code"].Int(), 101);
    EXPECT_EQ(r["name"].string, "ResultPass");
    EXPECT_EQ(r["kelpieVersion"].string, KELPIE_VERSION);
    EXPECT_EQ(r["libraryVersion"].string, KELPIE_VERSION);
    EXPECT_EQ(r["identity"]["deviceId"].string, "0xC010");
    EXPECT_FALSE(r["identity"]["bootVersion"].string.empty());
    EXPECT_GT(r["seconds"].number, 0.0);
}

TEST_F(Records, FailuresAndDumpsAreRecordedAndTheFiltersFindThem) {
    const std::string bin = Write("app.bin", Pattern(3000, 42));
    sim::TargetConfig other;
    other.deviceId = 0xC017;  // an RZ-410 where an RZ-310 is expected
    sim::VirtualTarget& wrong = Start(other);
    sim::VirtualTarget& right = Start();
    EXPECT_EQ(RunKelpie({"update", "-p", "RZ-310", "-P", wrong.PortPath(), "--no-lock", "--log", Db(), bin}).ended.status, 6);
    EXPECT_EQ(RunKelpie({"dump", "-p", "RZ-310", "-P", right.PortPath(), "--log", Db()}).ended.status, 0);
    EXPECT_EQ(RunKelpie({"info", "-p", "RZ-310", "-P", right.PortPath(), "--log", Db()}).ended.status, 0);
    const Json all = Log();
    ASSERT_EQ(all["count"].Int(), 3);
    EXPECT_EQ(all["records"][0]["name"].string, "ResultDeviceId");
    EXPECT_EQ(all["records"][0]["identity"]["deviceId"].string, "0xC017");
    EXPECT_EQ(all["records"][1]["command"].string, "dump");
    EXPECT_EQ(all["records"][1]["image"]["sha256"].string, "");
    EXPECT_EQ(all["records"][2]["command"].string, "info");
    EXPECT_EQ(Log({"--result", "fail"})["count"].Int(), 1);
    EXPECT_EQ(Log({"--result", "ResultPass", "--port", right.PortPath()})["count"].Int(), 2);
    EXPECT_EQ(Log({"--since", "2000-01-01", "--until", "2000-01-02"})["count"].Int(), 0);

    const Finished csv = RunKelpie({"log", "--log", Db(), "--csv", "--limit", "1"});
    ASSERT_EQ(csv.ended.status, 0);
    EXPECT_EQ(Count(csv.out, "\n"), 2u) << csv.out;  // the header and the newest record
    EXPECT_NE(csv.out.find(",info,"), std::string::npos) << csv.out;
    // The device id in the same form as the JSON's, the image's sum as the window shows it.
    const Finished wrongCsv = RunKelpie({"log", "--log", Db(), "--csv", "--result", "fail"});
    EXPECT_NE(wrongCsv.out.find(",0xC017,0x"), std::string::npos) << wrongCsv.out;
    EXPECT_NE(wrongCsv.out.find(",3000,0x" + all["records"][0]["image"]["checksum"].string + ","), std::string::npos)
        << wrongCsv.out;

    // The failure by its text as the window says it, in the report's language.
    const std::string page = dir_.File("report.html");
    for (const auto& [lang, text] : std::vector<std::pair<std::string, std::string>>{{"en", "DeviceID error"},
                                                                                     {"zh", "DeviceID错误"}}) {
        const Finished report = RunKelpie({"log", "report", "--lang", lang, "--log", Db(), "--output", page});
        ASSERT_EQ(report.ended.status, 0) << report.err;
        const std::string html = testsupport::ReadFile(page);
        EXPECT_NE(html.find("<td>" + text + "</td><td class=\"code\">106 ResultDeviceId</td>"), std::string::npos)
            << lang << html;
    }
    const Finished summary = RunKelpie({"log", "summary", "--log", Db()});
    ASSERT_EQ(summary.ended.status, 0) << summary.err;
    const std::optional<Json> parsed = ParseJson(summary.out);
    ASSERT_TRUE(parsed) << summary.out;
    const Json& figures = *parsed;
    EXPECT_EQ(figures["updatePasses"].Int(), 1);
    EXPECT_EQ(figures["otherPasses"].Int(), 2);
    EXPECT_EQ(figures["failures"][0]["name"].string, "ResultDeviceId");
    EXPECT_EQ(figures["failures"][0]["text"].string, "DeviceID error");
    EXPECT_EQ(figures["byPort"][0]["name"].string, wrong.PortPath());

    const Finished wrongUse = RunKelpie({"log", "--log", Db(), "--result", "maybe"});
    EXPECT_EQ(wrongUse.ended.status, 64);
    EXPECT_NE(wrongUse.err.find("--result: 'maybe'"), std::string::npos);
}

// Eight boards at once, one serial number each, in each board's own image;
// the file keeps its bytes.
TEST_F(Records, EightPortsGetEightNumbers) {
    const Bytes image = WithBlankSlot(Pattern(0x300, 43), 0x200, 4);
    const std::string bin = Write("app.bin", image);
    std::vector<std::string> args = {"update", "-p", "RZ-310", "--no-lock", "--log", Db(), "--serial-number", "7000:5",
                                     "--serial-address", "0x200", "--serial-format", "u32le", "--json", bin};
    for (int k = 0; k < 8; ++k) {
        args.push_back("-P");
        args.push_back(Start().PortPath());
    }
    const Finished run = RunKelpie(args);
    ASSERT_EQ(run.ended.status, 0) << run.err;
    std::set<uint32_t> inFlash, inJson, inLog;
    for (const auto& target : targets_) {
        const Bytes flash = target->Flash();
        inFlash.insert(U32At(flash, 0x200));
        Bytes rest(flash.begin(), flash.begin() + long(image.size()));
        std::fill(rest.begin() + 0x200, rest.begin() + 0x204, 0);
        Bytes expected = image;
        std::fill(expected.begin() + 0x200, expected.begin() + 0x204, 0);
        EXPECT_EQ(rest, expected) << "only the four bytes of the number differ";
    }
    const Json doc = ParsedJson(run.out);
    for (size_t k = 0; k < doc["runs"].Size(); ++k) inJson.insert(uint32_t(doc["runs"][k]["serialNumber"].Int()));
    const Json log = Log();
    for (size_t k = 0; k < log["records"].Size(); ++k) inLog.insert(uint32_t(log["records"][k]["serialNumber"].Int()));
    const std::set<uint32_t> expected = {7000, 7005, 7010, 7015, 7020, 7025, 7030, 7035};
    EXPECT_EQ(inFlash, expected);
    EXPECT_EQ(inJson, expected);
    EXPECT_EQ(inLog, expected);
    EXPECT_EQ(testsupport::ReadFile(bin), std::string(image.begin(), image.end()));
}

// Two runs at once on one station, each board after board: no number twice,
// and a failed board keeps its number.
TEST_F(Records, TwoRunsAtOnceNeverShareANumber) {
    const std::string bin = Write("app.bin", WithBlankSlot(Pattern(0x400, 44), 0x100, 6));
    sim::TargetConfig stuck;
    stuck.deviceId = 0xC017;  // each of its passes fails after the number was taken
    std::vector<std::unique_ptr<KelpieProcess>> runs;
    for (int run = 0; run < 2; ++run) {
        std::vector<std::string> args = {"update", "-p", "RZ-310", "--no-lock", "--log", Db(), "--repeat", "3",
                                         "--serial-number", "1", "--serial-address", "0x100", "--serial-format",
                                         "ascii:6", bin};
        for (int k = 0; k < 3; ++k) {
            args.push_back("-P");
            args.push_back(Start(run == 1 && k == 2 ? stuck : sim::TargetConfig{}).PortPath());
        }
        runs.push_back(std::make_unique<KelpieProcess>(args));
    }
    for (auto& run : runs) EXPECT_TRUE(run->Wait().exited);
    for (const auto& target : targets_) EXPECT_EQ(target->SessionCount(), 3u);
    const Json log = Log();
    ASSERT_EQ(log["count"].Int(), 2 * 3 * 3);
    std::set<long long> numbers;
    int failed = 0;
    for (size_t k = 0; k < log["records"].Size(); ++k) {
        const Json& r = log["records"][k];
        numbers.insert(r["serialNumber"].Int());
        failed += r["code"].Int() != 101;
    }
    EXPECT_EQ(failed, 3);
    EXPECT_EQ(numbers.size(), 18u) << "a number went to two boards";
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 18);
    // The last board of each port holds its number as six digits.
    std::set<std::string> inFlash;
    for (const auto& target : targets_) {
        if (target.get() == targets_.back().get()) continue;  // the stuck one was never programmed
        const Bytes flash = target->Flash();
        inFlash.insert(std::string(flash.begin() + 0x100, flash.begin() + 0x106));
    }
    for (const std::string& digits : inFlash) EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << digits;
}

// Wrong serial options are refused before any board is touched.
TEST_F(Records, SerialOptionsAreCheckedBeforeAnyBoard) {
    const std::string bin = Write("app.bin", Pattern(100, 45));
    sim::VirtualTarget& target = Start();
    const std::vector<std::string> base = {"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--log", Db(), bin};
    struct Case {
        std::vector<std::string> extra;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"--serial-number", "1", "--serial-address", "0x7FFFE", "--serial-format", "u32le"}, "end past RZ-310's flash"},
        {{"--serial-number", "1000", "--serial-address", "0x100", "--serial-format", "ascii:3"}, "does not fit ascii:3"},
        {{"--serial-number", "1", "--serial-format", "u32le"}, "go together"},
        {{"--serial-number", "1", "--serial-address", "0x100", "--serial-format", "u16"}, "expected u32le"},
        {{"--serial-number", "1", "--serial-address", "0x100", "--serial-format", "u32le", "--no-log"}, "drop --no-log"},
        // The image's own bytes (it has 100 of them) are not a place for a number.
        {{"--serial-number", "1", "--serial-address", "0x60", "--serial-format", "u32le"},
         "the image has data at 0x60, which the serial number would overwrite"},
        {{"--serial-overwrite"}, "--serial-overwrite goes with --serial-number"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = base;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Finished run = RunKelpie(args);
        EXPECT_EQ(run.ended.status, 64) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_EQ(target.SessionCount(), 0u);
    // Told to, the number replaces the image's bytes in that board's copy.
    std::vector<std::string> args = base;
    for (const char* a : {"--serial-number", "258", "--serial-address", "0x60", "--serial-format", "u32le",
                          "--serial-overwrite"})
        args.push_back(a);
    ASSERT_EQ(RunKelpie(args).ended.status, 0);
    ASSERT_TRUE(SawPasses(target, 1));
    const Bytes flash = target.Flash();
    EXPECT_EQ(Bytes(flash.begin() + 0x60, flash.begin() + 0x64), (Bytes{0x02, 0x01, 0, 0}));
}

// A pass is kept as begun before its first frame: killed in the middle, it
// leaves a board that the log shows as interrupted, out of the yield.
TEST_F(Records, AKilledPassIsInterrupted) {
    const std::string bin = Write("big.bin", Pattern(0x7000, 47));
    sim::TargetConfig config;
    config.part = "RZ-510";
    config.paced = true;  // 9600 baud: many seconds for this image
    sim::VirtualTarget& target = Start(config);
    KelpieProcess kelpie({"update", "-p", "RZ-510", "-P", target.PortPath(), "--no-lock", "--baud", "9600", "--log",
                          Db(), bin});
    ASSERT_TRUE(target.WaitForEvent(sim::EventKind::LoaderFrame, 60s));
    kelpie.Signal(SIGKILL);
    EXPECT_EQ(kelpie.Wait().signal, SIGKILL);

    // Its last word is fresh: for any reader it may still be programming.
    EXPECT_EQ(Log()["records"][0]["name"].string, "running");
    EXPECT_EQ(ParsedJson(RunKelpie({"log", "summary", "--log", Db()}).out)["running"].Int(), 1);
    // A minute on, with no further word from its station, it was interrupted.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
        const std::string minuteAgo = records::IsoTime(records::NowMs() - 60000);
        const std::string sql = "UPDATE records SET started_at = '" + minuteAgo + "'";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    const Json records = Log()["records"];
    ASSERT_EQ(records.Size(), 1u);
    EXPECT_EQ(records[0]["code"].Int(), -1);
    EXPECT_EQ(records[0]["name"].string, "interrupted");
    EXPECT_EQ(records[0]["port"].string, target.PortPath());
    const Finished listing = RunKelpie({"log", "--log", Db()});
    EXPECT_NE(listing.out.find("  update  interrupted  0.00 s"), std::string::npos) << listing.out;
    const Finished summary = RunKelpie({"log", "summary", "--log", Db()});
    const Json figures = ParsedJson(summary.out);
    EXPECT_EQ(figures["interrupted"].Int(), 1) << summary.out;
    EXPECT_EQ(figures["updatePasses"].Int(), 0);
    const std::string report = dir_.File("report.html");
    ASSERT_EQ(RunKelpie({"log", "report", "--log", Db(), "-o", report}).ended.status, 0);
    EXPECT_NE(testsupport::ReadFile(report).find("1 update passes interrupted"), std::string::npos);

    // The next pass of the same port completes its own record and leaves that one be.
    sim::VirtualTarget& next = Start();
    ASSERT_EQ(RunKelpie({"update", "-p", "RZ-310", "-P", next.PortPath(), "--no-lock", "--log", Db(),
                         Write("app.bin", Pattern(300, 48))})
                  .ended.status,
              0);
    const Json after = Log()["records"];
    ASSERT_EQ(after.Size(), 2u);
    EXPECT_EQ(after[0]["name"].string, "interrupted");
    EXPECT_EQ(after[1]["code"].Int(), 101);
}

// Ctrl-C on a run of eight ports, at three moments (every port syncing,
// the first block on the wire, the first board done): each board of each
// run has its completed record in the log, under the id the run reported,
// and never one left "interrupted" because the ports held the file against
// each other.
TEST_F(Records, EveryBoardOfAStoppedRunKeepsItsRecord) {
    const std::string bin = Write("app.bin", Pattern(3000, 49));
    constexpr int kPorts = 8, kRounds = 21;
    size_t expected = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int moment = round % 3;
        SCOPED_TRACE("round " + std::to_string(round) + ", moment " + std::to_string(moment));
        std::vector<std::unique_ptr<sim::VirtualTarget>> targets;
        std::vector<std::string> args = {"update", "-p", "RZ-310", "--no-lock", "--log", Db(), "--json", bin};
        for (int p = 0; p < kPorts; ++p) {
            sim::TargetConfig config;
            config.paced = true;
            targets.push_back(std::make_unique<sim::VirtualTarget>(config));
            ASSERT_TRUE(targets.back()->Ok()) << targets.back()->Error();
            args.insert(args.begin() + 3, {"-P", targets.back()->PortPath()});
        }
        KelpieProcess kelpie(args);
        if (moment == 0) {
            for (auto& t : targets) ASSERT_TRUE(t->WaitForReceived(1, 60s));
        } else {
            const auto kind = moment == 1 ? sim::EventKind::Block : sim::EventKind::Finished;
            ASSERT_TRUE(targets[round % kPorts]->WaitForEvent(kind, 60s));
        }
        kelpie.Signal(SIGINT);
        const Ended ended = kelpie.Wait();
        ASSERT_TRUE(ended.status == 3 || ended.status == 0) << ended.status << "\n" << kelpie.Err();
        EXPECT_EQ(kelpie.Err().find("cannot write a record"), std::string::npos) << kelpie.Err();
        EXPECT_EQ(kelpie.Err().find("could be kept neither"), std::string::npos) << kelpie.Err();

        const Json runs = ParsedJson(kelpie.Out())["runs"];
        ASSERT_EQ(runs.Size(), size_t(kPorts)) << kelpie.Out();
        std::set<std::string> reported;
        for (size_t r = 0; r < runs.Size(); ++r) reported.insert(runs[r]["recordId"].string);
        EXPECT_EQ(reported.size(), size_t(kPorts)) << "an id for every board";
        expected += kPorts;
        const Json records = Log()["records"];
        ASSERT_EQ(records.Size(), expected);
        for (size_t r = expected - kPorts; r < expected; ++r) {
            EXPECT_NE(records[r]["name"].string, "interrupted") << records[r]["port"].string;
            EXPECT_TRUE(reported.count(records[r]["id"].string)) << records[r]["id"].string;
        }
    }
}

// A log that cannot take records: said once, the boards programmed all the
// same, the records kept in the spool for later.
TEST_F(Records, ALogThatCannotBeWrittenDoesNotStopTheLine) {
    const Bytes image = Pattern(2000, 46);
    const std::string bin = Write("app.bin", image);
    sim::VirtualTarget& target = Start();
    const std::string corrupt = Write("corrupt.db", std::string(4096, 'x'));
    const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--repeat", "2",
                                    "--log", corrupt, bin},
                                   RunOptions().WithEnv("XDG_DATA_HOME=" + dir_.File("data")));
    EXPECT_EQ(run.ended.status, 0) << run.err;
    EXPECT_EQ(target.SessionCount(), 2u);
    EXPECT_EQ(Count(run.err, "records: "), 1u) << run.err;
    EXPECT_NE(run.err.find("file is not a database"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(dir_.File("data") + "/kelpie/spool/"), std::string::npos) << run.err;
    EXPECT_EQ(testsupport::ReadFile(corrupt), std::string(4096, 'x'));
    const RunOptions sameData = RunOptions().WithEnv("XDG_DATA_HOME=" + dir_.File("data"));
    const Finished log = RunKelpie({"log", "--log", corrupt}, sameData);
    EXPECT_EQ(log.ended.status, 74);
    EXPECT_NE(log.err.find("file is not a database"), std::string::npos) << log.err;
    // kelpie log says what waits and could not go in...
    EXPECT_NE(log.err.find("2 record(s) wait in " + dir_.File("data") + "/kelpie/spool/"), std::string::npos)
        << log.err;
    // ...and delivers it first once the log takes records again.
    ASSERT_TRUE(std::filesystem::remove(corrupt));
    const Finished delivered = RunKelpie({"log", "--log", corrupt, "--json"}, sameData);
    EXPECT_EQ(delivered.ended.status, 0) << delivered.err;
    EXPECT_EQ(ParsedJson(delivered.out)["count"].Int(), 2) << delivered.out;
    EXPECT_EQ(delivered.err.find("wait in"), std::string::npos) << delivered.err;

    // Neither the log nor a spool takes the record (its data folder cannot be
    // made): the board passed, and the run says in its status that its record is lost.
    const std::string notAFolder = Write("not-a-folder", std::string("x"));
    const Finished lost = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--log",
                                     Write("corrupt2.db", std::string(4096, 'x')), "--json", bin},
                                    RunOptions().WithEnv("XDG_DATA_HOME=" + notAFolder + "/data"));
    EXPECT_EQ(lost.ended.status, 74) << lost.err;
    EXPECT_NE(lost.err.find("records: 1 record(s) could be kept neither in "), std::string::npos) << lost.err;
    EXPECT_NE(lost.err.find("Update Target =>Pass"), std::string::npos) << lost.err;
    // No id to look up for a record that is nowhere.
    const Json lostRun = ParsedJson(lost.out)["runs"][0];
    EXPECT_EQ(lostRun["recordId"].kind, Json::Kind::Null) << lost.out;
    EXPECT_NE(lost.out.find("\"recordId\":null"), std::string::npos) << lost.out;
    EXPECT_FALSE(lostRun["startedAt"].string.empty());

    // A file this user may read but not write.
    const std::string readOnly = dir_.File("readonly.db");
    ASSERT_EQ(RunKelpie({"info", "-p", "RZ-310", "-P", target.PortPath(), "--log", readOnly}).ended.status, 0);
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    RunOptions options;
    options.env.push_back("XDG_DATA_HOME=" + dir_.File("data"));
    std::optional<OtherUser> nobody;
    if (geteuid() == 0) {  // root writes any file: run as nobody
        nobody.emplace(65534, KELPIE_PATH, dir_.Path().string());
        if (!nobody->Problem().empty()) GTEST_SKIP() << nobody->Problem();
        options.user = nobody->Id();
        options.program = nobody->Program();
        ASSERT_EQ(chmod(target.PortPath().c_str(), 0666), 0);
        options.env.back() = "XDG_DATA_HOME=" + dir_.File("nobody-data");  // cannot be made: kept in memory
    }
    const Finished ro = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--log", readOnly, bin},
                                  options);
    EXPECT_NE(ro.err.find("records: "), std::string::npos) << ro.err;
    EXPECT_NE(ro.err.find(readOnly), std::string::npos) << ro.err;
    if (nobody) {
        // Its data folder cannot be made either: the record is kept nowhere,
        // and a run that looks complete would hide a programmed board.
        EXPECT_EQ(ro.ended.status, 74) << ro.err;
        EXPECT_NE(ro.err.find("records: 1 record(s) could be kept neither in " + readOnly), std::string::npos)
            << ro.err;
    } else {
        EXPECT_EQ(ro.ended.status, 0) << ro.err;
    }
    const Bytes flash = target.Flash();
    EXPECT_EQ(Bytes(flash.begin(), flash.begin() + long(image.size())), image);
}

}  // namespace
}  // namespace clitest

namespace clitest {
namespace {

// Two stations on one server: every board's record there, no number twice.
TEST_F(Records, TwoStationsOnOneServer) {
    testsupport::PostgresServer server;
    if (!server.Missing().empty()) GTEST_SKIP() << server.Missing();
    ASSERT_TRUE(server.Problem().empty()) << server.Problem();
    const std::string bin = Write("app.bin", WithBlankSlot(Pattern(0x300, 47), 0x10, 8));
    std::vector<std::unique_ptr<KelpieProcess>> stations;
    for (const char* station : {"line-1", "line-2"}) {
        std::vector<std::string> args = {"update", "-p", "RZ-310", "--no-lock", "--log", server.Url(), "--station",
                                         station, "--repeat", "2", "--serial-number", "500:2", "--serial-address",
                                         "0x10", "--serial-format", "hex:8", bin};
        for (int k = 0; k < 3; ++k) {
            args.push_back("-P");
            args.push_back(Start().PortPath());
        }
        stations.push_back(std::make_unique<KelpieProcess>(
            args, RunOptions().WithEnv("XDG_DATA_HOME=" + dir_.File(std::string("data-") + station))));
    }
    for (auto& station : stations) {
        const Ended ended = station->Wait();
        EXPECT_EQ(ended.status, 0) << station->Err();
    }
    const Finished log = RunKelpie({"log", "--log", server.Url(), "--json"});
    ASSERT_EQ(log.ended.status, 0) << log.err;
    const Json doc = ParsedJson(log.out);
    ASSERT_EQ(doc["count"].Int(), 12);
    std::set<long long> numbers;
    std::set<std::string> names;
    for (size_t k = 0; k < doc["records"].Size(); ++k) {
        numbers.insert(doc["records"][k]["serialNumber"].Int());
        names.insert(doc["records"][k]["station"].string);
    }
    EXPECT_EQ(numbers.size(), 12u);
    EXPECT_EQ(*numbers.begin(), 500);
    EXPECT_EQ(*numbers.rbegin(), 522);
    EXPECT_EQ(names, (std::set<std::string>{"line-1", "line-2"}));
    EXPECT_EQ(server.Value("SELECT count(*) FROM serial_numbers"), "12");
}

}  // namespace
}  // namespace clitest

namespace clitest {
namespace {

// The PostgreSQL client library is opened only for a server: a station whose
// copy of it is broken still starts and keeps its records in SQLite, and a
// server log there is refused with the reason.
TEST_F(Records, TheClientLibraryIsOpenedOnlyForAServer) {
    const std::string libs = dir_.File("libs");
    std::filesystem::create_directories(libs);
    Write("libs/libpq.so.5", std::string("not a library\n"));
    const RunOptions options = RunOptions().WithEnv("LD_LIBRARY_PATH=" + libs);
    const std::string bin = Write("app.bin", Pattern(0x200, 48));
    sim::VirtualTarget& target = Start();
    const Finished sqlite = RunKelpie(
        {"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--log", Db(), bin}, options);
    EXPECT_EQ(sqlite.ended.status, 0) << sqlite.err;
    EXPECT_EQ(Log()["count"].Int(), 1);

    const Finished server = RunKelpie({"log", "--log", "postgresql://kelpie@127.0.0.1:1/line"}, options);
    EXPECT_EQ(server.ended.status, 74);
    EXPECT_NE(server.err.find("the PostgreSQL client library could not be loaded"), std::string::npos) << server.err;
    EXPECT_NE(server.err.find(libs + "/libpq.so.5"), std::string::npos) << server.err;
}

}  // namespace
}  // namespace clitest
