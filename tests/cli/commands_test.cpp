// Help, mistakes on the command line, parts and hex2bin: no target involved.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "host/image/code_buffer.h"
#include "cli_fixture.h"
#include "image/hex_text.h"

namespace clitest {
namespace {

// The exit status expected whenever a command line is refused; GlobalOptions checks the same value
// as the literal 64.
constexpr int kUsage = 64;
// The exit status when an image file fails to load or fit. It is distinct from kUsage, so a script
// can tell a bad file from a bad command line.
constexpr int kImage = 65;

// Each case runs the program as its own process. Help must exit 0, print its usage line on
// standard output and leave standard error empty.
TEST(Help, EveryCommandExplainsItself) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--help"}, "usage: kelpie <command>"},
        {{"help"}, "usage: kelpie <command>"},
        {{"parts", "--help"}, "usage: kelpie parts"},
        {{"ports", "-h"}, "usage: kelpie ports"},
        {{"dump", "--help"}, "usage: kelpie dump"},
        {{"update", "--help"}, "usage: kelpie update"},
        {{"hex2bin", "--help"}, "usage: kelpie hex2bin"},
        // Help wins over everything else on the line, even what is missing.
        {{"update", "--part", "RZ-999", "--help"}, "usage: kelpie update"},
    };
    for (const auto& [args, usage] : cases) {
        const Finished run = RunKelpie(args);
        EXPECT_TRUE(run.ended.exited) << args[0];
        EXPECT_EQ(run.ended.status, 0) << args[0];
        // Only the usage line is searched for, so the rest of each help text can change without
        // breaking this test.
        EXPECT_NE(run.out.find(usage), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// The program's own version, and the version the loaded library reports.
TEST(Version, BothVersionsOnStandardOutput) {
    for (const char* option : {"--version", "-V"}) {
        const Finished run = RunKelpie({option});
        EXPECT_TRUE(run.ended.exited) << option;
        EXPECT_EQ(run.ended.status, 0) << option;
        // Both lines carry the KELPIE_VERSION set by the build, so the program and the library it
        // loaded must come from the same build.
        EXPECT_EQ(run.out, "kelpie " KELPIE_VERSION "\nlibKelpie_DLL.so " KELPIE_VERSION "\n") << option;
        EXPECT_EQ(run.err, "");
    }
}

// The options every command takes may come before the command: the same
// output either way, and the parts' rates in the language asked for.
TEST(GlobalOptions, MayComeBeforeTheCommand) {
    // The same global options are placed before and after the command; `says` is a piece of text
    // the output must contain.
    struct Case {
        std::vector<std::string> before, after;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{
             {{"--lang", "zh", "parts"}, {"parts", "--lang", "zh"}, "1200 \u81f3 115200"},
             {{"--lang=en", "parts"}, {"parts", "--lang", "en"}, "1200 to 115200"},
             {{"--json", "parts"}, {"parts", "--json"}, "\"parts\""},
             {{"--lang", "zh", "--json", "recipe", "show"}, {"recipe", "show", "--lang", "zh", "--json"}, ""},
         }) {
        const Finished before = RunKelpie(c.before), after = RunKelpie(c.after);
        EXPECT_EQ(before.ended.status, after.ended.status) << c.before[0];
        EXPECT_EQ(before.out, after.out) << c.before[0];
        EXPECT_NE(before.out.find(c.says), std::string::npos) << before.out;
        // before[1] is "zh" only in the first and fourth cases ("--lang=en" and "--json" leave
        // "parts" there), so only the Chinese runs are checked for the absence of the English " to
        // ".
        if (c.before[1] == "zh") EXPECT_EQ(before.out.find(" to "), std::string::npos) << before.out;
    }
    // A global option with no command after it is still a usage error.
    const Finished alone = RunKelpie({"--lang", "zh"});
    EXPECT_EQ(alone.ended.status, 64);
    EXPECT_NE(alone.err.find("a command is missing"), std::string::npos) << alone.err;
}

// An empty subclass that gives these tests the fixture's temporary folder and Write under their
// own name.
class UsageErrors : public CliTest {};

TEST_F(UsageErrors, AreToldApartFromDeviceErrors) {
    // A real file, so each case is refused for its named mistake and not for a missing image.
    const std::string app = Write("app.bin", Pattern(64, 1));
    // Each pair is an argument list and a piece of the reason on standard error. Several pairs
    // test meaning rather than spelling. /dev/./null names /dev/null, so two --port values are one
    // device. -p takes a part, so a device path after it earns a hint about -P. RZ-310 has no
    // option words, so any --option is refused for it. "auto" is refused for --check-rate although
    // completion offers it for --baud.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "a command is missing"},
        {{"flash"}, "unknown command 'flash'"},
        {{"parts", "--verbose"}, "'--verbose' is not an option of parts"},
        {{"update", "--port", "/dev/null", app}, "--part is missing"},
        {{"update", "--part", "RZ-999", "--port", "/dev/null", app}, "no part 'RZ-999'"},
        {{"update", "--part", "RZ-310", app}, "--port is missing"},
        {{"update", "--part", "RZ-310", "--port", "/dev/null"}, "no image file given"},
        {{"update", "--part", "RZ-310", "--port", "/dev/null", app + "@7000"}, "hexadecimal with 0x"},
        {{"update", "--part", "RZ-310", "--port", "/dev/null", app + "@0xZZ"}, "hexadecimal with 0x"},
        {{"update", "--part", "RZ-310", "--port", "/dev/null", "--baud", "fast", app}, "not a baud rate"},
        {{"update", "--part", "RZ-310", "--port", "/dev/null", "-b", "fast", app}, "not a baud rate"},
        {{"update", "-p", "/dev/ttyUSB0", "--port", "/dev/null", app}, "(did you mean -P /dev/ttyUSB0?)"},
        {{"parts", "--lang", "fr"}, "--lang: 'fr' is not en or zh"},
        {{"update", "--part", "RZ-310", "--port", "/dev/null", "--check-rate", "auto", app}, "not a baud rate"},
        {{"update", "--part", "RZ-310", "--port", "/dev/null", "--repeat", "0", app}, "--repeat"},
        {{"update", "--part", "RZ-310", "--port", "/dev/null", "--lang", "fr", app}, "--lang"},
        {{"update", "--part", "RZ-310", "--port", "/dev/null", "--port", "/dev/null", app}, "given twice"},
        {{"update", "--part", "RZ-310", "--port", "/dev/null", "--port", "/dev/./null", app}, "are one device"},
        {{"update", "--part", "RZ-310", "--port", "/dev/null", "--option", "WDG_SW", app}, "RZ-310 has no option"},
        {{"update", "--part", "RZ-510", "--port", "/dev/null", "--option", "BOOT0", app}, "its options are"},
        {{"update", "--part", "RZ-510", "--port", "/dev/null", "--erase-by-file-size", app}, "RAM loader"},
        {{"update", "--part", "RZ-310", "--port", "/dev/null", "--output", "x", app}, "not an option"},
        {{"update", "--part", "RZ-310", "--port", "/dev/null", "--baud"}, "--baud needs a value"},
        {{"dump", "--part", "RZ-310", "--port", "/dev/null", app}, "dump takes no image files"},
        {{"dump", "--part", "RZ-310", "--port", "/dev/null", "--lock"}, "not an option"},
        {{"dump", "--part", "RZ-510", "--port", "/dev/null"}, "no information block"},
        {{"hex2bin", app}, "--output is missing"},
        {{"hex2bin", "--port", "/dev/null", "-o", "x", app}, "not an option"},
        {{"hex2bin", "--json", "-o", "-", app}, "standard output"},
        {{"hex2bin", "-o", "x", app + "@data"}, "@data needs --part"},
        {{"hex2bin", "-o", "x", app + "@own"}, "only an Intel HEX file (.hex) or an ELF file has addresses of its own"},
        {{"log", "-q"}, "'-q' is not an option of log"},
        {{"log", "-v", "--json"}, "'-v' is not an option of log"},
        {{"log", "--foo"}, "unknown option '--foo'"},
    };
    for (const auto& [args, text] : cases) {
        const Finished run = RunKelpie(args);
        // The failure label is "(nothing)" for the empty list, or else the first one or two
        // arguments, such as "update --part".
        const std::string line = args.empty() ? "(nothing)" : args[0] + (args.size() > 1 ? " " + args[1] : "");
        EXPECT_TRUE(run.ended.exited) << line;
        EXPECT_EQ(run.ended.status, kUsage) << line << "\n" << run.err;
        EXPECT_NE(run.err.find(text), std::string::npos) << line << "\n" << run.err;
        // The reason and where to read more, not the whole help.
        const bool known = !args.empty() && args[0] != "flash";
        const std::string more = "try 'kelpie " + (known ? args[0] + " " : std::string()) + "--help'\n";
        // "kelpie: " is 8 characters, so the substring is the first line's reason. Rebuilding the
        // text from the prefix, that reason and the try line requires standard error to be exactly
        // those two lines.
        EXPECT_EQ(run.err, "kelpie: " + run.err.substr(8, run.err.find('\n') - 8) + "\n" + more) << line;
        // A script that asked for JSON gets the error as JSON; anyone else gets nothing on standard output.
        const bool json = std::find(args.begin(), args.end(), "--json") != args.end();
        // rfind with position 0 tests for a prefix. Only the hex2bin and log cases that carry
        // --json expect an {"error": document on standard output.
        EXPECT_EQ(run.out.rfind("{\"error\":", 0) == 0, json) << line << "\n" << run.out;
        if (!json) {
            EXPECT_EQ(run.out, "") << line;
        }
    }
}

// An adapter is the device it reaches: given beside that device's own path,
// the two would be two jobs on one wire.
TEST_F(UsageErrors, AnAdapterOnAGivenPortIsThatPort) {
    const std::string app = Write("app.bin", Pattern(64, 1));
    // The environment puts the adapter's device at /dev/./null. The refusal must see through both
    // the path spelling and the lower-case adapter name, which the message prints as VB40.
    const Finished run = RunKelpie({"update", "--part", "RZ-310", "--port", "/dev/null", "--port", "vb40", app},
                                   RunOptions().WithEnv("HOPWIRE_PORT=/dev/./null"));
    EXPECT_EQ(run.ended.status, kUsage) << run.err;
    EXPECT_NE(run.err.find("--port /dev/null and --port VB40 are one device"), std::string::npos) << run.err;
}

// Found by the argument fuzzer: an empty argument (an unset variable in a
// script) was taken for an image file or a port, and failed later as a file or
// port that cannot be opened, with an empty name in the message.
TEST_F(UsageErrors, EmptyNamesAreRefused) {
    const std::string app = Write("app.bin", Pattern(64, 1));
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"update", "--part", "RZ-310", "--port", "/dev/null", ""}, "an image file name is empty"},
        {{"hex2bin", "-o", "x", app, ""}, "an image file name is empty"},
        {{"update", "--part", "RZ-310", "--port", "/dev/null", "@0x100"}, "'@0x100': no file name before @"},
        {{"update", "--part", "RZ-310", "--port", "", app}, "--port: the port name is empty"},
        {{"dump", "--part", "RZ-310", "--port=", "-o", "x"}, "--port: the port name is empty"},
    };
    for (const auto& [args, text] : cases) {
        const Finished run = RunKelpie(args);
        // Unlike UsageErrors above, only the status and the reason are checked here, not the
        // two-line layout.
        EXPECT_EQ(run.ended.status, kUsage) << text << "\n" << run.err;
        EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
    }
}

