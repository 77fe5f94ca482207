// Our image of HEX files written by real tools, against the binary srec_cat makes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/image/code_buffer.h"
#include "host/image/intel_hex.h"
#include "support/temp_dir.h"

namespace {

using kelpie::LoadResult;

const char* const kPairs[] = {"blink", "blink_segment"};

// The largest flash of the catalogue's path-2 part; the images are a little over 28 KiB.
constexpr uint32_t kFlashSize = 0x8000;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    const std::string text = testsupport::ReadFile(path);
    return {text.begin(), text.end()};
}

void CheckFolder(const std::string& folder) {
    for (const char* name : kPairs) {
        SCOPED_TRACE(name);
        const std::string hexPath = folder + "/" + name + ".hex";
        const std::vector<uint8_t> expected = ReadBytes(folder + "/" + name + ".bin");
        ASSERT_FALSE(expected.empty()) << "missing " << name << ".bin";

        std::vector<uint8_t> image = ReadBytes(hexPath);
        ASSERT_EQ(kelpie::ParseIntelHex(image), kelpie::HexResult::Ok);
        EXPECT_EQ(image, expected);

        kelpie::CodeBuffer buffer;
        ASSERT_EQ(buffer.Load(hexPath, kelpie::InsertArea{0, true}, kFlashSize), LoadResult::Pass);
        EXPECT_TRUE(std::equal(buffer.Bytes().begin(), buffer.Bytes().end(), expected.begin(), expected.end()));
    }
}

TEST(CrossCheck, CommittedFilesFromObjcopyAndSrecCat) { CheckFolder(KELPIE_IMAGE_DATA_DIR); }

TEST(CrossCheck, FilesBuiltNowWithTheInstalledTools) {
#ifdef KELPIE_CROSSCHECK_DIR
    CheckFolder(KELPIE_CROSSCHECK_DIR);
#else
    GTEST_SKIP() << "arm-none-eabi-gcc, arm-none-eabi-objcopy or srec_cat not installed";
#endif
}

}  // namespace
