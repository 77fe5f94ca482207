// KelpieUpdate leaving out blocks that are all 0xFF: the flash read back from
// the virtual target holds the whole image, gaps included, on both paths and
// every link kind; a blank block past what the job erased still goes out.
#include <cstddef>

#include "target_fixture.h"

namespace flows {
namespace {

using sim::EventKind;

constexpr uint8_t kStale = 0x5A;  // what an old firmware left: anything not erased shows

// Blank (0xFF) bytes with data at the given places.
std::vector<uint8_t> Sparse(size_t size, std::initializer_list<std::pair<size_t, size_t>> data) {
    std::vector<uint8_t> image(size, 0xFF);
    for (const auto& [at, length] : data) {
        const std::vector<uint8_t> bytes = Pattern(length, uint8_t(at));
        std::copy(bytes.begin(), bytes.end(), image.begin() + at);
    }
    return image;
}

class SparseUpdate : public TargetJob {
protected:
    int32_t UpdateWith(std::vector<uint8_t> image, uint32_t flags) {
        image_ = std::move(image);
        job_.buffer = image_.data();
        job_.bufferSize = int32_t(image_.size());
        progress_ = -1;
        stop_ = 0;
        options_ = {};
        options_.size = sizeof options_;
        options_.flags = flags;
        return KelpieUpdate(&job_, &options_) & 0xFFFF;
    }
    size_t BlocksOnTheWire() const {
        size_t n = 0;
        for (const sim::Event& e : target_->Events())
            n += e.kind == EventKind::Block || (e.kind == EventKind::LoaderFrame && e.command == 0x01 && e.length == 269);
        return n;
    }
    void ExpectFlashHolds(const std::vector<uint8_t>& image) const {
        const std::vector<uint8_t> flash = target_->Flash();
        ASSERT_GE(flash.size(), image.size());
        for (size_t i = 0; i < image.size(); ++i)
            ASSERT_EQ(flash[i], image[i]) << "flash offset 0x" << std::hex << i;
    }
    KelpieUpdateOptions options_{};
};

struct BootRomCase {
    const char* what;
    const char* part;
    std::vector<uint8_t> image;
    uint8_t modeFlags;
    uint32_t flags;
    uint32_t sent;
    uint32_t skipped;
    size_t erasedEnd;  // the flash reads 0xFF up to here, and kStale from here on
};

std::vector<BootRomCase> BootRomCases() {
    // RZ-335: 4 KiB of code at 0 and 2 KiB in the data area at 0x20000, as
    // "code.bin data.bin@data" lays them: 65 blocks, 62 of them blank.
    const std::vector<uint8_t> codeAndData = Sparse(0x20800, {{0, 4096}, {0x20000, 2048}});
    // RZ-310 (1 KiB pages): data, then a blank tail of 952 bytes. Erased by file
    // size, 3 pages (3072 bytes) cover the 3000 of the image, so the tail is blank.
    const std::vector<uint8_t> blankTail = Sparse(3000, {{0, 2048}});
    return {
        {"sparse, skipped", "RZ-335", codeAndData, 0, KelpieUpdateSkipBlank, 3, 62, 0x20800},
        {"sparse, every block", "RZ-335", codeAndData, 0, 0, 65, 0, 0x20800},
        {"a blank tail, erased by file size", "RZ-310", blankTail, ModeEraseByFileSize, KelpieUpdateSkipBlank, 1, 1,
         3072},
        {"a blank block between data, erased by file size", "RZ-310", Sparse(5000, {{0, 10}, {4096, 904}}),
         ModeEraseByFileSize, KelpieUpdateSkipBlank | KelpieUpdateVerify, 2, 1, 5120},
    };
}

TEST_P(SparseUpdate, TheFlashHoldsTheWholeImageOnABootRomPart) {
    for (const BootRomCase& c : BootRomCases()) {
        SCOPED_TRACE(c.what);
        sim::TargetConfig config;
        config.part = c.part;
        config.protectedAtStart = true;
        config.statusByte = 0x03;
        config.flashFill = kStale;
        Start(config);
        job_.modeFlags = c.modeFlags;
        ASSERT_EQ(UpdateWith(c.image, c.flags), ResultPass);
        EXPECT_EQ(options_.blocksSent, c.sent);
        EXPECT_EQ(options_.blocksSkipped, c.skipped);
        EXPECT_EQ(BlocksOnTheWire(), c.sent);
        ExpectFlashHolds(c.image);
        const std::vector<uint8_t> flash = target_->Flash();
        for (size_t i = c.image.size(); i < flash.size(); ++i)
            ASSERT_EQ(flash[i], i < c.erasedEnd ? 0xFF : kStale) << "flash offset 0x" << std::hex << i;
        TearDown();
    }
}

// A blank block that reaches past what the erase covered (here past the end of
// the flash, which the erase of the whole flash stops at) is sent as always,
// and the target refuses it as it refuses it from UpdateMCU.
// An image longer than the flash fails as its programming would, before the
// lock question of a locked board and before a byte is sent.
TEST_P(SparseUpdate, AnImagePastTheFlashIsRefusedBeforeTheWire) {
    sim::TargetConfig config;
    config.protectedAtStart = true;
    config.statusByte = 0x03;
    Start(config);  // RZ-310: 0x7800 bytes of flash
    std::vector<uint8_t> image = Sparse(0x7800 + 1024, {{0, 100}});
    EXPECT_EQ(UpdateWith(image, KelpieUpdateSkipBlank), ResultProgramFailed);
    EXPECT_EQ(options_.blocksSent, 0u);
    EXPECT_EQ(options_.blocksSkipped, 0u);
    EXPECT_TRUE(target_->Received().empty()) << "not even the sync";
    EXPECT_TRUE(boxes_.Texts().empty()) << "no lock question for a job that cannot run";
}

TEST_P(SparseUpdate, TheLoaderTakesFramesWithGaps) {
    sim::TargetConfig config;
    config.part = "RZ-510";
    Start(config);
    PartInfo* parts = nullptr;
    GetBodyInfo(&parts);
    for (int k = 0; k < 8; ++k) job_.options[k] = parts[6].option[k].optionDefault;
    // 32 KiB: 1 KiB of code, 300 bytes at 16 KiB, the rest (the top frames among it) blank.
    const std::vector<uint8_t> image = Sparse(0x8000, {{0, 1024}, {0x4000, 300}});
    ASSERT_EQ(UpdateWith(image, KelpieUpdateSkipBlank | KelpieUpdateVerify), ResultPass)
        << "the loader's CRC covers the whole range, gaps read 0xFF";
    EXPECT_EQ(options_.blocksSent, 6u);
    EXPECT_EQ(options_.blocksSkipped, 122u);
    EXPECT_EQ(BlocksOnTheWire(), 6u);
    ExpectFlashHolds(image);
    EXPECT_EQ(target_->OptionWords(), (std::vector<uint32_t>{0x00FF5AA5, 0x00FF00FF, 0x00FF00FF}));
}

TEST_P(SparseUpdate, AnOptionsBlockThatCannotBeReadIsRefusedBeforeAnythingIsSent) {
    Start();
    std::vector<uint8_t> image = Pattern(100);
    job_.buffer = image.data();
    job_.bufferSize = int32_t(image.size());
    KelpieUpdateOptions tooSmall{4, KelpieUpdateSkipBlank, 0, 0};
    KelpieUpdateOptions unknownFlag{sizeof(KelpieUpdateOptions), 0x80, 0, 0};
    EXPECT_EQ(KelpieUpdate(&job_, nullptr), ResultProgramFailed);
    EXPECT_EQ(KelpieUpdate(&job_, &tooSmall), ResultProgramFailed);
    EXPECT_EQ(KelpieUpdate(&job_, &unknownFlag), ResultProgramFailed);
    EXPECT_TRUE(target_->Events().empty() || BlocksOnTheWire() == 0);
    // A caller that knows only size and flags gets nothing written past them.
    struct {
        KelpieUpdateOptions head;
        uint32_t guard;
    } older{{offsetof(KelpieUpdateOptions, blocksSent), KelpieUpdateSkipBlank, 0xAAAAAAAA, 0xBBBBBBBB}, 0xCCCCCCCC};
    sim::TargetConfig config;
    config.protectedAtStart = true;
    config.statusByte = 0x03;
    TearDown();
    Start(config);
    progress_ = -1;
    EXPECT_EQ(KelpieUpdate(&job_, &older.head), ResultPass);
    EXPECT_EQ(older.head.blocksSent, 0xAAAAAAAAu);
    EXPECT_EQ(older.head.blocksSkipped, 0xBBBBBBBBu);
}

INSTANTIATE_TEST_SUITE_P(Flows, SparseUpdate, kAllLinkKinds, KindName);

}  // namespace
}  // namespace flows
