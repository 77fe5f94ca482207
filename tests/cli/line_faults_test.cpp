// Faults a hostile but realistic line meets: output that never arrives, names
// no reader should trust, rates the target cannot make, boards that fall
// silent, files that are no files, a log that is busy, read-only or full.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "cli_fixture.h"
#include "other_user.h"

namespace clitest {
namespace {

class LineFaults : public CliTest {
protected:
    std::string Db() const { return dir_.File("production.db"); }
    RunOptions Data() const { return RunOptions().WithEnv("XDG_DATA_HOME=" + dir_.File("data")); }
};

TEST_F(LineFaults, OutputThatDoesNotArriveIsAFailure) {
    // Every command writes to standard output; /dev/full fails each write with "No space left on
    // device", so each run must end with 74 and name that error, and /dev/null must give 0.
    const std::vector<std::vector<std::string>> commands = {
        {"parts"}, {"parts", "--json"}, {"--version"}, {"--help"}, {"log", "--log", Db(), "--json"}, {"ports"}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const Finished full = RunKelpie(args, RunOptions().OutputTo("/dev/full"));
        EXPECT_EQ(full.ended.status, 74) << full.err;
        EXPECT_NE(full.err.find("kelpie: standard output could not be written: No space left on device"),
                  std::string::npos)
            << full.err;
        EXPECT_EQ(RunKelpie(args, RunOptions().OutputTo("/dev/null")).ended.status, 0);
        // Nothing was meant for standard error (log has a note for it, on an
        // empty file): started without it, nothing is lost.
        if (args[0] != "log") {
            EXPECT_EQ(RunKelpie(args, RunOptions().ErrorsTo("-")).ended.status, 0);
        }
    }
    // With standard error closed the usage error for a bare flash cannot be reported, so the run
    // ends with 74.
    EXPECT_EQ(RunKelpie({"flash"}, RunOptions().ErrorsTo("-")).ended.status, 74) << "the usage error had to go there";
    // Standard error too: a usage error nobody can read is still not a success of 64.
    EXPECT_EQ(RunKelpie({"flash"}, RunOptions().ErrorsTo("/dev/full")).ended.status, 74);
}

TEST_F(LineFaults, HostileNamesAreShownNeverObeyed) {
    // A formula-like station name followed by raw bytes that are not text; each output format
    // below must show it without passing those bytes on as they are.
    const std::string station = "=HYPERLINK(\"http://x\")\xFF\x1B[2J\xC2\x9B";
    sim::VirtualTarget& target = Start();
    const std::string bin = Write("app.bin", Pattern(300, 70));
    // The name is stored in the log through --station on a real update.
    ASSERT_EQ(RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--log", Db(), "--station",
                         station, bin})
                  .ended.status,
              0);

    const Finished json = RunKelpie({"log", "--log", Db(), "--json"});
    ASSERT_EQ(json.ended.status, 0) << json.err;
    // JSON: the 0xFF byte never appears; the expected value has three bytes in its place, with the
    // rest kept.
    EXPECT_EQ(json.out.find('\xFF'), std::string::npos);
    EXPECT_EQ(ParsedJson(json.out)["records"][0]["station"].string,
              "=HYPERLINK(\"http://x\")\xEF\xBF\xBD\x1B[2J\xC2\x9B");

    const Finished csv = RunKelpie({"log", "--log", Db(), "--csv"});
    ASSERT_EQ(csv.ended.status, 0) << csv.err;
    // CSV quotes the field, doubles the inner quotes and puts ' before the leading =.
    EXPECT_NE(csv.out.find(",\"'=HYPERLINK(\"\"http://x\"\")\xEF\xBF\xBD"), std::string::npos) << csv.out;
    EXPECT_EQ(csv.out.find('\xFF'), std::string::npos);

    const Finished text = RunKelpie({"log", "--log", Db()});
    ASSERT_EQ(text.ended.status, 0) << text.err;
    // Plain text spells every such byte as a \x escape, so no raw 0x1B reaches a terminal.
    EXPECT_NE(text.out.find("=HYPERLINK(\"http://x\")\\xFF\\x1B[2J\\xC2\\x9B"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find('\x1B'), std::string::npos);

    const std::string page = dir_.File("report.html");
    ASSERT_EQ(RunKelpie({"log", "report", "--log", Db(), "-o", page}).ended.status, 0);
    const std::string html = testsupport::ReadFile(page);
    EXPECT_EQ(html.find('\xFF'), std::string::npos);
    EXPECT_EQ(html.find('\x1B'), std::string::npos);
    // The HTML report escapes the quotes as &quot; and shows the bytes as \x escapes too.
    EXPECT_NE(html.find("=HYPERLINK(&quot;http://x&quot;)\\xFF\\x1B[2J"), std::string::npos);
}

TEST_F(LineFaults, AnImageThatIsNoFileIsRefusedAtOnce) {
    const std::string fifo = dir_.File("image.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // A FIFO, a device that never ends and a directory all exist but are not regular files;
    // reading the FIFO would block with no writer, so each must be refused with 65 without being
    // read.
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir_.Path().string()}) {
        SCOPED_TRACE(path);
        const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", "/dev/null", path});
        EXPECT_EQ(run.ended.status, 65) << run.err;
        EXPECT_NE((run.out + run.err).find(path + ": not a regular file"), std::string::npos) << run.out << run.err;
    }
}