TEST(Parts, ListTheCatalogue) {
    const Finished run = RunKelpie({"parts"});
    ASSERT_EQ(run.ended.status, 0);
    // The library version and part count head the listing.
    EXPECT_NE(run.out.find("Kelpie library 1.3.0.1, 7 parts"), std::string::npos) << run.out;
    // The spacing between columns is part of the expected text, so any change to the column widths
    // breaks these finds.
    EXPECT_NE(run.out.find("RZ-310   RZ-300 Series  flash 0x07800  data area at 0x07000  boot ROM"),
              std::string::npos);
    EXPECT_NE(run.out.find("RZ-510   RZ-500 Series  flash 0x08000  data area at 0x07000  RAM loader"),
              std::string::npos);
    // The star stands beside WDG_SW, the only one of RZ-510's five options whose default is true
    // in the JSON test below, while RD_PROT is indented with two spaces.
    EXPECT_NE(run.out.find("* WDG_SW"), std::string::npos);
    EXPECT_NE(run.out.find("  RD_PROT (LOCK)   Lock device"), std::string::npos);
    const Finished zh = RunKelpie({"parts", "--lang", "zh"});
    ASSERT_EQ(zh.ended.status, 0) << zh.err;
    EXPECT_NE(zh.out.find("RZ-510   RZ-500 Series  闪存 0x08000  数据区起始 0x07000  RAM 加载程序"), std::string::npos)
        << zh.out;
}

