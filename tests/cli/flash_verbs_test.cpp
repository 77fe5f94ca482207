// The bench engineer's verbs end to end: an ELF file from the Arm toolchain
// programmed and verified, the flash read back and erased, through the built
// kelpie against virtual targets; boot-ROM parts answer what they cannot do
// with their own exit status.
#include <algorithm>

#include "cli_fixture.h"
#include "kelpie_api.h"
#include "records/sqlite_store.h"
#include "support/arm_elf.h"

namespace clitest {
namespace {

// RZ-510's flash size as the simulated target holds it, 0x8000 = 32768 bytes; whole-flash reads,
// erases and size checks below compare against it.
constexpr uint32_t kRz510Flash = 0x8000;

class FlashVerbs : public CliTest {
protected:
    // The records kept in a log file, oldest first.
    static std::vector<records::Record> Kept(const std::string& db) {
        records::Outcome opened;
        // A failed open is reported through opened and recorded as a test failure; if no store
        // comes back, Query is skipped and the list stays empty.
        auto store = records::OpenSqliteStore(db, &opened);
        EXPECT_TRUE(opened.ok()) << opened.message;
        std::vector<records::Record> kept;
        if (store) EXPECT_TRUE(store->Query({}, kept).ok());
        // Ordering by startedMs lets tests index kept[1] as the later run whatever order the store
        // returns.
        std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.startedMs < b.startedMs; });
        return kept;
    }
    std::string BuildElf(const std::string& name, const std::string& sections) {
#ifdef KELPIE_ARM_GCC
        std::string log;
        // The script declares three PT_LOAD headers, one, two and three, for sections to name, and
        // discards every other input section, so only the sections a test passes become segments.
        const std::string script = "PHDRS {\n  one PT_LOAD;\n  two PT_LOAD;\n  three PT_LOAD;\n}\nSECTIONS {\n" +
                                   sections + "  /DISCARD/ : { *(*) }\n}\n";
        // The path comes back empty when the build fails, with the toolchain's output in log.
        const std::string path =
            testsupport::BuildArmElf(KELPIE_ARM_GCC, dir_, name, script, testsupport::kElfArrays, log);
        EXPECT_FALSE(path.empty()) << log;
        return path;
#else
        (void)name;
        (void)sections;
        // Without the toolchain an empty path is returned; tests using BuildElf skip before
        // reaching this.
        return {};
#endif
    }
};

// The closing note's commands: an ELF from the toolchain, programmed, then
// verified on the board and on a copy of its flash with one byte changed.
TEST_F(FlashVerbs, AnElfFileIsProgrammedAndVerified) {
#ifndef KELPIE_ARM_GCC
    GTEST_SKIP() << "arm-none-eabi-gcc not installed";
#endif
    // .data is linked at RAM 0x20000000 but loaded AT 0x08000900, so the programmed image must
    // follow load addresses and put its bytes at flash offset 0x900.
    const std::string elf = BuildElf("app.elf",
                                     "  .a 0x08000000 : { KEEP(*(.a)) } :one\n"
                                     "  .b 0x08000800 : { KEEP(*(.b)) } :two\n"
                                     "  .data 0x20000000 : AT(0x08000900) { KEEP(*(.data)) } :three\n");
    ASSERT_FALSE(elf.empty());
    // The expected image is 0x904 bytes of erased 0xFF with 16 bytes at 0, 8 at 0x800 and 4 at
    // 0x900; these values must match what the three sections hold.
    Bytes segments(0x904, 0xFF);
    for (int i = 0; i < 16; ++i) segments[i] = uint8_t(0xA0 + i);
    for (int i = 0; i < 8; ++i) segments[0x800 + i] = uint8_t(0xB0 + i);
    for (int i = 0; i < 4; ++i) segments[0x900 + i] = uint8_t(0xD0 + i);

    sim::TargetConfig config;
    config.part = "RZ-510";
    sim::VirtualTarget& board = Start(config);
    const std::string db = dir_.File("log.db");
    const Finished update = RunKelpie({"update", "-p", "RZ-510", "-P", board.PortPath(), "--no-lock", "--log", db, elf});
    ASSERT_EQ(update.ended.status, 0) << update.err;
    const Bytes flash = board.Flash();
    ASSERT_EQ(flash.size(), kRz510Flash);
    EXPECT_TRUE(std::equal(segments.begin(), segments.end(), flash.begin())) << "the segments at their addresses";
    // Everything past the last segment, from 0x904 to 0x8000, must be left erased.
    EXPECT_TRUE(std::all_of(flash.begin() + 0x904, flash.end(), [](uint8_t b) { return b == 0xFF; }));

    const Finished verify =
        RunKelpie({"verify", "-p", "RZ-510", "-P", board.PortPath(), "--log", db, "--json", elf});
    EXPECT_EQ(verify.ended.status, 0) << verify.err;
    EXPECT_EQ(ParsedJson(verify.out)["command"].string, "verify");
    EXPECT_EQ(board.Flash(), flash) << "verify changes nothing";
    // The update and the verify share one log database, so it holds two records, the verify
    // second.
    const std::vector<records::Record> kept = Kept(db);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].command, "verify");
    EXPECT_EQ(kept[1].resultCode, ResultPass);

    // A board whose saved flash has one byte changed, in the gap between the segments.
    Bytes changed = flash;
    // Offset 0x0456 lies in the gap between .a, which ends at 0x10, and .b at 0x800; the failure
    // is reported as the range 0x0400-0x07FF that contains it.
    changed[0x0456] = 0x00;
    config.flashStart = changed;
    sim::VirtualTarget& other = Start(config);
    const Finished differs = RunKelpie({"verify", "-p", "RZ-510", "-P", other.PortPath(), "--no-log", "--json", elf});
    // A mismatch gives exit status 20, with the range both on standard error and in the document's
    // differsAt.
    EXPECT_EQ(differs.ended.status, 20) << differs.err;
    EXPECT_NE(differs.err.find("differs at range 0x0400-0x07FF"), std::string::npos) << differs.err;
    EXPECT_EQ(ParsedJson(differs.out)["runs"][0]["differsAt"].string, "0x0400-0x07FF");
}