// 22.1184 MHz / 32 / 102400 = 6.75: the divisor 7 makes 98743 bit/s, 3.6 % off,
// where a UART reads within 2 %. A serial port is offered the nearest round
// rates that work (100000 is 1.3 % off; 115200 is exact), an adapter its own.
TEST_F(LineFaults, ARateTheClockCannotMakeIsRefusedBeforeTheSwitch) {
    const std::string bin = Write("app.bin", Pattern(600, 71));
    struct Case {
        std::string port, variable, nearest;
    };
    // One case uses the target's serial port directly, the other goes through VB40 with
    // HOPWIRE_PORT pointing at the target; each expects its own list of nearest rates.
    for (const Case& c : {Case{"", "", "100000, 115200"}, Case{"VB40", "HOPWIRE_PORT", "57600, 115200"}}) {
        SCOPED_TRACE(c.port);
        // A target of its own per case, so flash byte 0 still reading 0xFF shows nothing was
        // written.
        sim::VirtualTarget target(sim::TargetConfig{});
        ASSERT_TRUE(target.Ok());
        RunOptions options;
        if (!c.variable.empty()) options.WithEnv(c.variable + "=" + target.PortPath());
        const std::string port = c.port.empty() ? target.PortPath() : c.port;
        const Finished run =
            RunKelpie({"update", "-p", "RZ-310", "-P", port, "--no-lock", "--baud", "102400", "--wait", "5", bin}, options);
        EXPECT_EQ(run.ended.status, 7) << run.out << run.err;
        EXPECT_NE(run.out.find("=>BaudRate too large"), std::string::npos) << run.out;
        // The clock is what the handshake measured: 22.1184 MHz within the measurement's grain.
        EXPECT_NE(run.out.find("--baud 102400: the target's clock (22.1"), std::string::npos) << run.out;
        // Only the leading digits of the measured clock and of the error are matched, since the
        // measurement has a grain.
        EXPECT_NE(run.out.find(" bit/s of it, 3."), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("the nearest rates that work: " + c.nearest), std::string::npos) << run.out;
        EXPECT_FALSE(target.WaitForEvent(sim::EventKind::Erased, 0ms)) << "refused before the switch and the erase";
        EXPECT_EQ(target.Flash()[0], 0xFF);
    }
}

TEST_F(LineFaults, WaitBoundsABoardThatFallsSilentAfterItAnswered) {
    const std::string bin = Write("app.bin", Pattern(5000, 72));
    struct Case {
        sim::Fault fault;
        int code;
        std::string line;
    };
    // Each case makes the target fall silent at a different stage; the first run must end with
    // that stage's code and line.
    const Case cases[] = {
        {sim::FaultOn(sim::Fault::On::Command, sim::FaultAction::Silent, 0x01), 110, "=>Erase error"},
        {sim::FaultOn(sim::Fault::On::Block, sim::FaultAction::Silent, 0, 1), 112, "=>Program error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        sim::TargetConfig config;
        config.faults = {c.fault};
        sim::VirtualTarget& target = Start(config);
        const Finished run = RunKelpie(
            {"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--wait", "1", "--repeat", "2", "--json", bin});
        const Json doc = ParsedJson(run.out);
        ASSERT_EQ(doc["runs"].Size(), 2u) << run.err;
        EXPECT_EQ(doc["runs"][0]["code"].Int(), c.code);
        // The second run must reach its own result: a silent board does not stop the line.
        EXPECT_EQ(doc["runs"][1]["code"].Int(), 101) << "the next board goes on";
        EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("the board fell silent for 1 s (--wait)"), std::string::npos) << run.err;
    }
}

