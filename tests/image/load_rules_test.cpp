// The rules a load applies: which files are HEX, the flash limit, the checksum, the words shown.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/image/check_sum.h"
#include "host/image/code_buffer.h"
#include "host/image/image_file.h"
#include "host/image/load_result.h"
#include "image_files.h"

namespace {

using kelpie::BufferState;
using kelpie::CodeBuffer;
using kelpie::LoadResult;
using namespace imagetest;

class LoadRules : public ImageFiles {};

// upperExtension is what LastFileExt must report after the load, whether or not the file was read
// as HEX.
struct ExtensionCase {
    const char* name;
    bool readAsHex;
    const char* upperExtension;
};

TEST_F(LoadRules, OnlyTheExtensionHexInAnyCaseIsReadAsIntelHex) {
    const std::string text = Data(0x0000, {0x12, 0x34}) + kEndOfFile;
    // A folder named fw.hex: a file inside it without an extension of its own is read raw, so only
    // the file's own last extension decides.
    std::filesystem::create_directory(PathOf("fw.hex"));
    const ExtensionCase cases[] = {
        {"x.Hex", true, "HEX"},      {"x.HEX", true, "HEX"},  {"x.hex", true, "HEX"},
        {"x.hex2", false, "HEX2"},   {"x.bin", false, "BIN"}, {"x", false, ""},
        {"x.", false, ""},           {"x.hex.txt", false, "TXT"}, {"fw.hex/x", false, ""},
        {"fw.hex/y.bin.hex", true, "HEX"},
    };
    for (const ExtensionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, text);
        CodeBuffer buffer;
        ASSERT_EQ(buffer.Load(path, Code(), kFlashSize), LoadResult::Pass);
        // Whatever is not read as HEX is loaded byte for byte, the record text itself included.
        EXPECT_EQ(Contents(buffer), c.readAsHex ? Bytes({0x12, 0x34}) : Bytes(text.begin(), text.end()));
        EXPECT_EQ(buffer.LastFileExt(), c.upperExtension);
    }
}

struct LimitCase {
    const char* what;
    Bytes file;  // raw, unless hex is set
    std::string hex;
    uint32_t insertOffset;
    LoadResult result;
};

TEST_F(LoadRules, TheImageMustEndWithinTheFlash) {
    // kIapAddress 0x7000 + 0x800 bytes = 0x7800, the flash end. The HEX records at 0 and 0x7FF
    // span 0x800 bytes and are placed at the insert offset, so their own base 0x20000000 is never
    // held against the flash. 0xFFFFF000 + 0x1000 would wrap to 0 in 32 bits.
    const LimitCase cases[] = {
        {"ends exactly at the flash end", Fill(0x800, 1), "", kIapAddress, LoadResult::Pass},
        {"one byte more", Fill(0x801, 1), "", kIapAddress, LoadResult::FileTooLarge},
        {"the whole flash from 0", Fill(kFlashSize, 1), "", 0, LoadResult::Pass},
        {"an empty file at the flash end", {}, "", kFlashSize, LoadResult::Pass},
        {"an empty file beyond the flash end", {}, "", kFlashSize + 1, LoadResult::FileTooLarge},
        {"offset 0xFFFFFFFF: no wrap-around to a small end", {1}, "", 0xFFFFFFFF, LoadResult::FileTooLarge},
        {"offset 0xFFFFF000 with 0x1000 bytes: no wrap-around to 0", Fill(0x1000, 1), "", 0xFFFFF000,
         LoadResult::FileTooLarge},
        {"HEX ending exactly at the flash end", {}, Data(0x0000, {1}) + Data(0x07FF, {2}) + kEndOfFile, kIapAddress,
         LoadResult::Pass},
        {"HEX one byte more", {}, Data(0x0000, {1}) + Data(0x0800, {2}) + kEndOfFile, kIapAddress,
         LoadResult::FileTooLarge},
        {"HEX whose own addresses lie far above the flash", {},
         LinearBase(0x2000) + Data(0x0000, Count(0xFF)) + Data(0x07FF, {1}) + kEndOfFile, kIapAddress,
         LoadResult::Pass},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.hex.empty() ? Write("image.bin", c.file) : Write("image.hex", c.hex);
        CodeBuffer buffer;
        EXPECT_EQ(buffer.Load(path, At(c.insertOffset), kFlashSize), c.result);
        if (c.result == LoadResult::Pass) {
            EXPECT_LE(buffer.Length(), kFlashSize);
        } else {
            // A refused load leaves a fresh buffer empty.
            EXPECT_EQ(buffer.State(), BufferState::Empty);
        }
    }
}

