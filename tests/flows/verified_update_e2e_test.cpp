// The verified update: the RAM loader's CRC of exactly what it programmed in
// this run, compared with the image; a flash cell that does not program is
// caught only with it.
#include "target_fixture.h"

namespace flows {
namespace {

using sim::EventKind;

// Index into the part table that GetBodyInfo returns; StartRz510 reads this entry together with
// the "RZ-510" part name it forces into the config.
constexpr int32_t kRz510 = 6;

class VerifiedUpdate : public TargetJob {
protected:
    // Overrides any part the caller set and starts the target. It then copies the eight option
    // defaults of table entry kRz510 into the job, so the update runs with that part's default
    // options.
    sim::VirtualTarget& StartRz510(sim::TargetConfig config = {}) {
        config.part = "RZ-510";
        sim::VirtualTarget& t = Start(config);
        PartInfo* parts = nullptr;
        GetBodyInfo(&parts);
        for (int k = 0; k < 8; ++k) job_.options[k] = parts[kRz510].option[k].optionDefault;
        return t;
    }
    // The job only points into image_, so the vector is kept in the fixture for the whole call.
    // Progress and stop are reset before each call, and only the low 16 bits of the return value
    // are compared with the Result constants.
    int32_t UpdateVerified(std::vector<uint8_t> image) {
        image_ = std::move(image);
        job_.buffer = image_.data();
        job_.bufferSize = int32_t(image_.size());
        progress_ = -1;
        stop_ = 0;
        return KelpieUpdateVerified(&job_) & 0xFFFF;
    }
    // Counts loader frames with command 0xC3; each bool adds 0 or 1, and a passing verified update
    // shows exactly one.
    static size_t VerifyFrames(const sim::EventLog& log) {
        size_t n = 0;
        for (const sim::Event& e : log) n += e.kind == EventKind::LoaderFrame && e.command == 0xC3;
        return n;
    }
};

TEST_P(VerifiedUpdate, TheImageIsCheckedInFlash) {
    sim::VirtualTarget& target = StartRz510();
    const std::vector<uint8_t> image = Pattern(5000);
    ASSERT_EQ(UpdateVerified(image), ResultPass);
    const std::vector<uint8_t> flash = target.Flash();
    // Only the image's length of flash is compared; flash past the image is not checked.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
    EXPECT_EQ(VerifyFrames(target.Events()), 1u);
    EXPECT_EQ(target.OptionWords(), (std::vector<uint32_t>{0x00FF5AA5, 0x00FF00FF, 0x00FF00FF}));
}

TEST_P(VerifiedUpdate, ACellThatDoesNotProgramIsCaughtOnlyByTheVerify) {
    std::vector<uint8_t> image = Pattern(3000);
    image[1234] &= 0xF7;  // bit 3 must be programmed to 0 there
    sim::TargetConfig config;
    // The stuck bit is numbered across the whole flash as byte × 8 + bit, so 1234 × 8 + 3 = 9875
    // is the same bit the image clears.
    config.flashStuckBit = 1234 * 8 + 3;

    StartRz510(config);
    EXPECT_EQ(Update(image), ResultPass) << "without the verify the fault goes unseen";
    EXPECT_NE(target_->Flash()[1234], image[1234]);
    // The first target is torn down so that the second Start runs on a fresh target with the same
    // stuck bit.
    TearDown();

    sim::VirtualTarget& target = StartRz510(config);
    EXPECT_EQ(UpdateVerified(image), ResultVerifyFailed);
    size_t resets = 0;
    for (const sim::Event& e : target.Events()) resets += e.kind == EventKind::LoaderFrame && e.command == 0xFF;
    EXPECT_EQ(resets, 3u) << "the restart that ends every loader update still comes";
    EXPECT_EQ(target.OptionWords(), (std::vector<uint32_t>{0x00FF5AA5, 0x00FF00FF, 0x00FF00FF}))
        << "no option word is written after a failed verify";
}

TEST_P(VerifiedUpdate, OnABootRomPartItIsTheUpdate) {
    sim::TargetConfig config;
    config.protectedAtStart = true;
    config.statusByte = 0x03;
    sim::VirtualTarget& target = Start(config);
    const std::vector<uint8_t> image = Pattern(3000);
    ASSERT_EQ(UpdateVerified(image), ResultPass);
    const std::vector<uint8_t> flash = target.Flash();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
}

INSTANTIATE_TEST_SUITE_P(Flows, VerifiedUpdate, kAllLinkKinds, KindName);

}  // namespace
}  // namespace flows