// A recipe takes an ELF file as update does: placed by its own segments.
TEST_F(FlashVerbs, ARecipeRunsAnElfFile) {
#ifndef KELPIE_ARM_GCC
    GTEST_SKIP() << "arm-none-eabi-gcc not installed";
#endif
    // A single section at offset 0x40 shows whether the recipe keeps the ELF's placement rather
    // than starting at address 0.
    const std::string elf = BuildElf("app.elf", "  .a 0x08000040 : { KEEP(*(.a)) } :one\n");
    ASSERT_FALSE(elf.empty());
    const std::string recipe = dir_.File("door.json");
    const Finished make = RunKelpie({"recipe", "make", "--name", "Door", "--version", "1", "-o", recipe, "-p", "RZ-510",
                                     "--no-lock", elf});
    ASSERT_EQ(make.ended.status, 0) << make.err;
    EXPECT_NE(testsupport::ReadFile(recipe).find("\"own\""), std::string::npos) << testsupport::ReadFile(recipe);

    sim::TargetConfig config;
    config.part = "RZ-510";
    sim::VirtualTarget& board = Start(config);
    const Finished run = RunKelpie({"update", "--recipe", recipe, "-P", board.PortPath(), "--no-log"});
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    const Bytes flash = board.Flash();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(flash[0x40 + i], 0xA0 + i) << i;
    // The byte just before the segment stays erased, so the data was not shifted down to address
    // 0.
    EXPECT_EQ(flash[0x3F], 0xFF);
}

TEST_F(FlashVerbs, ElfFilesThatDoNotFitAreRefusedWithTheReason) {
#ifndef KELPIE_ARM_GCC
    GTEST_SKIP() << "arm-none-eabi-gcc not installed";
#endif
    struct Case {
        const char* what;
        std::string sections;
        std::string reason;
    } const cases[] = {
        {"a segment past the flash",
         "  .a 0x08000000 : { KEEP(*(.a)) } :one\n  .c 0x08007FF8 : { KEEP(*(.c)) } :two\n",
         "segment 1 at 0x08007FF8: outside the flash"},
        {"two segments over the same bytes",
         "  .a 0x08000000 : { KEEP(*(.a)) } :one\n  .b 0x08000004 : { KEEP(*(.b)) } :two\n",
         "segment 1 at 0x08000004: overlaps segment 0"},
    };
    // The counter gives each case's ELF its own file name.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string elf = BuildElf("bad" + std::to_string(n++) + ".elf", c.sections);
        ASSERT_FALSE(elf.empty());
        // hex2bin must refuse both layouts with status 65. .c starts 8 bytes before the flash's
        // end at 0x08000000 + 0x8000, and .b at 0x08000004 falls inside .a's 16 bytes.
        const Finished run = RunKelpie({"hex2bin", "-p", "RZ-510", "-o", dir_.File("out.bin"), elf});
        EXPECT_EQ(run.ended.status, 65) << run.err;
        // The reason may go to either stream, so both are searched.
        EXPECT_NE((run.out + run.err).find(c.reason), std::string::npos) << run.out << run.err;
    }
}