// Tab in bash: the options of each command, the chosen part's options, and
// only the rates the chosen part can make over the chosen link.
TEST(Completion, OffersWhatTheLineSoFarAllows) {
    // The directory holding the built program goes first on the shell's PATH.
    const std::string bin = std::filesystem::path(KELPIE_PATH).parent_path().string();
    // Each pair is the line typed so far and the expected offers, space-separated. The rates
    // depend on both part and port. RZ-310 on ttyUSB0 offers 1200 to 115200, RZ-510 on ttyS0
    // offers 2400 to 460800, and the VB60 adapter adds 51200 and 102400. Every rate list starts
    // with auto.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"kelpie update --a", "--all-blocks --allow-overlap"},
        {"kelpie update -p RZ-510 --option ", "RD_PROT WDG_SW nRST_STOP nRST_PA10 WR_PROT"},
        {"kelpie update -p RZ-510 --no-option nRST", "nRST_STOP nRST_PA10"},
        {"kelpie update -p RZ-310 -P /dev/ttyUSB0 -b ", "auto 1200 2400 4800 9600 19200 38400 57600 115200"},
        {"kelpie update -p RZ-510 -P /dev/ttyS0 --baud ", "auto 2400 4800 9600 19200 38400 57600 115200 230400 460800"},
        {"kelpie update -P VB60 -p RZ-310 --baud ", "auto 4800 9600 19200 38400 51200 57600 102400 115200"},
        {"kelpie parts --l", "--lang"},
        {"kelpie v", "verify"},
        {"kelpie read --r", "--range"},
        {"kelpie erase -p RZ-510 --option ", "RD_PROT WDG_SW nRST_STOP nRST_PA10 WR_PROT"},
    };
    for (const auto& [line, offered] : cases) {
        // The script plays bash's part: it splits the line into COMP_WORDS, adds an empty word
        // when the line ends in a space so a new word is completed, points COMP_CWORD at the last
        // word, calls _kelpie and prints COMPREPLY on one line.
        const std::string script = "source '" KELPIE_SOURCE_DIR "/packaging/completion/kelpie.bash'\n"
                                   "read -ra COMP_WORDS <<< \"$1\"\n"
                                   "[[ \"$1\" == *' ' ]] && COMP_WORDS+=('')\n"
                                   "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                                   "_kelpie\n"
                                   "echo \"${COMPREPLY[*]}\"\n";
        // With bash -c, the argument after the script becomes $0 ("complete") and the typed line
        // becomes $1.
        const Finished run = RunKelpie({"-c", script, "complete", line},
                                       RunOptions().WithProgram("/bin/bash").WithEnv("PATH=" + bin + ":/usr/bin:/bin"));
        EXPECT_EQ(run.out, offered + "\n") << line << "\n" << run.err;
    }
}

