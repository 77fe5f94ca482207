// kelpie update leaves out blocks that are all 0xFF where it erased, and says
// so; --all-blocks sends every one. The flash read back holds the whole image.
#include "cli_fixture.h"
#include "records/sqlite_store.h"

namespace clitest {
namespace {

// Programs simulated boards whose flash starts as 0x00 and checks the blocks sent. By default,
// blocks that would be all 0xFF after the erase are left out, and --all-blocks sends them. Either
// way the flash reads back as the whole image, gaps included. The counts are checked in the JSON
// run, in the "left out" note on stderr (shown only when something was skipped) and in the record
// in the SQLite store named by --log. On RZ-335 the 4096 code bytes take 2 blocks and the 2048
// data bytes at 0x20000 take one: 3 sent of 65. The RZ-510 runs on two ports each expect 3 sent
// and 61 skipped.
class SparseUpdate : public CliTest {};

// 4 KiB of code at 0 and 2 KiB in the data area of an RZ-335: 65 blocks, 62 blank.
TEST_F(SparseUpdate, CodeAndDataCostTheirOwnBlocksOnly) {
    const Bytes code = Pattern(4096, 41);
    const Bytes data = Pattern(2048, 42);
    const std::string codeFile = Write("code.bin", code);
    const std::string dataFile = Write("data.bin", data);
    Bytes image(0x20800, 0xFF);
    std::copy(code.begin(), code.end(), image.begin());
    std::copy(data.begin(), data.end(), image.begin() + 0x20000);
    struct Case {
        std::vector<std::string> extra;
        int64_t sent;
        int64_t skipped;
    };
    for (const Case& c : {Case{{}, 3, 62}, Case{{"--all-blocks"}, 65, 0}}) {
        SCOPED_TRACE(c.extra.empty() ? "default" : c.extra[0]);
        sim::TargetConfig config;
        config.part = "RZ-335";
        config.flashFill = 0x00;  // what is not erased and written shows
        sim::VirtualTarget& target = Start(config);
        const std::string db = dir_.File("records-" + std::to_string(c.sent) + ".db");
        std::vector<std::string> args = {"update", "-p", "RZ-335", "-P", target.PortPath(), "--no-lock", "--log", db,
                                         "--json", codeFile, dataFile + "@data"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Finished run = RunKelpie(args);
        ASSERT_EQ(run.ended.status, 0) << run.err;
        const Bytes flash = target.Flash();
        ASSERT_GE(flash.size(), image.size());
        EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin())) << "the gaps read 0xFF too";
        const Json doc = ParsedJson(run.out);
        EXPECT_EQ(doc["runs"][0]["blocksSent"].Int(), c.sent);
        EXPECT_EQ(doc["runs"][0]["blocksSkipped"].Int(), c.skipped);
        EXPECT_EQ(run.err.find("left out") != std::string::npos, c.skipped != 0) << run.err;
        // The production record keeps them too.
        records::Outcome opened;
        auto store = records::OpenSqliteStore(db, &opened);
        ASSERT_TRUE(opened.ok()) << opened.message;
        std::vector<records::Record> kept;
        ASSERT_TRUE(store->Query({}, kept).ok());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].blocksSent, uint32_t(c.sent));
        EXPECT_EQ(kept[0].blocksSkipped, uint32_t(c.skipped));
    }
}

TEST_F(SparseUpdate, ALoaderPartAndSeveralPortsSayTheirCounts) {
    Bytes image(0x4000, 0xFF);
    const Bytes head = Pattern(600, 43);
    std::copy(head.begin(), head.end(), image.begin());
    const std::string bin = Write("app.bin", image);
    sim::TargetConfig config;
    config.part = "RZ-510";
    sim::VirtualTarget& a = Start(config);
    sim::VirtualTarget& b = Start(config);
    const Finished run = RunKelpie(
        {"update", "-p", "RZ-510", "-P", a.PortPath(), "-P", b.PortPath(), "--no-lock", "--no-log", "--json", bin});
    ASSERT_EQ(run.ended.status, 0) << run.err;
    for (sim::VirtualTarget* t : {&a, &b}) {
        const Bytes flash = t->Flash();
        EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
    }
    const Json doc = ParsedJson(run.out);
    ASSERT_EQ(doc["runs"].Size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(doc["runs"][k]["blocksSent"].Int(), 3);
        EXPECT_EQ(doc["runs"][k]["blocksSkipped"].Int(), 61);
    }
}

}  // namespace
}  // namespace clitest
