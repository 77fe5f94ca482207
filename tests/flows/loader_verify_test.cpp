// The loader's verify step on its own, against the virtual chip running the
// real loader: the CRC as zip computes it, over this run's programming only.
#include <gtest/gtest.h>

#include "kelpie_api.h"
#include "lib/jobs.h"
#include "lib/link.h"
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

}  // namespace
}  // namespace flows