TEST(Parts, AsJson) {
    const Finished run = RunKelpie({"parts", "--json"});
    ASSERT_EQ(run.ended.status, 0);
    const std::optional<Json> doc = ParseJson(run.out);
    ASSERT_TRUE(doc) << run.out;
    EXPECT_EQ((*doc)["library"].string, "1.3.0.1");
    const Json& parts = (*doc)["parts"];
    ASSERT_EQ(parts.Size(), 7u);
    const std::vector<std::string> names = {"RZ-310", "RZ-320", "RZ-325", "RZ-330", "RZ-335", "RZ-410", "RZ-510"};
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(parts[i]["name"].string, names[i]);
        // Each part's index equals its position, the same row number the catalogue uses.
        EXPECT_EQ(parts[i]["index"].Int(), long(i));
    }
    EXPECT_EQ(parts[0]["flashSize"].Int(), 0x7800);
    EXPECT_EQ(parts[0]["dataAddress"].Int(), 0x7000);
    EXPECT_EQ(parts[0]["series"][0].string, "RZ-300 Series");
    // RZ-310 has no option words, so its options array is empty rather than eight NA entries.
    EXPECT_EQ(parts[0]["options"].Size(), 0u);
    const Json& rz510 = parts[6];
    EXPECT_EQ(rz510["updatePath"].Int(), 2);
    EXPECT_EQ(rz510["series"][0].string, "RZ-500 Series");
    // Only RZ-510's five named slots are listed; the three NA slots are left out, so here slot k
    // is also position k.
    ASSERT_EQ(rz510["options"].Size(), 5u);
    const std::vector<std::pair<std::string, bool>> options = {
        {"RD_PROT (LOCK)", false}, {"WDG_SW", true}, {"nRST_STOP", false}, {"nRST_PA10", false}, {"WR_PROT", false}};
    for (size_t k = 0; k < options.size(); ++k) {
        EXPECT_EQ(rz510["options"][k]["slot"].Int(), long(k));
        EXPECT_EQ(rz510["options"][k]["name"].string, options[k].first);
        EXPECT_EQ(rz510["options"][k]["default"].boolean, options[k].second) << options[k].first;
    }
}

