// The loader's verify step on its own, against the virtual chip running the
// real loader: the CRC as zip computes it, over this run's programming only.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "kelpie_api.h"
#include "lib/jobs.h"
#include "lib/link.h"
#include "lib/loader_flash_commands.h"
#include "lib/loader_protocol.h"
#include "lib/step_codes.h"
#include "support/pattern.h"
#include "support/port_job.h"
#include "tools/sim/virtual_target.h"

namespace flows {
namespace {

using testsupport::Pattern;

constexpr int32_t kRz510 = 6;

TEST(LoaderCrc, IsTheCrcOfZip) {
    const std::string check = "123456789";
    EXPECT_EQ(kelpie::LoaderCrc32(reinterpret_cast<const uint8_t*>(check.data()), 9), 0xCBF43926u);
    EXPECT_EQ(kelpie::LoaderCrc32(nullptr, 0), 0u);
}

// The loader answers for this run's programming only: before any, it refuses.
TEST(LoaderVerify, CoversOnlyWhatThisRunProgrammed) {
    sim::TargetConfig config;
    config.part = "RZ-510";
    sim::VirtualTarget target(config);
    ASSERT_TRUE(target.Ok());
    std::vector<uint8_t> image = Pattern(700);
    testsupport::PortJob port(target.PortPath(), kRz510, image);
    kelpie::JobContext job;
    job.request = &port.job;

    kelpie::TakeLink(job);
    ASSERT_EQ(kelpie::LinkOpen(job.link, 500, 9600), kelpie::StepDone);
    ASSERT_EQ(kelpie::LoaderPing(job), ResultPass);
    ASSERT_EQ(kelpie::LoaderSetBaud(job), ResultPass);
    ASSERT_EQ(kelpie::LoaderLoadRam(job), ResultPass);
    EXPECT_EQ(kelpie::LoaderVerify(job), ResultVerifyFailed) << "nothing programmed yet in this run";
    ASSERT_EQ(kelpie::LoaderProgram(job), ResultPass);
    EXPECT_EQ(kelpie::LoaderVerify(job), ResultPass);
    ASSERT_EQ(kelpie::LoaderReset(job), ResultPass);
}

// A loader of an earlier build knows none of the flash commands: it answers
// the question with 'N', the host says the loader is too old, and the session
// still ends with its restart. The new loader answers, and reads.
TEST(LoaderFeatures, AnOlderLoaderRefusesTheQuestion) {
    std::ifstream in(KELPIE_FIRST_LOADER, std::ios::binary);
    const std::vector<uint8_t> old{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(old.empty());
    const kelpie::LoaderImage oldImage{old.data(), uint32_t(old.size())};

    sim::TargetConfig config;
    config.part = "RZ-510";
    config.flashStart = Pattern(600);
    sim::VirtualTarget target(config);
    ASSERT_TRUE(target.Ok());
    std::vector<uint8_t> noImage;
    testsupport::PortJob port(target.PortPath(), kRz510, noImage);
    kelpie::JobContext job;
    job.request = &port.job;

    struct Case {
        const char* what;
        const kelpie::LoaderImage* image;  // nullptr: the library's own
        uint16_t answer;
    } const cases[] = {{"the loader of an earlier build", &oldImage, ResultLoaderTooOld},
                       {"the library's own loader", nullptr, ResultPass}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kelpie::TakeLink(job);  // as every call of the library takes the request's port afresh
        ASSERT_EQ(kelpie::LinkOpen(job.link, 500, 9600), kelpie::StepDone);
        ASSERT_EQ(kelpie::LoaderPing(job), ResultPass);
        ASSERT_EQ(kelpie::LoaderSetBaud(job), ResultPass);
        ASSERT_EQ(c.image ? kelpie::LoaderLoadRamImage(job, *c.image) : kelpie::LoaderLoadRam(job), ResultPass);
        kelpie::LoaderFeatures features;
        EXPECT_EQ(kelpie::LoaderAskFeatures(job, features), c.answer);
        if (c.answer == ResultPass) {
            EXPECT_EQ(features.bits, 0x07u);
            EXPECT_FALSE(features.readProtected);
            uint8_t bytes[100] = {};
            ASSERT_EQ(kelpie::LoaderReadFlash(job, 0x08000000 + 500, 100, bytes), ResultPass);
            EXPECT_TRUE(std::equal(bytes, bytes + 100, Pattern(600).begin() + 500));
            uint32_t crc = 0;
            ASSERT_EQ(kelpie::LoaderRangeCrc(job, 0x08000000, 600, crc), ResultPass);
            EXPECT_EQ(crc, kelpie::LoaderCrc32(Pattern(600).data(), 600));
            EXPECT_EQ(kelpie::LoaderReadFlash(job, 0x08008000 - 10, 20, bytes), ResultReadFailed)
                << "past the flash: refused";
        }
        ASSERT_EQ(kelpie::LoaderReset(job), ResultPass) << "the loader still answers after the refusal";
        kelpie::LinkClose(job.link);
    }
}

}  // namespace
}  // namespace flows