TEST_F(LineFaults, AnAdapterLostInTheHandshakeIsNamedWithTheResultsText) {
    const std::string bin = Write("app.bin", Pattern(600, 73));
    for (const auto& [port, variable] :
         std::vector<std::pair<std::string, std::string>>{{"VB40", "HOPWIRE_PORT"}, {"VB60", "SPANLINK_PORT"}}) {
        SCOPED_TRACE(port);
        sim::TargetConfig config;
        config.silent = true;
        sim::VirtualTarget target(config);
        ASSERT_TRUE(target.Ok());
        KelpieProcess kelpie({"update", "-p", "RZ-310", "-P", port, "--no-lock", bin},
                             RunOptions().WithEnv(variable + "=" + target.PortPath()));
        // Waits until the target has received something, so the unplug hits a handshake that has
        // begun.
        ASSERT_TRUE(target.WaitForReceived(1, 20s));
        target.Unplug();
        const Ended ended = kelpie.Wait(60s);
        // kelpie must exit by itself: a death by signal or Wait's kill on timeout would leave
        // exited false.
        ASSERT_TRUE(ended.exited);
        EXPECT_NE(kelpie.Out().find(port + ": the adapter went away"), std::string::npos) << kelpie.Out();
        // No result line may be printed for a handshake that never finished.
        EXPECT_EQ(kelpie.Out().find("=>Result"), std::string::npos) << kelpie.Out();
        EXPECT_EQ(kelpie.Out().find("=>Unknown result"), std::string::npos) << kelpie.Out();
    }
}

// Another process holds the log: every board is programmed all the same, its
// record waits in the spool, and arrives once when the log is free again.
TEST_F(LineFaults, ABusyLogNeverHoldsABoard) {
    // The blank slot sits at 0x10, the same address the serial-number runs below write to.
    const std::string bin = Write("app.bin", WithBlankSlot(Pattern(600, 74), 0x10, 4));
    sim::VirtualTarget& target = Start();
    // A first info run makes the log file and its first record, so a second connection can open
    // and lock it.
    ASSERT_EQ(RunKelpie({"info", "-p", "RZ-310", "-P", target.PortPath(), "--log", Db()}, Data()).ended.status, 0);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &holder), SQLITE_OK);
    // BEGIN EXCLUSIVE holds the lock until COMMIT, so every write kelpie tries meets a busy file.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const Finished busy = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--log", Db(),
                                     "--repeat", "3", "--json", bin},
                                    Data());
    EXPECT_EQ(busy.ended.status, 0) << busy.err;
    // Three boards programmed, but the "records: " note appears only once.
    EXPECT_EQ(Count(busy.err, "records: "), 1u) << busy.err;
    EXPECT_NE(busy.err.find("another process holds the file; records are kept in"), std::string::npos) << busy.err;
    EXPECT_EQ(ParsedJson(busy.out)["runs"].Size(), 3u);

    // A serial number cannot wait in a spool: the board is not touched, and a
    // stop ends the wait at once.
    KelpieProcess serial({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--log", Db(),
                          "--serial-number", "1", "--serial-address", "0x10", "--serial-format", "u32le", bin},
                         Data());
    // The number of sessions before the serial run; it must not change, as the board is left alone
    // while no number can be reserved.
    const uint32_t sessions = target.SessionCount();
    // Sent at once, while the run is still waiting on the log; Wait must then return.
    serial.Signal(SIGTERM);
    serial.Wait(60s);
    EXPECT_EQ(target.SessionCount(), sessions) << serial.Out() << serial.Err();
    // The same run with --lang zh: a translated prefix, then the path and reason untranslated, and
    // status 74.
    const Finished noNumber = RunKelpie({"update", "--lang", "zh", "-p", "RZ-310", "-P", target.PortPath(),
                                         "--no-lock", "--log", Db(), "--serial-number", "1", "--serial-address", "0x10",
                                         "--serial-format", "u32le", bin},
                                        Data());
    EXPECT_EQ(noNumber.ended.status, 74) << noNumber.err;
    EXPECT_NE((noNumber.out + noNumber.err).find("没有序列号：" + Db() + ": cannot reserve a serial number: another process holds the file"),
              std::string::npos)
        << noNumber.out << noNumber.err;
    EXPECT_EQ(target.SessionCount(), sessions);

    // Releasing the lock lets the next run write the records kept aside.
    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    // This info run, on a free log, delivers the three spooled records along with its own.
    ASSERT_EQ(RunKelpie({"info", "-p", "RZ-310", "-P", target.PortPath(), "--log", Db()}, Data()).ended.status, 0);
    const Json log = ParsedJson(RunKelpie({"log", "--log", Db(), "--json"}).out);
    EXPECT_EQ(log["count"].Int(), 5) << "the first info, three updates from the spool, the last info";
    std::set<std::string> ids;
    // Five distinct ids show that no spooled record was written twice.
    for (size_t k = 0; k < log["records"].Size(); ++k) ids.insert(log["records"][k]["id"].string);
    EXPECT_EQ(ids.size(), 5u);
}