// hex2bin goes through the same Load as the window: the binary must be what a
// code buffer holds after the same loads, one file cleared, the rest merged.
class Hex2Bin : public CliTest {};

TEST_F(Hex2Bin, MergesExactlyAsTheWindowLoads) {
    using imagetest::Data;
    using imagetest::kEndOfFile;
    const Bytes app = Pattern(5000, 2);
    // The HEX file holds 16 bytes at 0x0000 and 32 at 0x0100, so its image is 0x120 bytes long.
    // Its mixed-case extension tests that the extension is matched in any case.
    const std::string appHex = Write("app.Hex", Data(0x0000, Bytes(app.begin(), app.begin() + 16)) +
                                                    Data(0x0100, Bytes(app.begin() + 16, app.begin() + 48)) +
                                                    kEndOfFile);
    const std::string appBin = Write("app.bin", app);
    const std::string small = Write("small", Pattern(100, 3));
    const std::string data = Write("data.hex2", Pattern(1024, 4));

    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> files;  // path, "@..." suffix
        // One area per file, in the same order. The flag is true only on the first file of each
        // case.
        std::vector<kelpie::InsertArea> areas;
    };
    // Worked lengths: in "keeps", 100 bytes at 0x10 end at 0x74, inside the 5000-byte app, so the
    // length stays 5000. In "grows", 1024 bytes at 0x7000 stretch the buffer to 0x7400.
    const std::vector<Case> cases = {
        {"one binary", {{appBin, ""}}, {{0, true}}},
        {"HEX read by its extension in any case", {{appHex, ""}}, {{0, true}}},
        {"data area, lead-in of erased bytes", {{data, "@data"}}, {{0x7000, true}}},
        {"merge keeps the longer buffer", {{appBin, ""}, {small, "@0x10"}}, {{0, true}, {0x10, false}}},
        {"merge grows the buffer", {{small, ""}, {data, "@0x7000"}}, {{0, true}, {0x7000, false}}},
        {"three files, later ones win", {{appBin, ""}, {appHex, "@0x0"}, {small, "@0x1300"}},
         {{0, true}, {0, false}, {0x1300, false}}},
    };
    for (const Case& c : cases) {
        // The expected image comes from the library's own CodeBuffer, loaded in this process with
        // the same files and areas the program receives.
        kelpie::CodeBuffer expected;
        std::vector<std::string> args = {"hex2bin", "--part", "RZ-310", "--json", "-o", dir_.File("out.bin")};
        for (size_t i = 0; i < c.files.size(); ++i) {
            // 0x7800 is RZ-310's flash size, the part given to hex2bin; every load must pass here
            // first, or the comparison would mean nothing.
            ASSERT_EQ(expected.Load(c.files[i].first, c.areas[i], 0x7800), kelpie::LoadResult::Pass) << c.name;
            args.push_back(c.files[i].first + c.files[i].second);
        }
        const Finished run = RunKelpie(args);
        ASSERT_EQ(run.ended.status, 0) << c.name << "\n" << run.err;
        const std::string written = testsupport::ReadFile(dir_.File("out.bin"));
        EXPECT_EQ(Bytes(written.begin(), written.end()), Bytes(expected.Bytes().begin(), expected.Bytes().end()))
            << c.name;
        const Json doc = ParsedJson(run.out);
        EXPECT_EQ(doc["image"]["size"].Int(), long(expected.Length())) << c.name;
        char sum[8];
        // The JSON reports the checksum as four upper-case hex digits; sum has room for those four
        // and the terminator.
        std::snprintf(sum, sizeof sum, "%04X", expected.CheckSum());
        EXPECT_EQ(doc["image"]["checksum"].string, sum) << c.name;
        EXPECT_EQ(doc["image"]["state"].string, c.files.size() == 1 ? "OneFile" : "MixedFile") << c.name;
        EXPECT_EQ(doc["image"]["files"].Size(), c.files.size()) << c.name;
        // With --json, standard output carries the document, so the per-file Load File lines go to
        // standard error, one Pass line per file.
        EXPECT_EQ(Count(run.err, "Load File =>Pass   ["), c.files.size()) << c.name << run.err;
    }
}

