// Program blocks in both forms: sums, replies, faults and what lands in flash.
#include "target_session.h"

namespace {

using namespace simtest;
using sim::EventKind;

// One row of the block table. bootVersion picks the form, and 0x0103 and above use the new one. A
// nonzero sumAdjust makes the block's sum wrong, and reply is the byte the target must answer.
struct BlockCase {
    const char* name;
    uint16_t bootVersion;
    uint32_t address;
    size_t size;
    int sumAdjust;
    uint8_t reply;
};

class Block : public ::testing::TestWithParam<BlockCase> {};

TEST_P(Block, SumDecidesTheReply) {
    const BlockCase& c = GetParam();
    sim::TargetConfig config = Config("RZ-335");
    config.bootVersion = c.bootVersion;
    TargetSession s(config, 115200);
    s.Connect();
    // The pattern is seeded with the block index, address >> 11 (that is, address / 2048), so
    // blocks at different addresses carry different bytes; for example, 0x1000 gives seed 2.
    const std::vector<uint8_t> data = Pattern(c.size, uint8_t(c.address >> 11));
    const bool newForm = c.bootVersion >= 0x0103;
    EXPECT_EQ(s.Command(newForm ? NewFormBlock(c.address, data, c.sumAdjust)
                                : OldFormBlock(c.address, data, c.sumAdjust)),
              c.reply);

    const std::vector<uint8_t> flash = s.target.Flash();
    // Flash starts all 0xFF. Only an accepted block (reply 0x00) may change it, and then only its
    // own bytes at its own address.
    std::vector<uint8_t> expected(flash.size(), 0xFF);
    if (c.reply == 0x00) std::copy(data.begin(), data.end(), expected.begin() + c.address);
    EXPECT_EQ(flash, expected);

    const auto block = s.target.WaitForEvent(EventKind::Block, kWait);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->address, c.address);
    EXPECT_EQ(block->blockIndex, c.address / 2048);
    // The old form always logs 2048 bytes because a short chunk is padded to a full block. The new
    // form logs the chunk's own length, such as 904 or 1.
    EXPECT_EQ(block->length, newForm ? c.size : 2048u);
    // ok follows the sum alone. NewPastTheFlash has a good sum, so it is logged as ok even though
    // its reply is 0x01.
    EXPECT_EQ(block->ok, c.sumAdjust == 0);
    EXPECT_EQ(block->value, c.reply);
}

// Bad sums answer 0x02 and blocks past the flash answer 0x01, in both forms. 0x20000 (block 64) is
// still accepted, while 0x20800 (block 65) is refused.
INSTANTIATE_TEST_SUITE_P(
    Forms, Block,
    ::testing::Values(BlockCase{"OldFull", 0x0102, 0, 2048, 0, 0x00},
                      BlockCase{"OldShortIsPadded", 0x0102, 0x1000, 904, 0, 0x00},
                      BlockCase{"OldBadSum", 0x0102, 0x800, 2048, 1, 0x02},
                      BlockCase{"OldLast", 0x0100, 0x20000, 2048, 0, 0x00},
                      BlockCase{"NewFull", 0x0103, 0, 2048, 0, 0x00},
                      BlockCase{"NewShortIsShort", 0x0103, 0x1000, 904, 0, 0x00},
                      BlockCase{"NewOneByte", 0x0104, 0x20000, 1, 0, 0x00},
                      BlockCase{"NewBadSum", 0x0104, 0x800, 904, -1, 0x02},
                      BlockCase{"NewPastTheFlash", 0x0104, 0x20800, 16, 0, 0x01},
                      BlockCase{"OldPastTheFlash", 0x0102, 0x20800, 16, 0, 0x01}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Program, OldFormSumsThePadding) {
    // A sum over the chunk alone is wrong in the old form.
    sim::TargetConfig config = Config();
    config.bootVersion = 0x0102;
    TargetSession s(config);
    s.Connect();
    const std::vector<uint8_t> data = Pattern(100);
    std::vector<uint8_t> block = OldFormBlock(0, data);
    // Byte 6 of the block holds its sum. Overwriting it with the sum of the 100 data bytes alone
    // makes the target reject the block with 0x02.
    block[6] = Sum(data);
    EXPECT_EQ(s.Command(block), 0x02);
}

TEST(Program, NewFormSumsTheDataOnly) {
    sim::TargetConfig config = Config();
    config.bootVersion = 0x0103;
    TargetSession s(config);
    s.Connect();
    const std::vector<uint8_t> data = Pattern(100);
    std::vector<uint8_t> block = NewFormBlock(0, data);
    block[6] = uint8_t(Sum(data) + 100);  // as if the length prefix were summed
    EXPECT_EQ(s.Command(block), 0x02);
}

// Programming combines like a bitwise AND. 0x0F then 0xF0 leaves 0x0F & 0xF0 = 0x00, and 0xFF then
// 0x3C leaves 0x3C, while both writes still reply 0x00.
TEST(Program, ProgrammingCanOnlyClearBits) {
    TargetSession s(Config());
    s.Connect();
    EXPECT_EQ(s.Command(NewFormBlock(0, {0x0F, 0xFF})), 0x00);
    EXPECT_EQ(s.Command(NewFormBlock(0, {0xF0, 0x3C})), 0x00);
    EXPECT_EQ(s.target.Flash()[0], 0x00);
    EXPECT_EQ(s.target.Flash()[1], 0x3C);
}

TEST(Program, OversizedLengthIsRefusedAtOnce) {
    TargetSession s(Config());
    s.Connect();
    s.host.Send({0x5A, 0x02, 0, 0, 0, 0, 0, 0x69, 0x01, 0x08, 0, 0});  // 2049 bytes announced
    // The oversized length is answered with 0x01 right after the header, without waiting for 2049
    // data bytes. The next command then gets a normal 0x00, which shows the parser did not stay in
    // block mode.
    EXPECT_EQ(s.host.Receive(1, kWaitMs), std::vector<uint8_t>{0x01});
    EXPECT_EQ(s.Command(Frame(0x03)), 0x00);  // back to commands
}

// The 5000-byte image splits into blocks 0 and 1 of 2048 bytes and block 2 of 904 bytes. Block 1
// is answered 0x02 on its first two tries and accepted on the third. The log therefore holds
// indices 0, 1, 1, 1, 2, and flash ends up holding the whole image.
TEST(Program, ResendFaultMakesTheSameBlockComeAgain) {
    sim::TargetConfig config = Config();
    config.faults.push_back({sim::Fault::On::Block, 0, 1, sim::FaultAction::Resend, 2, 0});
    TargetSession s(config);
    s.Connect();
    const std::vector<uint8_t> image = Pattern(5000);
    const std::vector<uint8_t> b0(image.begin(), image.begin() + 2048);
    const std::vector<uint8_t> b1(image.begin() + 2048, image.begin() + 4096);
    const std::vector<uint8_t> b2(image.begin() + 4096, image.end());
    EXPECT_EQ(s.Command(NewFormBlock(0, b0)), 0x00);
    EXPECT_EQ(s.Command(NewFormBlock(2048, b1)), 0x02);
    EXPECT_EQ(s.Command(NewFormBlock(2048, b1)), 0x02);
    EXPECT_EQ(s.Command(NewFormBlock(2048, b1)), 0x00);
    EXPECT_EQ(s.Command(NewFormBlock(4096, b2)), 0x00);
    const std::vector<uint8_t> flash = s.target.Flash();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));

    std::vector<uint32_t> blocks;
    for (const sim::Event& e : s.target.Events())
        if (e.kind == EventKind::Block) blocks.push_back(e.blockIndex);
    EXPECT_EQ(blocks, (std::vector<uint32_t>{0, 1, 1, 1, 2}));
}