TEST_F(FlashVerbs, ReadGivesTheSavedFlashAndIsRefusedOnAProtectedChip) {
    sim::TargetConfig config;
    config.part = "RZ-510";
    config.flashStart = Pattern(kRz510Flash, 7);
    sim::VirtualTarget& board = Start(config);
    struct Case {
        std::vector<std::string> range;
        uint32_t from, count;
    } const cases[] = {{{}, 0, kRz510Flash}, {{"--range", "0x1000:0x1234"}, 0x1000, 0x234}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.empty() ? "all of it" : c.range[1]);
        // Naming each output file by its byte count keeps the two cases' files apart.
        const std::string out = dir_.File("flash-" + std::to_string(c.count) + ".bin");
        std::vector<std::string> args = {"read", "-p", "RZ-510", "-P", board.PortPath(), "--no-log", "--json", "-o", out};
        args.insert(args.end(), c.range.begin(), c.range.end());
        const Finished run = RunKelpie(args);
        ASSERT_EQ(run.ended.status, 0) << run.err;
        const Json doc = ParsedJson(run.out);
        EXPECT_EQ(doc["runs"][0]["bytes"].Int(), c.count) << "the document says how much, the file holds it";
        // Unlike dump, read gives only the byte count in the document, and the bytes themselves go
        // to the file.
        EXPECT_FALSE(doc["runs"][0].Has("data"));
        const std::string text = testsupport::ReadFile(out);
        const Bytes flash = board.Flash();
        const Bytes expected(flash.begin() + c.from, flash.begin() + c.from + c.count);
        EXPECT_EQ(Bytes(text.begin(), text.end()), expected);
    }

    // The same config, pattern included, now starts protected, so the read must fail with status
    // 23 and must not create the output file.
    config.protectedAtStart = true;
    sim::VirtualTarget& locked = Start(config);
    const std::string out = dir_.File("locked.bin");
    const Finished run = RunKelpie({"read", "-p", "RZ-510", "-P", locked.PortPath(), "--no-log", "-o", out});
    EXPECT_EQ(run.ended.status, 23) << run.err;
    EXPECT_NE((run.out + run.err).find("read protection is set"), std::string::npos) << run.out << run.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << "nothing written";
}

TEST_F(FlashVerbs, EraseLeavesTheFlashBlankAndTheRecordSaysErase) {
    sim::TargetConfig config;
    config.part = "RZ-510";
    config.flashStart = Pattern(kRz510Flash, 9);
    sim::VirtualTarget& board = Start(config);
    const std::string db = dir_.File("log.db");
    // --events and --log together check that erase both reports its events and completes its log
    // record.
    const Finished run = RunKelpie({"erase", "-p", "RZ-510", "-P", board.PortPath(), "--no-lock", "--log", db, "--events"});
    ASSERT_EQ(run.ended.status, 0) << run.err;
    EXPECT_EQ(board.Flash(), Bytes(kRz510Flash, 0xFF));
    EXPECT_NE(run.out.find("\"event\":\"result\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"event\":\"summary\""), std::string::npos) << run.out;
    const std::vector<records::Record> kept = Kept(db);
    ASSERT_EQ(kept.size(), 1u) << "the begun record is completed, not kept beside it";
    EXPECT_EQ(kept[0].command, "erase");
    EXPECT_EQ(kept[0].resultCode, ResultPass);
}

// What a boot-ROM part cannot do, it says, with a status of its own and
// without touching the board; its whole erase it does.
TEST_F(FlashVerbs, ABootRomPartAnswersWhatItCannotDo) {
    sim::TargetConfig config;
    config.part = "RZ-310";
    // RZ-310's flash is 0x7800 bytes here, filled with a pattern so that a whole erase is visible.
    config.flashStart = Pattern(0x7800, 3);
    sim::VirtualTarget& board = Start(config);
    const std::string image = Write("app.bin", Pattern(0x400, 3));
    const std::string port = board.PortPath();
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } const cases[] = {
        {{"verify", "-p", "RZ-310", "-P", port, "--no-log", image}, "has no read-back: verify is not offered"},
        {{"read", "-p", "RZ-310", "-P", port, "--no-log", "-o", dir_.File("x.bin")}, "has no read-back: read is not offered"},
        {{"erase", "-p", "RZ-310", "-P", port, "--no-log", "--no-lock", "--range", "0x800:0x1000"},
         "erases whole pages from address 0 only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Finished run = RunKelpie(c.args);
        // Each refusal shares status 22 and names what this part lacks: read-back for verify and
        // read, and an erase of a range not starting at address 0.
        EXPECT_EQ(run.ended.status, 22) << run.err;
        EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
    }
    // The board's empty receive log shows all three refusals came before any byte was sent.
    EXPECT_TRUE(board.Received().empty()) << "refused before a byte is sent";

    // In Chinese, and as the events a sequencer follows.
    const Finished zh = RunKelpie({"verify", "-p", "RZ-310", "-P", port, "--no-log", "--lang", "zh", image});
    EXPECT_EQ(zh.ended.status, 22);
    // The refusal is also checked in the run's language and, for read, as a ResultNotOffered
    // result event.
    EXPECT_NE((zh.out + zh.err).find("Boot ROM 无法读回：不提供 verify"), std::string::npos) << zh.out << zh.err;
    const Finished events = RunKelpie({"read", "-p", "RZ-310", "-P", port, "--no-log", "--events", "-o", dir_.File("y.bin")});
    EXPECT_EQ(events.ended.status, 22);
    EXPECT_NE(events.out.find("\"name\":\"ResultNotOffered\""), std::string::npos) << events.out;

    // Without --range, the whole-chip erase is accepted and must leave all 0x7800 bytes at 0xFF.
    const Finished erase = RunKelpie({"erase", "-p", "RZ-310", "-P", port, "--no-log", "--no-lock"});
    ASSERT_EQ(erase.ended.status, 0) << erase.err;
    ASSERT_TRUE(SawPasses(board, 1));
    EXPECT_EQ(board.Flash(), Bytes(0x7800, 0xFF));
}

}  // namespace
}  // namespace clitest