TEST_F(Hex2Bin, DataAreaFileGivesTheLeadInOfErasedBytes) {
    const Bytes file = Pattern(1024, 5);
    const std::string path = Write("config.bin", file);
    // "-o -" writes the binary to standard output, which is why the load line is looked for on
    // standard error.
    const Finished run = RunKelpie({"hex2bin", "-p", "RZ-310", "-o", "-", path + "@0x7000"});
    ASSERT_EQ(run.ended.status, 0) << run.err;
    // 0x7400 is 0x7000 of lead-in plus the file's 1024 (0x400) bytes.
    ASSERT_EQ(run.out.size(), 0x7400u);
    EXPECT_EQ(run.out.substr(0, 0x7000), std::string(0x7000, '\xFF'));
    EXPECT_EQ(run.out.substr(0x7000), std::string(file.begin(), file.end()));
    EXPECT_NE(run.err.find("000 - Load File =>Pass   ["), std::string::npos) << run.err;
}

TEST_F(Hex2Bin, FilesThatDoNotLoad) {
    // Exactly RZ-310's 0x7800 bytes of flash; the next file is one byte longer.
    const std::string fits = Write("fits.bin", Pattern(0x7800, 6));
    const std::string tooLong = Write("long.bin", Pattern(0x7801, 7));
    const std::string badHex = Write("bad.hex", std::string(":0300000001020CEE\n:0300030004050FE7\n:00000001FF\n"));
    const std::string noEnd = Write("no_end.hex", std::string(":0300000001020CEE\n"));
    struct Case {
        std::vector<std::string> files;
        std::string line, why;
    };
    // The three-digit prefix is the index of the file that failed. fits@0x1 is the second file and
    // ends at 0x7801, so its line starts with 001. At 0xFFFFFFFF, start plus length runs past 32
    // bits and must still be refused as not ending within the flash.
    const std::vector<Case> cases = {
        {{dir_.File("missing.bin")}, "000 - Load File =>Open file error   [", "cannot be opened"},
        {{tooLong}, "000 - Load File =>File is too large !   [", "does not end within"},
        {{fits, fits + "@0x1"}, "001 - Load File =>File is too large !   [", "0x07800 bytes"},
        {{fits + "@0xFFFFFFFF"}, "000 - Load File =>File is too large !   [", "does not end within"},
        {{fits, badHex}, "001 - Load File =>HEX file error   [", badHex + ": line 2: checksum mismatch"},
        {{noEnd}, "000 - Load File =>HEX file error   [", noEnd + ": line 2: no end-of-file record"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"hex2bin", "--part", "RZ-310", "-o", dir_.File("out.bin")};
        args.insert(args.end(), c.files.begin(), c.files.end());
        const Finished run = RunKelpie(args);
        // Without --json and with a file as output, the load lines and reasons appear on standard
        // output.
        EXPECT_EQ(run.ended.status, kImage) << c.line;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.why), std::string::npos) << run.out;
    }
    // A file ending exactly at the end of the flash is fine.
    EXPECT_EQ(RunKelpie({"hex2bin", "--part", "RZ-310", "-o", dir_.File("out.bin"), fits}).ended.status, 0);
}