struct BlockFaultCase {
    const char* name;
    sim::Fault fault;
    int reply;
};

class BlockFault : public ::testing::TestWithParam<BlockFaultCase> {};

// Each fault hits the single 64-byte block at address 0. Whatever the reply, flash[0] must keep
// its erased 0xFF.
TEST_P(BlockFault, NothingIsWritten) {
    sim::TargetConfig config = Config();
    config.faults.push_back(GetParam().fault);
    TargetSession s(config);
    s.Connect();
    s.host.Send(NewFormBlock(0, Pattern(64)));
    // The Reply event is awaited first so the checks below do not race the target, even in the
    // case where no byte is sent.
    ASSERT_TRUE(s.target.WaitForEvent(EventKind::Reply, kWait));
    // A negative reply means the target must stay silent. Only the 10 bytes from Connect, the
    // 4-byte sync reply and the 6-byte identity, have gone out.
    if (GetParam().reply >= 0) {
        EXPECT_EQ(s.host.Receive(1, kWaitMs), std::vector<uint8_t>{uint8_t(GetParam().reply)});
    } else {
        EXPECT_EQ(s.Sent(), 10u);
    }
    EXPECT_EQ(s.target.Flash()[0], 0xFF);
}

// A Command fault on 0x02 with Resend answers the block with 0x02, the same reply a bad sum gets.
INSTANTIATE_TEST_SUITE_P(
    Faults, BlockFault,
    ::testing::Values(
        BlockFaultCase{"Fails", {sim::Fault::On::Block, 0, 0, sim::FaultAction::Fail, 1, 0}, 0x01},
        BlockFaultCase{"Silent", {sim::Fault::On::Block, 0, 0, sim::FaultAction::Silent, 1, 0}, -1},
        BlockFaultCase{"AnyBlockByCommand", {sim::Fault::On::Command, 0x02, 0, sim::FaultAction::Resend, 1, 0}, 0x02}),
    [](const auto& info) { return std::string(info.param.name); });

// On a paced 115200 line in the old form, the 5000-byte image goes out as chunks at offsets 0,
// 2048 and 4096. Flash past byte 5000 must stay 0xFF even though the last chunk is short.
TEST(Program, WholeImageOnAPacedLine) {
    sim::TargetConfig config = Config();
    config.paced = true;
    config.bootVersion = 0x0102;
    TargetSession s(config, 115200);
    s.Connect();
    EXPECT_EQ(s.Command(Frame(0x01, 5)), 0x00);
    const std::vector<uint8_t> image = Pattern(5000, 7);
    for (uint32_t offset = 0; offset < image.size(); offset += 2048) {
        // min limits the last chunk to what is left, 5000 - 4096 = 904 bytes.
        const size_t n = std::min<size_t>(2048, image.size() - offset);
        const std::vector<uint8_t> chunk(image.begin() + offset, image.begin() + long(offset + n));
        ASSERT_EQ(s.Command(OldFormBlock(offset, chunk)), 0x00) << offset;
    }
    const std::vector<uint8_t> flash = s.target.Flash();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
    EXPECT_TRUE(std::all_of(flash.begin() + 5000, flash.end(), [](uint8_t b) { return b == 0xFF; }));
}

}  // namespace