TEST_F(LoadRules, AMergedBufferMayKeepAnOlderLongerLength) {
    // Only the new file's end is held against the flash size.
    CodeBuffer buffer;
    ASSERT_EQ(buffer.Load(Write("whole.bin", Fill(kFlashSize, 1)), Code(), 0x8000), LoadResult::Pass);
    // Four bytes against a flash of 0x10 pass even though the buffer already holds 0x7800; clear
    // is false, so the older contents are kept and merged.
    ASSERT_EQ(buffer.Load(Write("small.bin", Fill(4, 2)), Code(false), 0x10), LoadResult::Pass);
    EXPECT_EQ(buffer.Length(), kFlashSize);
    EXPECT_EQ(buffer.State(), BufferState::MixedFile);
}

struct CheckSumCase {
    const char* what;
    Bytes bytes;
    const char16_t* text;
};

// Byte sums: 256 × 0xFF = 0xFF00, and 0x10000 × 0xFF = 0xFF0000, whose low 16 bits are 0. Three
// bytes of 0x80 give 0x0180, so the bytes are summed one at a time, not as 16-bit words.
TEST_F(LoadRules, TheCheckSumIsTheByteSumKeptTo16Bits) {
    const CheckSumCase cases[] = {
        {"1, 2, 3", {1, 2, 3}, u"0006"},
        {"256 bytes of 0xFF", Fill(256), u"FF00"},
        {"0x10000 bytes of 0xFF wrap to 0", Fill(0x10000), u"0000"},
        {"an empty buffer", {}, u"0000"},
        {"an odd length", Fill(3, 0x80), u"0180"},
    };
    for (const CheckSumCase& c : cases) {
        SCOPED_TRACE(c.what);
        CodeBuffer buffer;
        // A flash of 0x20800 so that the 0x10000-byte case fits.
        ASSERT_EQ(buffer.Load(Write("sum.bin", c.bytes), Code(), 0x20800), LoadResult::Pass);
        EXPECT_EQ(buffer.Display().checkSum, c.text);
        EXPECT_EQ(kelpie::CheckSumText(buffer.CheckSum()), c.text);
    }
}

TEST(LoadTexts, EachResultHasItsEntryAndBothLanguages) {
    struct {
        LoadResult result;
        int32_t entry;
        const char16_t* english;
        const char16_t* chinese;
    } const cases[] = {
        {LoadResult::Pass, 38, u"Pass", u"成功"},
        {LoadResult::Cancel, 37, u"Cancel", u"取消"},
        {LoadResult::OpenFileError, 41, u"Open file error", u"开启文件错误"},
        {LoadResult::FileTooLarge, 42, u"File is too large !", u"文件太大了"},
        {LoadResult::BadHexFile, -1, u"HEX file error", u"HEX 文件错误"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kelpie::LoadResultTextEntry(c.result), c.entry);
        EXPECT_EQ(kelpie::LoadResultText(c.result, 0), c.english);
        EXPECT_EQ(kelpie::LoadResultText(c.result, 1), c.chinese);
        EXPECT_EQ(kelpie::LoadResultText(c.result, 2), c.chinese) << "any language but 0 is Chinese";
    }
    EXPECT_EQ(kelpie::LoadOperationText(kelpie::LoadMode::Normal, 0), u"Load File");
    EXPECT_EQ(kelpie::LoadOperationText(kelpie::LoadMode::Reload, 1), u"自动重载");
    EXPECT_EQ(kelpie::LoadOperationTextEntry(kelpie::LoadMode::Reload), 21);
    EXPECT_EQ(kelpie::LoadResultText(static_cast<LoadResult>(9), 0), u"") << "a stray value reads no text";
}

TEST(LoadDirectoryOf, KeepsTheTrailingSeparator) {
    EXPECT_EQ(kelpie::LoadDirectoryOf("/home/me/fw/app.hex"), "/home/me/fw/");
    EXPECT_EQ(kelpie::LoadDirectoryOf("/app.hex"), "/");
    EXPECT_EQ(kelpie::LoadDirectoryOf("app.hex"), "");
    // Windows names folders with '\\' as well; on Linux it is part of a name.
    const bool windows = std::filesystem::path::preferred_separator == '\\';
    EXPECT_EQ(kelpie::LoadDirectoryOf("C:\\fw\\v1.2\\app.hex"), windows ? "C:\\fw\\v1.2\\" : "");
    // Where '\\' is not a separator, the last '.' starts the extension "2\\app", which is
    // upper-cased to "2\\APP".
    EXPECT_EQ(kelpie::UpperExtension("C:\\fw\\v1.2\\app"), windows ? "" : "2\\APP");
    EXPECT_EQ(kelpie::UpperExtension("C:\\fw\\v1.2\\app.hex"), "HEX");
}

}  // namespace