// A HEX file's own addresses: said when the file goes elsewhere, kept with
// @own (and then held to the flash), and records that give the same address
// twice refused unless allowed.
TEST_F(Hex2Bin, HexFilesAtTheirOwnAddresses) {
    using imagetest::Data;
    using imagetest::kEndOfFile;
    // 16 bytes at 0x7000: 16 bytes long when placed at 0, and 0x7010 at its own address.
    const std::string at7000 = Write("at7000.hex", Data(0x7000, Pattern(16, 1)) + kEndOfFile);
    // RZ-310's flash ends at 0x7800: this record runs 8 bytes past it.
    const std::string pastFlash = Write("past.hex", Data(0x77F8, Pattern(16, 2)) + kEndOfFile);
    const std::string overlap = Write("overlap.hex", Data(0x0000, Pattern(16, 3)) + Data(0x0020, Pattern(4, 4)) +
                                                         Data(0x0008, {0xAB}) + kEndOfFile);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string said;     // a line that must be there
        std::string notSaid;  // and one that must not
        size_t size;          // of the binary, when written
    };
    // A size of 0 skips the size check and an empty notSaid skips the absence check, as in the
    // refused cases.
    const std::vector<Case> cases = {
        {"placed at 0 with a word", {at7000}, 0,
         at7000 + ": its records start at 0x7000 but it goes to 0x0000 in the code buffer (" + at7000 +
             "@own keeps the file's addresses)",
         "", 16},
        {"at its own address", {at7000 + "@own"}, 0, "Load File =>Pass", "its records start", 0x7010},
        {"at the place it names", {at7000 + "@0x7000"}, 0, "Load File =>Pass", "its records start", 0x7010},
        {"past the flash at its own address", {pastFlash + "@own"}, kImage, "does not end within the part's flash",
         "", 0},
        {"overlapping records refused", {overlap}, kImage,
         overlap + ": lines 1 and 3 both give 0x0008-0x0008; the later line would win (--allow-overlap lets it)",
         "Load File", 0},
        {"overlapping records allowed", {"--allow-overlap", overlap}, 0,
         overlap + ": lines 1 and 3 both give 0x0008-0x0008; the later line wins", "", 0x24},
    };
    for (const Case& c : cases) {
        // Adds the case name to every failure reported inside this iteration.
        SCOPED_TRACE(c.what);
        const std::string out = dir_.File("out.bin");
        // Removes the previous case's output, so a refused case cannot pass on a stale file. It
        // also leaves out.bin from the last case, the allowed overlap, for the check after the
        // loop.
        std::remove(out.c_str());
        std::vector<std::string> args = {"hex2bin", "--part", "RZ-310", "-o", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Finished run = RunKelpie(args);
        EXPECT_EQ(run.ended.status, c.status) << run.out << run.err;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        if (!c.notSaid.empty()) {
            EXPECT_EQ(run.out.find(c.notSaid), std::string::npos) << run.out;
        }
        if (c.size) {
            EXPECT_EQ(testsupport::ReadFile(out).size(), c.size);
        }
    }
    // The later line won where it was allowed to.
    EXPECT_EQ(uint8_t(testsupport::ReadFile(dir_.File("out.bin"))[8]), 0xAB);
}

TEST_F(Hex2Bin, MessagesInChinese) {
    const std::string path = Write("a.bin", Pattern(16, 8));
    // The Chinese form of the Load File Pass line, with the same index prefix and bracket as in
    // English.
    const Finished zh = RunKelpie({"hex2bin", "--lang", "zh", "-o", dir_.File("o.bin"), path});
    EXPECT_NE(zh.out.find("000 - 打开文件 =>成功   ["), std::string::npos) << zh.out;
    // The locale chooses when --lang does not.
    const Finished locale = RunKelpie({"hex2bin", "-o", dir_.File("o.bin"), path}, RunOptions().WithEnv("LC_ALL=zh_CN.UTF-8"));
    // Without --lang, LC_ALL set to a Chinese locale gives the same Chinese line.
    EXPECT_NE(locale.out.find("000 - 打开文件 =>成功   ["), std::string::npos) << locale.out;
    // Why a file is refused, too.
    const std::string bad = Write("bad.hex", std::string(":0300000001020CEE\n:0300030004050FE7\n:00000001FF\n"));
    for (const auto& [file, why] : std::vector<std::pair<std::string, std::string>>{
             {dir_.File("missing.bin"), dir_.File("missing.bin") + "：无法打开或读取"},
             {bad, bad + "：第 2 行：校验和错误；整个文件不予采用"},
             {Write("long.bin", Pattern(0x7801, 9)), "映像超出芯片闪存的末尾（0x07800 字节）"}}) {
        // -p RZ-310 sets the 0x07800-byte flash the too-long file is measured against.
        const Finished refused = RunKelpie({"hex2bin", "--lang", "zh", "-p", "RZ-310", "-o", dir_.File("o.bin"), file});
        EXPECT_EQ(refused.ended.status, kImage);
        EXPECT_NE(refused.out.find(why), std::string::npos) << refused.out;
    }
}

}  // namespace
}  // namespace clitest
