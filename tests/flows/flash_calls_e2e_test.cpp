// Verify, read and erase through the C interface, against the virtual chips:
// the RZ-510 running the real loader, and a boot-ROM part.
#include <algorithm>

#include "target_fixture.h"

namespace flows {
namespace {

// The RZ-510's flash is 32768 bytes, erased in 512-byte pages.
constexpr uint32_t kRz510Flash = 0x8000;
constexpr uint32_t kRz510Page = 0x200;

class FlashCalls : public TargetJob {
protected:
    // The part is overwritten, so a caller's config.part never reaches the target.
    sim::VirtualTarget& StartRz510(sim::TargetConfig config = {}) {
        config.part = "RZ-510";
        return Start(config);
    }
    // The image is kept in image_, so job_.buffer still points at live memory during the call.
    // Only the low 16 bits of the return value carry the result code compared here.
    int32_t Verify(std::vector<uint8_t> image, const std::vector<KelpieFlashRange>& ranges, int32_t& differing) {
        image_ = std::move(image);
        job_.buffer = image_.data();
        job_.bufferSize = int32_t(image_.size());
        return KelpieVerifyFlash(&job_, ranges.data(), int32_t(ranges.size()), &differing) & 0xFFFF;
    }
    int32_t Read(uint32_t start, uint32_t count) {
        // The buffer is refilled with zeros before each read, so a refused read leaves all zeros
        // behind.
        read_.assign(count, 0);
        job_.buffer = read_.data();
        job_.bufferSize = int32_t(count);
        return KelpieReadFlash(&job_, start, count) & 0xFFFF;
    }
    // The image cut into ranges of `size` bytes, as the command line checks it.
    static std::vector<KelpieFlashRange> Ranges(uint32_t length, uint32_t size) {
        std::vector<KelpieFlashRange> out;
        // std::min trims the last range to what is left. For example, Ranges(5000, 1024) gives
        // starts 0, 1024, 2048, 3072 and 4096, the last only 904 bytes long. A length of 0 gives
        // no ranges.
        for (uint32_t at = 0; at < length; at += size) out.push_back({at, std::min(size, length - at)});
        return out;
    }
    std::vector<uint8_t> read_;
};

TEST_P(FlashCalls, VerifyPassesOnTheFlashAndNamesTheRangeWithAChangedByte) {
    const std::vector<uint8_t> image = Pattern(5000);
    sim::TargetConfig config;
    config.flashStart = image;
    StartRz510(config);
    // Preset to a value the call never produces, so reading -1 afterwards proves the call wrote
    // it.
    int32_t differing = 7;
    EXPECT_EQ(Verify(image, Ranges(5000, 1024), differing), ResultPass);
    EXPECT_EQ(differing, -1);
    EXPECT_EQ(target_->Flash(), [&] {
        std::vector<uint8_t> flash = image;
        // The flash is padded with 0xFF to its full size, because everything past the image must
        // still be erased.
        flash.resize(kRz510Flash, 0xFF);
        return flash;
    }()) << "verify changes nothing";
    TearDown();

    std::vector<uint8_t> changed = image;
    // 3333 = 3 × 1024 + 261, so the changed byte lies in the fourth range, index 3.
    changed[3333] ^= 0x40;
    config.flashStart = changed;
    StartRz510(config);
    EXPECT_EQ(Verify(image, Ranges(5000, 1024), differing), ResultVerifyFailed);
    EXPECT_EQ(differing, 3) << "0x0C00-0x0FFF holds byte 3333";
}

TEST_P(FlashCalls, ReadGivesTheFlashAndIsRefusedOnAProtectedChip) {
    sim::TargetConfig config;
    config.flashStart = Pattern(kRz510Flash);
    StartRz510(config);
    ASSERT_EQ(Read(0, kRz510Flash), ResultPass);
    EXPECT_EQ(read_, target_->Flash());
    EXPECT_EQ(progress_, 100);
    // 0x1001 is not frame-aligned, and 300 bytes ends on a partial frame.
    ASSERT_EQ(Read(0x1001, 300), ResultPass) << "an odd start and a short last frame";
    EXPECT_TRUE(std::equal(read_.begin(), read_.end(), target_->Flash().begin() + 0x1001));
    TearDown();

    // The same flash contents, locked. Both read and verify must now be refused.
    config.protectedAtStart = true;
    StartRz510(config);
    EXPECT_EQ(Read(0, 256), ResultReadProtected);
    EXPECT_TRUE(std::all_of(read_.begin(), read_.end(), [](uint8_t b) { return b == 0; })) << "nothing read";
    int32_t differing = 0;
    EXPECT_EQ(Verify(Pattern(256), {{0, 256}}, differing), ResultReadProtected);
}

TEST_P(FlashCalls, EraseLeavesTheFlashBlank) {
    sim::TargetConfig config;
    config.flashStart = Pattern(kRz510Flash);
    config.protectedAtStart = true;
    StartRz510(config);
    // Option 0 clear means the lock question is asked after the erase; this MessageBoxes answers
    // it No.
    job_.options[0] = 0;
    MessageBoxes boxes;  // the lock question, answered No
    ASSERT_EQ(KelpieEraseFlash(&job_, 0, 0) & 0xFFFF, ResultPass);
    EXPECT_EQ(target_->Flash(), std::vector<uint8_t>(kRz510Flash, 0xFF)) << "a protected chip too";
    // 0x5AA5 in the low half of option word 0 is the unprotected state, the same value the loader
    // tests' default words hold.
    EXPECT_EQ(target_->OptionWords()[0] & 0xFFFF, 0x5AA5u) << "left unprotected, as answered";
    EXPECT_EQ(boxes.Texts().size(), 1u);

    // An unprotected chip is erased page by page: its option words stay as they were.
    TearDown();
    config.protectedAtStart = false;
    StartRz510(config);
    // Option words are taken after Start, so any later change can only come from the erase.
    const std::vector<uint32_t> words = target_->OptionWords();
    job_.options[0] = 1;  // RD_PROT: locked afterwards, without a question
    boxes.Clear();
    ASSERT_EQ(KelpieEraseFlash(&job_, 0, 0) & 0xFFFF, ResultPass);
    EXPECT_EQ(target_->Flash(), std::vector<uint8_t>(kRz510Flash, 0xFF));
    EXPECT_EQ(target_->OptionWords()[1], words[1]);
    EXPECT_NE(target_->OptionWords()[0] & 0xFFFF, 0x5AA5u) << "locked as RD_PROT asks";
    EXPECT_TRUE(boxes.Texts().empty());
    // Loader frames are counted by command byte. An unprotected chip's whole-flash erase goes out
    // as a single 0xE5 frame and never as a 0xA5 clear.
    size_t pageErases = 0, clears = 0;
    for (const sim::Event& e : target_->Events()) {
        pageErases += e.kind == sim::EventKind::LoaderFrame && e.command == 0xE5;
        clears += e.kind == sim::EventKind::LoaderFrame && e.command == 0xA5;
    }
    EXPECT_EQ(pageErases, 1u);
    EXPECT_EQ(clears, 0u);

    // Pages: the ones the range touches, no more.
    TearDown();
    job_.options[0] = 0;
    StartRz510(config);
    // The range runs from 0x20A to 0x409. It touches page 1 (0x200 to 0x3FF) and page 2 (0x400 to
    // 0x5FF), so exactly 0x200 to 0x5FF must be blank.
    ASSERT_EQ(KelpieEraseFlash(&job_, kRz510Page + 10, kRz510Page) & 0xFFFF, ResultPass);
    const std::vector<uint8_t> flash = target_->Flash();
    const std::vector<uint8_t> before = Pattern(kRz510Flash);
    for (uint32_t at = 0; at < kRz510Flash; ++at) {
        const bool erased = at >= kRz510Page && at < 3 * kRz510Page;
        // ASSERT stops at the first wrong byte instead of reporting thousands of them.
        ASSERT_EQ(flash[at], erased ? 0xFF : before[at]) << at;
    }
}

// On the default boot-ROM part, verify, read and a ranged erase are refused up front. Only a
// whole-chip erase, start 0 and length 0, is carried out.
TEST_P(FlashCalls, ABootRomPartSaysWhatItCannotDo) {
    sim::TargetConfig config;
    config.flashStart = Pattern(0x7800);
    Start(config);
    int32_t differing = 0;
    // The refusal is checked before any handshake, which is why Received() can still be empty
    // afterwards.
    EXPECT_EQ(Verify(Pattern(256), {{0, 256}}, differing), ResultNotOffered);
    EXPECT_EQ(Read(0, 256), ResultNotOffered);
    EXPECT_EQ(KelpieEraseFlash(&job_, 0x800, 0x800) & 0xFFFF, ResultNotOffered);
    EXPECT_TRUE(target_->Received().empty()) << "refused before a byte is sent";

    MessageBoxes boxes;
    // This erase runs through a session, so a finish must be seen and all 0x7800 bytes end up
    // 0xFF.
    ASSERT_EQ(KelpieEraseFlash(&job_, 0, 0) & 0xFFFF, ResultPass);
    EXPECT_EQ(FinishesSeen(1), 1u);
    EXPECT_EQ(target_->Flash(), std::vector<uint8_t>(0x7800, 0xFF));
}

INSTANTIATE_TEST_SUITE_P(Flows, FlashCalls, kAllLinkKinds, KindName);

}  // namespace
}  // namespace flows
