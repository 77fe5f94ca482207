// dump and update against virtual targets: what reaches the chip, the message
// lines, the exit status of every result, the JSON document.
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "host/image/code_buffer.h"
#include "cli_fixture.h"
#include "image/hex_text.h"
#include "other_user.h"

namespace clitest {
namespace {

// Writes two uppercase hex digits per byte with no separators, e.g. {0x0A, 0xFF} gives "0AFF".
// This matches the "data" string of a dump's JSON document.
std::string HexOf(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// "[###---] nn%" right after the header, neither empty nor full.
bool HasPartlyFilledBar(const std::string& screen, const std::string& header) {
    // Checks every place the header is followed by "[", so an earlier empty or full bar on the
    // screen does not hide a later partly filled one.
    for (size_t at = screen.find(header + "["); at != std::string::npos; at = screen.find(header + "[", at + 1)) {
        size_t i = at + header.size() + 1;
        // Counts the '#' run and then the '-' run that follows it. For "[###---] 50%" this gives
        // filled 3 and empty 3.
        const size_t filled = screen.find_first_not_of('#', i) - i;
        i += filled;
        const size_t empty = screen.find_first_not_of('-', i) - i;
        i += empty;
        // Requiring both runs to be non-empty rejects the 0 % and 100 % bars, and the closing "]"
        // must follow right after the dashes.
        if (filled == 0 || empty == 0 || screen.compare(i, 1, "]") != 0) continue;
        i = screen.find_first_not_of(' ', i + 1);
        const size_t digits = screen.find_first_not_of("0123456789", i) - i;
        // The percentage must have one or two digits after any spaces, then "%". This again leaves
        // out 100 %.
        if (digits >= 1 && digits <= 2 && screen.compare(i + digits, 1, "%") == 0) return true;
    }
    return false;
}

class Jobs : public CliTest {
protected:
    // The flash after programming `image`: the image, then erased bytes.
    static void ExpectProgrammed(const sim::VirtualTarget& target, const Bytes& image) {
        // Takes the flash once, then requires it to start with the image and to hold 0xFF in every
        // byte after it. ASSERT_GE ends the check early if the flash is shorter than the image.
        const Bytes flash = target.Flash();
        ASSERT_GE(flash.size(), image.size());
        EXPECT_EQ(Bytes(flash.begin(), flash.begin() + long(image.size())), image);
        EXPECT_EQ(Bytes(flash.begin() + long(image.size()), flash.end()), Bytes(flash.size() - image.size(), 0xFF));
    }
};

TEST_F(Jobs, UpdateProgramsTheMergedBufferAsTheWindowWould) {
    using imagetest::Data;
    // The HEX file holds only the first 64 bytes of the code, as two 32-byte records at 0 and
    // 0x20. The binary file holds all 6000 bytes.
    const Bytes code = Pattern(6000, 11);
    const std::string hex = Write("app.hex", Data(0, Bytes(code.begin(), code.begin() + 32)) +
                                                 Data(0x20, Bytes(code.begin() + 32, code.begin() + 64)) +
                                                 imagetest::kEndOfFile);
    const std::string bin = Write("app.bin", code);
    const std::string config = Write("config.bin", Pattern(512, 12));

    kelpie::CodeBuffer expected;
    // The expected buffer is built by loading the same files into CodeBuffer in the same order,
    // with the 0x7800-byte flash as the limit. The offsets 0x1000 and 0x7000 stand for "@0x1000"
    // and "@data" on the command line.
    ASSERT_EQ(expected.Load(bin, kelpie::InsertArea{0, true}, 0x7800), kelpie::LoadResult::Pass);
    ASSERT_EQ(expected.Load(hex, kelpie::InsertArea{0x1000, false}, 0x7800), kelpie::LoadResult::Pass);
    ASSERT_EQ(expected.Load(config, kelpie::InsertArea{0x7000, false}, 0x7800), kelpie::LoadResult::Pass);
    // The merged image ends with the 512-byte config at 0x7000, so its size is 0x7000 + 0x200 =
    // 0x7200.
    const Bytes image(expected.Bytes().begin(), expected.Bytes().end());

    sim::VirtualTarget& target = Start();
    const Finished run = RunKelpie({"update", "--part", "RZ-310", "--port", target.PortPath(), "--no-lock", "--json", bin,
                               hex + "@0x1000", config + "@data"});
    ASSERT_EQ(run.ended.status, 0) << run.err;
    ExpectProgrammed(target, image);

    // The message lines, numbered across loads and the job.
    EXPECT_NE(run.err.find("000 - Load File =>Pass   ["), std::string::npos) << run.err;
    // Each of the three files gets a load line, 000 to 002, so the job after them is numbered 003.
    EXPECT_NE(run.err.find("002 - Load File =>Pass   ["), std::string::npos);
    EXPECT_NE(run.err.find("003 - Update Target =>Pass   ["), std::string::npos);
    // With --json the prompts go to err, and for --no-lock the lock question is answered "No" with
    // no input.
    EXPECT_NE(run.err.find("Please repower on DUT\n"), std::string::npos);
    EXPECT_NE(run.err.find("DUT is currently Unlock, do you want to Lock ? No (--no-lock)"), std::string::npos);
    // Plain output: no terminal control sequences.
    EXPECT_EQ(run.err.find('\033'), std::string::npos);

    const Json doc = ParsedJson(run.out);
    EXPECT_EQ(doc["command"].string, "update");
    EXPECT_EQ(doc["part"].string, "RZ-310");
    EXPECT_EQ(doc["image"]["size"].Int(), 0x7200);
    EXPECT_EQ(doc["image"]["state"].string, "MixedFile");
    EXPECT_EQ(doc["image"]["files"][2]["offset"].Int(), 0x7000);
    ASSERT_EQ(doc["runs"].Size(), 1u);
    const Json& r = doc["runs"][0];
    EXPECT_EQ(r["port"].string, target.PortPath());
    EXPECT_EQ(r["pass"].Int(), 1);
    // Result code 101 is the pass result, and it maps to exit status 0.
    EXPECT_EQ(r["code"].Int(), 101);
    EXPECT_EQ(r["name"].string, "ResultPass");
    EXPECT_EQ(r["text"].string, "Pass");
    EXPECT_EQ(r["exitStatus"].Int(), 0);
    EXPECT_GT(r["seconds"].number, 0.0);
    EXPECT_EQ(doc["summary"]["passed"].Int(), 1);
    EXPECT_EQ(doc["summary"]["failed"].Int(), 0);
    EXPECT_EQ(doc["exitStatus"].Int(), 0);
}

// A broken HEX file or an empty image ends update before the port is touched:
// nothing reaches the chip, the exit status is 65, and the message says why.
TEST_F(Jobs, ABrokenOrEmptyImageIsRefusedBeforeAnythingIsSent) {
    using imagetest::Data;
    using imagetest::kEndOfFile;
    std::string records;  // 128 records of 16 bytes: 2 KiB
    for (uint16_t i = 0; i < 128; ++i) records += Data(uint16_t(i * 16), Pattern(16, uint8_t(i)));
    // A 129th record at 0x0800 has its character at index 3, inside the address field, flipped
    // between '0' and '1'. Its checksum then no longer matches its contents.
    std::string corrupt = Data(0x0800, Pattern(16, 200));
    corrupt[3] = corrupt[3] == '0' ? '1' : '0';
    struct Case {
        std::string name;
        std::string content;
        std::string line;  // the message line of the load
        std::string why;
    };
    const std::vector<Case> cases = {
        {"checksum.hex", records + corrupt + records + kEndOfFile, "000 - Load File =>HEX file error   [",
         ": line 129: checksum mismatch; the file is refused as a whole"},
        {"cut.hex", records.substr(0, records.size() - 20), "000 - Load File =>HEX file error   [",
         ": line 128: truncated record"},
        {"no_end.hex", records, "000 - Load File =>HEX file error   [", ": line 129: no end-of-file record"},
        {"type.hex", records + ":00000006FA\r\n" + kEndOfFile, "000 - Load File =>HEX file error   [",
         ": line 129: unknown record type"},
        {"random.hex", std::string(reinterpret_cast<const char*>(Pattern(3000, 30).data()), 3000),
         "000 - Load File =>HEX file error   [", ": line "},
        {"empty.bin", "", "000 - Load File =>Pass   [", "the image is empty"},
        {"empty.hex", "", "000 - Load File =>HEX file error   [", ": line 1: no end-of-file record"},
        {"only_end.hex", kEndOfFile, "000 - Load File =>Pass   [", "the image is empty"},
    };
    sim::VirtualTarget& target = Start();
    for (const Case& c : cases) {
        const std::string path = Write(c.name, c.content);
        const Finished run = RunKelpie({"update", "--part", "RZ-310", "--port", target.PortPath(), "--no-lock", path});
        // Every case ends with 65, whether the file is broken or the image is empty.
        EXPECT_EQ(run.ended.status, 65) << c.name << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << c.name << "\n" << run.out;
        EXPECT_NE(run.out.find(c.why), std::string::npos) << c.name << "\n" << run.out;
        // No "Update Target" line means the job never started, so the port was not used.
        EXPECT_EQ(run.out.find("Update Target"), std::string::npos) << c.name << "\n" << run.out;
    }
    // This is checked once after all eight cases on the one target, so none of them sent anything.
    EXPECT_TRUE(target.Received().empty()) << "not one byte went to the chip";

    // The JSON document says the same.
    const Finished json = RunKelpie({"update", "--part", "RZ-310", "--port", target.PortPath(), "--json",
                                     Write("again.hex", records)});
    EXPECT_EQ(json.ended.status, 65);
    const Json doc = ParsedJson(json.out);
    EXPECT_EQ(doc["exitStatus"].Int(), 65);
    EXPECT_EQ(doc["image"]["files"][0]["result"].string, "HEX file error");
    EXPECT_EQ(doc["runs"].Size(), 0u);
}

// Blank lines, CR LF and trailing blanks are how many tools write HEX files: all of it is programmed.
TEST_F(Jobs, AHexFileWithBlankLinesAndTrailingBlanksIsProgrammedWhole) {
    using imagetest::Data;
    // 4096 bytes written as 128 records of 32 bytes.
    const Bytes code = Pattern(4096, 31);
    std::string text = "\r\n";
    for (size_t at = 0; at < code.size(); at += 32) {
        const std::string line = Data(uint16_t(at), Bytes(code.begin() + long(at), code.begin() + long(at) + 32));
        // Each record loses its last two characters and gets a new ending. At an offset divisible
        // by 64 the ending is tab, newline and a blank line; otherwise it is a trailing blank and
        // CR LF. At 0 this gives "\t\n\n", at 32 " \r\n".
        text += line.substr(0, line.size() - 2) + (at % 64 ? " \r\n" : "\t\n\n");
    }
    // The end record also carries a trailing blank, so that line too must be accepted.
    text += ":00000001FF \n";
    const std::string path = Write("blanks.hex", text);
    sim::VirtualTarget& target = Start();
    const Finished run = RunKelpie({"update", "--part", "RZ-310", "--port", target.PortPath(), "--no-lock", path});
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    ExpectProgrammed(target, code);
}

TEST_F(Jobs, ProgressIsPlainLinesWhenNotATerminalAndABarOnOne) {
    // 0x7800 = 30720 bytes = 30.0 KiB, the whole flash, which is why progress lines end " of 30.0
    // KiB".
    const std::string bin = Write("app.bin", Pattern(0x7800, 13));
    // Paced, so the library reports progress slower than kelpie looks at it.
    sim::TargetConfig config;
    config.paced = true;
    sim::VirtualTarget& target = Start(config);

    const Finished plain = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", bin});
    ASSERT_EQ(plain.ended.status, 0) << plain.err;
    // A line per tenth; how many kelpie sees depends on how often it looks, so only some are required.
    std::istringstream lines(plain.out);
    int deciles = 0;
    bool rateSaid = false;
    for (std::string line; std::getline(lines, line);) {
        // "50%  15.0 of 30.0 KiB, 10.2 KiB/s, 1 s left": the tenth, then bytes, rate and time left.
        const bool decile = line.size() >= 3 && line[0] >= '1' && line[0] <= '9' && line.compare(1, 2, "0%") == 0;
        // Only "10%" to "90%" count: for "100%", characters 1 and 2 are "00", not "0%".
        deciles += decile && line.find(" of 30.0 KiB") != std::string::npos;
        rateSaid = rateSaid || (decile && line.find(" KiB/s, ") != std::string::npos &&
                                line.find(" s left") != std::string::npos);
    }
    // At least three of the nine possible tenths, and at least one of them with rate and time
    // left.
    EXPECT_GE(deciles, 3) << plain.out;
    EXPECT_TRUE(rateSaid) << plain.out;
    EXPECT_EQ(plain.out.find('\033'), std::string::npos);

    // The same update on the same target, with output going to a terminal, so the bar and the
    // cursor movement are drawn.
    KelpieProcess onTerminal({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", bin},
                             RunOptions().OnTerminal());
    // Waits for the result line before waiting for the exit, so that everything drawn is in Out().
    ASSERT_TRUE(onTerminal.WaitForOutput("Update Target =>Pass"));
    EXPECT_EQ(onTerminal.Wait().status, 0);
    const std::string& screen = onTerminal.Out();
    // On a terminal the job's live line begins with the repower prompt, and the bar then replaces
    // it.
    EXPECT_NE(screen.find("001 - Update Target =>Please repower on DUT"), std::string::npos);
    EXPECT_TRUE(HasPartlyFilledBar(screen, "001 - Update Target =>")) << screen;
    EXPECT_NE(screen.find(" of 30.0 KiB"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\033[1A"), std::string::npos);  // the live line is redrawn in place
    // The second run programmed the same image over the first, so the flash must still match it.
    ExpectProgrammed(target, Pattern(0x7800, 13));
}

// -q: the result lines and the summary, nothing else; -v: each step in order.
TEST_F(Jobs, QuietSaysTheResultsAndVerboseEachStep) {
    // 0x2800 = 10240 bytes, five blocks of 2048, which is why the steps stop at "block 5".
    const std::string bin = Write("app.bin", Pattern(0x2800, 14));
    sim::VirtualTarget& target = Start();
    const Finished quiet =
        RunKelpie({"update", "-q", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--repeat", "2", bin});
    ASSERT_EQ(quiet.ended.status, 0) << quiet.err;
    // A line's time: three spaces, then a bracketed number of seconds with three decimals, then
    // the closing characters the regex lists.
    const std::string time = "   \\[\\d+\\.\\d{3}\"\\]\n";
    // regex_match must cover the whole of out, so quiet mode prints nothing but the two result
    // lines and the summary.
    EXPECT_TRUE(std::regex_match(quiet.out, std::regex("001 - Repeat Update =>Pass" + time + "002 - Repeat Update =>Pass" +
                                                       time + "Summary: 2 passed, 0 failed, 0 stopped\n")))
        << quiet.out;

    struct Case {
        std::string part, lang;
        std::vector<std::string> steps;  // in this order
    };
    const std::vector<Case> cases = {
        {"RZ-310", "en", {"handshake: sync, clock and identity", "baud rate: 115200", "erase", "block 1", "block 5",
                          "Update Target =>Pass"}},
        {"RZ-310", "zh", {"握手：同步、时钟与芯片识别", "波特率：115200", "擦除", "区块 1", "区块 5"}},
        {"RZ-510", "en", {"handshake", "RAM loader written and started", "block 1", "verify", "option words: 3",
                          "Update Target =>Pass"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part + " " + c.lang);
        sim::TargetConfig config;
        config.part = c.part;
        // Each case builds its own target for its part, instead of the fixture's target of the
        // default part.
        sim::VirtualTarget t(config);
        ASSERT_TRUE(t.Ok());
        const Finished verbose =
            RunKelpie({"update", "-v", "--lang", c.lang, "-p", c.part, "-P", t.PortPath(), "--no-lock", bin});
        ASSERT_EQ(verbose.ended.status, 0) << verbose.err;
        size_t at = 0;
        for (const std::string& step : c.steps) {
            // Each step is searched for only after the end of the previous one, so the steps must
            // appear in the listed order.
            const size_t found = verbose.out.find(step, at);
            ASSERT_NE(found, std::string::npos) << step << " after " << at << "\n" << verbose.out;
            at = found + step.size();
        }
        if (c.part == "RZ-310" && c.lang == "en") {
            // 10240 / 2048 = 5, so a sixth block would mean a wrong block size.
            EXPECT_EQ(verbose.out.find("block 6"), std::string::npos) << "five blocks of 2048";
        }
    }
    const Finished both = RunKelpie({"update", "-q", "-v", "-p", "RZ-310", "-P", target.PortPath(), bin});
    // The contradiction is refused with exit status 64 before any job runs.
    EXPECT_EQ(both.ended.status, 64);
    EXPECT_NE(both.err.find("-q and -v contradict each other"), std::string::npos) << both.err;
}

// --lang zh: every line kelpie prints is Chinese. What may stay is what is
// not words: numbers, port and part names, units, the boot ROM's name, the
// store's own message.
void ExpectChinese(const std::string& output, const std::vector<std::string>& names) {
    // Each line is stripped of the given names, then of the allowed tokens, and what remains must
    // hold no Latin letter. E.g. "RZ-310：芯片 ID 0xC010" loses "RZ-310", "ID" and "0xC010", leaving
    // only Chinese.
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::string rest = line;
        for (const std::string& name : names)
            for (size_t at; !name.empty() && (at = rest.find(name)) != std::string::npos;) rest.erase(at, name.size());
        // "--[a-z-]+" keeps option names such as --no-lock and --wait, which stay as typed.
        rest = std::regex_replace(rest, std::regex("0x[0-9A-F]+|KiB/s|KiB|MHz|Boot ROM|ID|RAM|COM|Ctrl-C|--[a-z-]+"), "");
        EXPECT_FALSE(std::regex_search(rest, std::regex("[A-Za-z]"))) << line;
    }
}

TEST_F(Jobs, EveryLineInChineseWithLangZh) {
    const std::string bin = Write("app.bin", Pattern(0x2000, 15));
    sim::VirtualTarget& target = Start();
    const Finished run = RunKelpie({"update", "--lang", "zh", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock",
                                    "--repeat", "2", "--no-log", bin});
    ASSERT_EQ(run.ended.status, 0) << run.err;
    EXPECT_NE(run.out.find("RZ-310：芯片 ID 0x"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("DUT当前处于解锁状态，您要上锁吗？ 否（--no-lock）"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("总结：2 次通过，0 次失败，0 次停止"), std::string::npos) << run.out;
    ExpectChinese(run.out, {target.PortPath(), "RZ-310", "DUT"});

    // Nobody answers within --wait; a store that cannot take the records.
    sim::TargetConfig silent;
    // A silent target never answers, so with --wait 1 kelpie gives up after one second.
    silent.silent = true;
    sim::VirtualTarget quiet(silent);
    ASSERT_TRUE(quiet.Ok());
    // 4096 'x' bytes are not a database, so the store refuses the file and its own English message
    // appears inside the Chinese line.
    const std::string db = Write("broken.db", std::string(4096, 'x'));
    const Finished none = RunKelpie({"update", "--lang", "zh", "-p", "RZ-310", "-P", quiet.PortPath(), "--wait", "1",
                                     "--log", db, bin});
    EXPECT_NE(none.out.find("1 秒内没有电路板应答（--wait）"), std::string::npos) << none.out;
    ExpectChinese(none.out, {quiet.PortPath(), "RZ-310", "DUT"});
    // The store's own message stays as the store says it.
    EXPECT_NE(none.err.find("kelpie: 记录：" + db + ": cannot read: file is not a database；记录暂存于 "), std::string::npos)
        << none.err;

    // A path that does not exist, so the port-missing message is checked in Chinese too.
    const Finished gone = RunKelpie({"update", "--lang", "zh", "-p", "RZ-310", "-P", "/dev/kelpie-no-such", bin});
    EXPECT_NE(gone.out.find("/dev/kelpie-no-such：没有这个串口设备"), std::string::npos) << gone.out;
    ExpectChinese(gone.out, {"/dev/kelpie-no-such"});
}

TEST_F(Jobs, DumpPrintsSavesAndReportsTheInformationBlock) {
    sim::VirtualTarget& target = Start();
    // The block the default target serves, to compare the printed, saved and JSON forms against.
    const Bytes block = sim::DefaultInfoBlock();

    const Finished shown = RunKelpie({"dump", "--part", "RZ-310", "--port", target.PortPath()});
    ASSERT_EQ(shown.ended.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("000 - Dump Info =>Pass   ["), std::string::npos) << shown.out;
    char first[80];
    // The first row begins at offset 0000 and shows the first three bytes in uppercase hex. A row
    // at 00F0 must also be printed.
    std::snprintf(first, sizeof first, "0000: %02X %02X %02X", block[0], block[1], block[2]);
    EXPECT_NE(shown.out.find(first), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\n00F0: "), std::string::npos);

    const std::string file = dir_.File("info.bin");
    const Finished saved = RunKelpie({"dump", "--part", "RZ-310", "--port", target.PortPath(), "-o", file, "--json"});
    ASSERT_EQ(saved.ended.status, 0) << saved.err;
    const std::string written = testsupport::ReadFile(file);
    EXPECT_EQ(Bytes(written.begin(), written.end()), block);
    const Json doc = ParsedJson(saved.out);
    EXPECT_EQ(doc["command"].string, "dump");
    // A dump loads no file, so the document has no "image" key.
    EXPECT_FALSE(doc.Has("image"));
    EXPECT_EQ(doc["runs"][0]["data"].string, HexOf(block));
    EXPECT_EQ(doc["runs"][0]["code"].Int(), 101);
    // A dump asks nothing, and programs nothing.
    EXPECT_EQ(saved.err.find("Lock ?"), std::string::npos);
    // The default target's whole 0x7800-byte flash is still 0xFF after three dumps.
    EXPECT_EQ(target.Flash(), Bytes(0x7800, 0xFF));
}

// Every result a target can be made to give, with its text and exit status.
struct ResultCase {
    // The name is only for SCOPED_TRACE. configure changes the target, code is the result code in
    // the JSON, and status is the exit status for that result.
    std::string name;
    std::function<void(sim::TargetConfig&)> configure;
    std::vector<std::string> extra;  // more options for kelpie
    bool dump;
    int code;
    int status;
    std::string text;  // after "=>"; one of kelpie's own where the window shows only a time
};

TEST_F(Jobs, EveryResultHasItsTextAndExitStatus) {
    const std::string bin = Write("app.bin", Pattern(3000, 14));
    // Builds a configure function that makes the target fail the given command byte.
    auto fault = [](uint8_t command) {
        return [command](sim::TargetConfig& c) {
            sim::Fault f;
            f.on = sim::Fault::On::Command;
            f.command = command;
            f.action = sim::FaultAction::Fail;
            c.faults.push_back(f);
        };
    };
    // The command bytes are paired here with their results: 0x03 lock, 0x01 erase, 0x05 reset
    // configuration and 0x02 program. A 1 MHz clock is too slow for the 115200 rate, and cutting
    // the info block to 100 bytes gives the plain "Fail" result.
    const std::vector<ResultCase> cases = {
        {"pass", [](sim::TargetConfig&) {}, {}, false, 101, 0, "Pass"},
        {"customer byte", [](sim::TargetConfig& c) { c.customerId = 4; }, {}, false, 105, 5, "CustomerID error"},
        {"another part", [](sim::TargetConfig& c) { c.deviceId = 0xC029; }, {}, false, 106, 6, "DeviceID error"},
        {"slow clock", [](sim::TargetConfig& c) { c.clockHz = 1000000; }, {}, false, 107, 7, "BaudRate too large"},
        {"lock refused", fault(0x03), {"--lock"}, false, 109, 9, "Write OR error"},
        {"erase refused", fault(0x01), {}, false, 110, 10, "Erase error"},
        {"reset configuration refused", fault(0x05), {}, false, 111, 11, "Register error"},
        {"block refused", fault(0x02), {}, false, 112, 12, "Program error"},
        {"dump pass", [](sim::TargetConfig&) {}, {}, true, 101, 0, "Pass"},
        {"dump of another part", [](sim::TargetConfig& c) { c.deviceId = 0xC029; }, {}, true, 106, 6,
         "DeviceID error"},
        {"short block", [](sim::TargetConfig& c) { c.infoBlock.resize(100); }, {}, true, 113, 13, "Fail"},
        {"old boot ROM", [](sim::TargetConfig& c) { c.bootVersion = 0x0100; }, {}, true, 117, 17, "Boot code too old"},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::TargetConfig config;
        c.configure(config);
        sim::VirtualTarget target(config);
        ASSERT_TRUE(target.Ok());
        std::vector<std::string> args = {c.dump ? "dump" : "update", "--part", "RZ-310", "--port",
                                         target.PortPath(), "--json"};
        // A dump takes no image. --no-lock is added only when a case brings no options of its own,
        // so the lock case runs with --lock.
        if (!c.dump) args.push_back(bin);
        if (!c.dump && c.extra.empty()) args.push_back("--no-lock");
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Finished run = RunKelpie(args);
        EXPECT_TRUE(run.ended.exited);
        EXPECT_EQ(run.ended.status, c.status) << run.err;
        const std::string job = c.dump ? "Dump Info" : "Update Target";
        const std::string line = (c.dump ? "000 - " : "001 - ") + job + " =>" + c.text + "   [";
        EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
        const Json doc = ParsedJson(run.out);
        EXPECT_EQ(doc["runs"][0]["code"].Int(), c.code);
        EXPECT_EQ(doc["runs"][0]["text"].string, c.text);
        EXPECT_EQ(doc["runs"][0]["exitStatus"].Int(), c.status);
        EXPECT_EQ(doc["exitStatus"].Int(), c.status);
    }
}

TEST_F(Jobs, APortThatCannotBeOpened) {
    const std::string bin = Write("app.bin", Pattern(100, 15));
    // A path in the test directory that nothing creates, so opening it fails as missing.
    const std::string missing = dir_.File("ttyUSB9");
    const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", missing, "--json", bin});
    EXPECT_EQ(run.ended.status, 2);
    EXPECT_NE(run.err.find("001 - Update Target =>Opten COM error   ["), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(missing + ": no such serial device"), std::string::npos) << run.err;
    const Json doc = ParsedJson(run.out);
    EXPECT_EQ(doc["runs"][0]["code"].Int(), 102);
    EXPECT_EQ(doc["runs"][0]["name"].string, "ResultComOpenFailed");
    EXPECT_NE(doc["runs"][0]["portError"].string.find("no such serial device"), std::string::npos);

    // A regular file that exists but is not a serial device. Without --json the message goes to
    // out.
    const std::string regular = Write("plain.txt", std::string("not a port"));
    const Finished notSerial = RunKelpie({"dump", "-p", "RZ-310", "-P", regular});
    EXPECT_EQ(notSerial.ended.status, 2);
    EXPECT_NE(notSerial.out.find("not a serial device"), std::string::npos) << notSerial.out;
}

// The port belongs to someone else: kelpie says so, and what to do.
TEST_F(Jobs, APortWithoutPermission) {
    sim::VirtualTarget& target = Start();
    const std::string bin = Write("app.bin", Pattern(100, 16));
    RunOptions options;
    std::optional<OtherUser> nobody;
    // Root could open the port whatever its mode, so the run moves to uid 65534 and the port
    // becomes root's alone. The test is skipped if that user cannot be set up.
    if (geteuid() == 0) {
        nobody.emplace(65534, KELPIE_PATH, dir_.Path().string());
        if (!nobody->Problem().empty()) GTEST_SKIP() << "root may open any device, and " << nobody->Problem();
        options.user = nobody->Id();
        options.program = nobody->Program();
        ASSERT_EQ(chmod(target.PortPath().c_str(), 0600), 0);
    } else {
        // Mode 0 denies even the owner, so a non-root user is refused too.
        ASSERT_EQ(chmod(target.PortPath().c_str(), 0), 0);
    }
    const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", bin}, options);
    EXPECT_EQ(run.ended.status, 2) << run.err;
    EXPECT_NE(run.out.find("Update Target =>Opten COM error   ["), std::string::npos) << run.out;
    // Only its owner may use it: no group to join, a udev rule is the way.
    EXPECT_NE(run.out.find(target.PortPath() + ": permission denied; no group you could join may read and write it"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("udev rule"), std::string::npos);
    EXPECT_EQ(run.out.find("usermod"), std::string::npos);
    // No session was started, so the permission check comes before any handshake.
    EXPECT_EQ(target.SessionCount(), 0u);
}

// A stable name, as /dev/serial/by-id/ gives a USB serial device: a link to the device.
TEST_F(Jobs, APortByItsStableName) {
    const Bytes image = Pattern(3000, 19);
    const std::string bin = Write("app.bin", image);
    sim::VirtualTarget& target = Start();
    // A link named like a /dev/serial/by-id entry, placed in the test directory.
    const std::string byId = dir_.File("usb-Kelpie_Board_0042-if00-port0");
    std::filesystem::create_symlink(target.PortPath(), byId);
    const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", byId, "--no-lock", "--json", bin});
    ASSERT_EQ(run.ended.status, 0) << run.err;
    ExpectProgrammed(target, image);
    // The document keeps the name given on the command line, not the device the link points to.
    EXPECT_EQ(ParsedJson(run.out)["runs"][0]["port"].string, byId);
}

TEST_F(Jobs, AdaptersAreReachedThroughTheLibrary) {
    const Bytes image = Pattern(4096, 17);
    const std::string bin = Write("app.bin", image);
    // VB40 and VB60 are not paths. Each is reached through the library, with the named environment
    // variable pointing it at the virtual target.
    for (const auto& [port, variable] :
         std::vector<std::pair<std::string, std::string>>{{"VB40", "HOPWIRE_PORT"}, {"VB60", "SPANLINK_PORT"}}) {
        SCOPED_TRACE(port);
        sim::VirtualTarget target(sim::TargetConfig{});
        ASSERT_TRUE(target.Ok());
        const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", port, "--no-lock", "--json", bin},
                                  RunOptions().WithEnv(variable + "=" + target.PortPath()));
        ASSERT_EQ(run.ended.status, 0) << run.err;
        ExpectProgrammed(target, image);
        EXPECT_EQ(ParsedJson(run.out)["runs"][0]["port"].string, port);
    }
}

TEST_F(Jobs, OptionsReachTheLibrary) {
    const Bytes image = Pattern(2000, 18);
    const std::string bin = Write("app.bin", image);
    sim::VirtualTarget& target = Start();
    const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock",
                               "--erase-by-file-size", "--external-rstn-cold-reset", bin});
    ASSERT_EQ(run.ended.status, 0) << run.err;
    // Erase by file size: the pages the image needs, not the whole flash.
    const std::optional<sim::Event> erased = target.WaitForEvent(sim::EventKind::Erased, 1s);
    ASSERT_TRUE(erased);
    EXPECT_EQ(erased->value, 2u);  // 2000 bytes in 1024-byte pages
    ASSERT_TRUE(target.ResetByte().has_value());

    sim::VirtualTarget& plain = Start();
    ASSERT_EQ(RunKelpie({"update", "-p", "RZ-310", "-P", plain.PortPath(), "--no-lock", bin}).ended.status, 0);
    const std::optional<sim::Event> all = plain.WaitForEvent(sim::EventKind::Erased, 1s);
    ASSERT_TRUE(all);
    // 0x7800 / 1024 = 30 pages, the whole flash.
    EXPECT_EQ(all->value, 30u);  // the whole flash
    ASSERT_TRUE(plain.ResetByte().has_value());
    // The external reset option changes the reset byte the target receives, compared with a run
    // without it.
    EXPECT_NE(*plain.ResetByte(), *target.ResetByte());
}

// The part programmed through its RAM loader: the option flags from the
// command line become its option words.
TEST_F(Jobs, LoaderPartTakesItsOptions) {
    const Bytes image = Pattern(3000, 20);
    const std::string bin = Write("app.bin", image);
    struct Case {
        std::vector<std::string> options;
        std::vector<uint32_t> words;
    };
    const std::vector<Case> cases = {
        {{}, {0x00FF5AA5, 0x00FF00FF, 0x00FF00FF}},  // the catalogue's defaults: only WDG_SW on
        {{"--option", "nRST_STOP"}, {0x02FD5AA5, 0x00FF00FF, 0x00FF00FF}},
        {{"--no-option", "wdg_sw", "--option", "WR_PROT"}, {0x01FE5AA5, 0x00FF00FF, 0x00FFFF00}},
    };
    for (const Case& c : cases) {
        // Labels a case by its first flag name (options[1]), or as "defaults".
        SCOPED_TRACE(c.options.empty() ? "defaults" : c.options[1]);
        sim::TargetConfig config;
        config.part = "RZ-510";
        sim::VirtualTarget target(config);
        ASSERT_TRUE(target.Ok()) << target.Error();
        std::vector<std::string> args = {"update", "-p", "RZ-510", "-P", target.PortPath(), "--no-lock", bin};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Finished run = RunKelpie(args);
        ASSERT_EQ(run.ended.status, 0) << run.out;
        EXPECT_NE(run.out.find("Finding Devices"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("001 - Update Target =>Pass   ["), std::string::npos);
        // The words the target received must match the expected three exactly and in order.
        EXPECT_EQ(target.OptionWords(), c.words);
        const Bytes flash = target.Flash();
        EXPECT_EQ(Bytes(flash.begin(), flash.begin() + long(image.size())), image);
        // The target reports no protection after the run, even in the WR_PROT case.
        EXPECT_FALSE(target.Protected());
    }
}

TEST_F(Jobs, ResultTextsInChinese) {
    const std::string bin = Write("app.bin", Pattern(100, 19));
    sim::TargetConfig config;
    // A customer id that does not match gives status 5, as in the results table.
    config.customerId = 9;
    sim::VirtualTarget& target = Start(config);
    const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--lang", "zh", bin});
    EXPECT_EQ(run.ended.status, 5);
    // The load line's job name and result are translated too, not only the update line.
    EXPECT_NE(run.out.find("000 - 打开文件 =>成功   ["), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("请将装置重新上电"), std::string::npos);
    EXPECT_NE(run.out.find("001 - 更新芯片 =>CustomerID错误   ["), std::string::npos) << run.out;
}

}  // namespace
}  // namespace clitest
