// kelpie-sim's command line.
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "tools/sim/sim_options.h"

namespace {

// Fails the test with the parser's message if the arguments are refused, and returns the options
// either way.
sim::SimOptions Parse(const std::vector<std::string>& args) {
    sim::SimOptions options;
    std::string error;
    EXPECT_TRUE(sim::ParseSimOptions(args, options, error)) << error;
    return options;
}

TEST(SimOptions, DefaultsAreARz310) {
    const sim::SimOptions o = Parse({});
    EXPECT_EQ(o.config.part, "RZ-310");
    EXPECT_EQ(o.config.clockHz, 22118400u);
    EXPECT_EQ(o.config.bootVersion, 0x0104);
    EXPECT_FALSE(o.config.deviceId);
    EXPECT_EQ(o.config.customerId, 5);
    EXPECT_EQ(o.config.infoBlock.size(), 256u);
    EXPECT_FALSE(o.verbose);
    EXPECT_FALSE(o.help);
}

// The part name is matched regardless of case and stored in upper case. The noise option takes hex
// bytes separated by a comma or a space, so "13,5A 00" gives three bytes.
TEST(SimOptions, EveryKnob) {
    const sim::SimOptions o =
        Parse({"--part", "rz-335", "--clock", "12000000", "--boot-version", "0x0102", "--device-id", "0x1234",
               "--customer-id", "7", "--status", "0", "--locked", "--noise", "13,5A 00", "--silent", "--fault",
               "resend,block=3,times=2", "--fault", "delay,command=0x01,ms=250", "--reply-delay", "40", "--paced",
               "--fresh-board", "--info-length", "100", "-v"});
    const sim::TargetConfig& c = o.config;
    EXPECT_EQ(c.part, "RZ-335");
    EXPECT_EQ(c.clockHz, 12000000u);
    EXPECT_EQ(c.bootVersion, 0x0102);
    EXPECT_EQ(c.deviceId, 0x1234);
    EXPECT_EQ(c.customerId, 7);
    EXPECT_EQ(c.statusByte, 0);
    EXPECT_TRUE(c.protectedAtStart);
    EXPECT_EQ(c.syncNoise, (std::vector<uint8_t>{0x13, 0x5A, 0x00}));
    EXPECT_TRUE(c.silent);
    // Each --fault adds one entry, in the order given. The first word is the action, block= or
    // command= picks what it hits, and times= or ms= add settings.
    ASSERT_EQ(c.faults.size(), 2u);
    EXPECT_EQ(c.faults[0].on, sim::Fault::On::Block);
    EXPECT_EQ(c.faults[0].blockIndex, 3u);
    EXPECT_EQ(c.faults[0].action, sim::FaultAction::Resend);
    EXPECT_EQ(c.faults[0].times, 2u);
    EXPECT_EQ(c.faults[1].on, sim::Fault::On::Command);
    EXPECT_EQ(c.faults[1].command, 0x01);
    EXPECT_EQ(c.faults[1].action, sim::FaultAction::Delay);
    EXPECT_EQ(c.faults[1].delayMs, 250u);
    EXPECT_EQ(c.replyDelayMs, 40u);
    EXPECT_TRUE(c.paced);
    EXPECT_TRUE(c.freshBoardAfterFinish);
    // --info-length 100 keeps the first 100 bytes of the default info block.
    std::vector<uint8_t> shortBlock = sim::DefaultInfoBlock();
    shortBlock.resize(100);
    EXPECT_EQ(c.infoBlock, shortBlock);
    EXPECT_TRUE(o.verbose);
}

TEST(SimOptions, InfoBlockFromAFile) {
    testsupport::TempDir dir;
    // The length is given explicitly so the embedded 0x00 byte is written. The block must then
    // come back byte for byte.
    testsupport::WriteFile(dir.File("info.bin"), std::string("\x01\x02\x00\x03", 4));
    EXPECT_EQ(Parse({"--info", dir.File("info.bin")}).config.infoBlock, (std::vector<uint8_t>{1, 2, 0, 3}));
}

TEST(SimOptions, Help) { EXPECT_TRUE(Parse({"--help"}).help); }

// Each case must be refused with a nonempty error. The cases are a missing value, a zero clock, a
// word where a number belongs, 0x10000 past 16 bits, 256 past a byte, a bad hex byte, an unknown
// action, a fault naming neither block nor command, an unreadable file, an unknown option and a
// negative status.
TEST(SimOptions, MistakesAreNamed) {
    const std::vector<std::vector<std::string>> wrong{
        {"--part", "RZ-999"},          {"--clock"},
        {"--clock", "0"},     {"--clock", "fast"},           {"--boot-version", "0x10000"},
        {"--customer-id", "256"}, {"--noise", "5G"},         {"--fault", "explode,command=1"},
        {"--fault", "fail"},  {"--fault", "fail,block=x"},   {"--info", "/nonexistent/info.bin"},
        {"--frobnicate"},     {"--status", "-1"}};
    for (const auto& args : wrong) {
        sim::SimOptions options;
        std::string error;
        // args[0] identifies the failing case in the message.
        EXPECT_FALSE(sim::ParseSimOptions(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

}  // namespace
