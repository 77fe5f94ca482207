// Who answered, from the command line: kelpie info, the identity line of
// update and dump, the wrong part named with both ids, --baud auto.
#include "cli_fixture.h"

namespace clitest {
namespace {

class Identity : public CliTest {};

TEST_F(Identity, InfoSaysWhoAnswersAndChangesNothing) {
    sim::TargetConfig config;
    // A fill other than the 0xFF that erased flash reads in these tests, so the check after both
    // info runs can tell untouched flash from an erased one.
    config.flashFill = 0x5A;
    sim::VirtualTarget& target = Start(config);
    const Finished run = RunKelpie({"info", "-p", "RZ-310", "-P", target.PortPath()});
    EXPECT_EQ(run.ended.status, 0) << run.err;
    // RZ-310 expects device id 0xC010. The text shows the boot ROM as 1.04, while the JSON below
    // gives the same value as "0x0104".
    EXPECT_NE(run.out.find("RZ-310: device id 0xC010, boot ROM 1.04, customer 5, clock 22."), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("up to 115200 baud, unlocked"), std::string::npos) << run.out;
    // info loads no file, so its only step is numbered 000.
    EXPECT_NE(run.out.find("000 - Identify =>Pass   ["), std::string::npos) << run.out;

    // A second info run on the same target, this time asking for the JSON document.
    const Finished json = RunKelpie({"info", "-p", "RZ-310", "-P", target.PortPath(), "--json"});
    const Json doc = ParsedJson(json.out);
    const Json& id = doc["runs"][0]["identity"];
    EXPECT_TRUE(id["found"].boolean);
    EXPECT_EQ(id["deviceId"].string, "0xC010");
    EXPECT_EQ(id["part"].string, "RZ-310");
    EXPECT_EQ(id["bootVersion"].string, "0x0104");
    EXPECT_EQ(id["customerId"].Int(), 5);
    EXPECT_EQ(id["maxBaud"].Int(), 115200);
    EXPECT_EQ(id["lock"].string, "unlocked");

    // Both info runs are covered here: the flash still holds its fill, and the target recorded no
    // event of kind Command.
    EXPECT_EQ(target.Flash(), Bytes(target.Flash().size(), 0x5A)) << "nothing changed on the target";
    for (const sim::Event& e : target.Events()) EXPECT_NE(e.kind, sim::EventKind::Command);

    sim::TargetConfig loaderConfig;
    loaderConfig.part = "RZ-510";
    // A second target of the loader part, so the identity can report that this part is programmed
    // through its RAM loader.
    sim::VirtualTarget& loader = Start(loaderConfig);
    const Finished ping = RunKelpie({"info", "-p", "RZ-510", "-P", loader.PortPath(), "--json"});
    EXPECT_EQ(ping.ended.status, 0) << ping.err;
    EXPECT_EQ(ParsedJson(ping.out)["runs"][0]["identity"]["programmedThrough"].string, "RAM loader");
}

TEST_F(Identity, AnotherPartIsNamedWithBothIds) {
    sim::TargetConfig config;
    // The message below names 0xC017 as RZ-410 while RZ-310 was asked for.
    config.deviceId = 0xC017;
    sim::VirtualTarget& target = Start(config);
    const std::string bin = Write("app.bin", Pattern(500, 31));
    const Finished update = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", bin});
    // Exit status 6 goes with result code 106, "DeviceID error", as in the results table in
    // jobs_test.
    EXPECT_EQ(update.ended.status, 6) << update.out;
    EXPECT_NE(update.out.find("=>DeviceID error   ["), std::string::npos) << update.out;
    EXPECT_NE(update.out.find("device id 0xC017 (RZ-410) found, RZ-310 expects 0xC010"), std::string::npos)
        << update.out;
    // info changes nothing, yet the wrong board ends as one, and is recorded so.
    const std::string db = dir_.File("production.db");
    // The store file lives in the test directory, so the log command below reads only what this
    // info run recorded.
    const Finished info = RunKelpie({"info", "-p", "RZ-310", "-P", target.PortPath(), "--log", db});
    EXPECT_NE(info.out.find("device id 0xC017 (RZ-410) found, RZ-310 expects 0xC010"), std::string::npos)
        << info.out;
    EXPECT_EQ(info.ended.status, 6) << info.out;
    EXPECT_NE(info.out.find("=>DeviceID error   ["), std::string::npos) << info.out;
    const Finished log = RunKelpie({"log", "--log", db, "--json"});
    // The first record in the store is the device id result written by the info run.
    EXPECT_EQ(ParsedJson(log.out)["records"][0]["name"].string, "ResultDeviceId") << log.out;
}

TEST_F(Identity, BaudAutoProgramsAtTheTargetsHighestRate) {
    sim::TargetConfig config;
    config.clockHz = 12000000;  // 14400 is the highest rate within 2 % for this clock
    sim::VirtualTarget& target = Start(config);
    const Bytes image = Pattern(3000, 32);
    const std::string bin = Write("app.bin", image);
    const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", "--baud", "auto",
                                    "--check-rate", "9600", bin});
    EXPECT_EQ(run.ended.status, 0) << run.out;
    EXPECT_NE(run.out.find("--baud auto: programmed at 14400 baud"), std::string::npos) << run.out;
    const Bytes flash = target.Flash();
    EXPECT_EQ(Bytes(flash.begin(), flash.begin() + long(image.size())), image);
    // The rate is chosen inside a single session, with no separate probing handshake before
    // programming.
    EXPECT_EQ(target.SessionCount(), 1u) << "one handshake";
}

TEST_F(Identity, UpdateVerifiesTheImageInFlashUnlessToldNot) {
    Bytes image = Pattern(2000, 33);
    image[77] &= 0xFE;  // bit 0 must be programmed there
    const std::string bin = Write("app.bin", image);
    sim::TargetConfig config;
    config.part = "RZ-510";
    // 77 * 8 = 616 is the bit the image clears at byte 77, so that bit stays 1 and reading the
    // flash back differs from the image.
    config.flashStuckBit = 77 * 8;
    sim::VirtualTarget& target = Start(config);
    const Finished verified = RunKelpie({"update", "-p", "RZ-510", "-P", target.PortPath(), "--no-lock", "--json", bin});
    // With --json the message lines go to err, and the document on out names the verify result.
    EXPECT_EQ(verified.ended.status, 20) << verified.err;
    EXPECT_NE(verified.err.find("=>Verify error   ["), std::string::npos) << verified.err;
    EXPECT_EQ(ParsedJson(verified.out)["runs"][0]["name"].string, "ResultVerifyFailed");

    // The same faulty target passes with --no-verify, so only the read-back turns this fault into
    // a failure.
    const Finished unverified = RunKelpie({"update", "-p", "RZ-510", "-P", target.PortPath(), "--no-lock", "--no-verify", bin});
    EXPECT_EQ(unverified.ended.status, 0) << unverified.out;

    // A target without a stuck bit shows the image itself programs and verifies cleanly.
    sim::TargetConfig sound;
    sound.part = "RZ-510";
    sim::VirtualTarget& good = Start(sound);
    const Finished pass = RunKelpie({"update", "-p", "RZ-510", "-P", good.PortPath(), "--no-lock", bin});
    EXPECT_EQ(pass.ended.status, 0) << pass.out;
}

}  // namespace
}  // namespace clitest