// A log on a file system too small for it says so, in those words; the
// board is programmed all the same. The file system is a tmpfs of its own size
// in a mount namespace of the run's own.
TEST_F(LineFaults, ALogOnAFullDiskSaysSo) {
    const std::string bin = Write("app.bin", Pattern(300, 75));
    sim::VirtualTarget& target = Start();
    const std::string mount = dir_.File("small");
    std::filesystem::create_directory(mount);
    // Both file system sizes must give the same outcome.
    for (const char* size : {"8k", "40k"}) {
        SCOPED_TRACE(size);
        // The shell mounts a tmpfs of the given size on the folder, exits 99 if it cannot, then
        // execs kelpie in that namespace, so only this run sees the mount.
        const std::string script = std::string("mount -t tmpfs -o size=") + size + " tmpfs '" + mount + "' || exit 99; exec '" +
                                   KELPIE_PATH + "' update -p RZ-310 -P '" + target.PortPath() + "' --no-lock --log '" +
                                   mount + "/production.db' '" + bin + "'";
        // -m makes a private mount namespace; as non-root, -r also maps the user to root in a new
        // user namespace, which grants the right to mount.
        const std::vector<std::string> namespaces = geteuid() == 0 ? std::vector<std::string>{"-m"}
                                                                   : std::vector<std::string>{"-r", "-m"};
        std::vector<std::string> args = namespaces;
        args.insert(args.end(), {"sh", "-c", script});
        // The program started is unshare itself; kelpie is started by the script.
        const Finished run = RunKelpie(args, Data().WithProgram("/usr/bin/unshare"));
        // A 99 from the script, or unshare failing by itself, means this system offers no mount
        // namespace, so the test is skipped rather than failed.
        if (run.ended.status == 99 || (run.ended.status == 1 && run.err.find("unshare") != std::string::npos))
            GTEST_SKIP() << "no mount namespace here: " << run.err;
        EXPECT_EQ(run.ended.status, 0) << run.err;
        EXPECT_NE(run.err.find("no space left on the device; records are kept in"), std::string::npos) << run.err;
        // The failed write must not be reported as a failed rollback.
        EXPECT_EQ(run.err.find("cannot rollback"), std::string::npos) << run.err;
    }
}

// A log made read-only and then writable again takes records again: the side
// files made meanwhile take the file's mode back.
TEST_F(LineFaults, ALogMadeWritableAgainIsUsedAgain) {
    sim::VirtualTarget& target = Start();
    const std::string folder = dir_.File("logs");
    std::filesystem::create_directory(folder);
    RunOptions options = RunOptions().WithEnv("XDG_DATA_HOME=" + folder + "/data");
    std::optional<OtherUser> nobody;
    if (geteuid() == 0) {  // root writes any file: run as nobody, in a folder of nobody's
        // As root, a run would write even a 0444 file, so the runs use OtherUser's program as user
        // 65534.
        nobody.emplace(65534, KELPIE_PATH, dir_.Path().string());
        if (!nobody->Problem().empty()) GTEST_SKIP() << nobody->Problem();
        options.user = nobody->Id();
        options.program = nobody->Program();
        // The log folder and the port must be usable by that user.
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(target.PortPath().c_str(), 0666), 0);
    }
    const std::string db = folder + "/production.db";
    const std::vector<std::string> info = {"info", "-p", "RZ-310", "-P", target.PortPath(), "--log", db};
    ASSERT_EQ(RunKelpie(info, options).ended.status, 0);
    // Mode 0444 makes the log read-only to its owner, so this run must keep its record aside and
    // print "records: ".
    ASSERT_EQ(chmod(db.c_str(), 0444), 0);
    const Finished readOnly = RunKelpie(info, options);
    EXPECT_NE(readOnly.err.find("records: "), std::string::npos) << readOnly.err;
    ASSERT_EQ(chmod(db.c_str(), 0644), 0);
    const Finished again = RunKelpie(info, options);
    // After mode 0644 returns, the note must be gone: the log takes records again.
    EXPECT_EQ(again.err.find("records: "), std::string::npos) << again.err;
    // Side files that exist must carry the log's 0644 mode; one that is absent is not checked.
    for (const char* side : {"-wal", "-shm"}) {
        struct stat st {};
        if (stat((db + side).c_str(), &st) == 0) EXPECT_EQ(st.st_mode & 0777, 0644u) << side;
    }
    // Three records: one from each info run, the read-only run's included, delivered once the file
    // was writable again.
    EXPECT_EQ(ParsedJson(RunKelpie({"log", "--log", db, "--json"}).out)["count"].Int(), 3);
}

}  // namespace
}  // namespace clitest
