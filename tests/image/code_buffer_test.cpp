// Load through real files: placement, merging, states, the display, and what a failure keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "host/image/check_sum.h"
#include "host/image/code_buffer.h"
#include "image_files.h"

namespace {

using kelpie::BufferState;
using kelpie::CodeBuffer;
using kelpie::InsertArea;
using kelpie::LoadResult;
using namespace imagetest;

// Dump Info steps put these 256 bytes in place of whatever the buffer held.
const Bytes kDevice = Count(256, 0x40);

// One thing that happens to the buffer: a load of a named file, or a Dump Info.
struct Step {
    std::string file;  // empty: a Dump Info with kDevice
    InsertArea area;
};

struct SequenceCase {
    const char* what;
    std::vector<Step> steps;
    BufferState state;
    Bytes bytes;
    bool mixed;  // the file name line carries " (Mixed file)"
};

class LoadSequence : public ImageFiles {
protected:
    // Each test gets these files afresh. c.hex sets a linear base and has records at 0 and 4, so
    // its image is C0 C1 FF FF C4: lowest address first, with the hole filled by 0xFF.
    void SetUp() override {
        Write("a.bin", Count(0x100));
        Write("b.bin", Fill(0x10, 0xBB));
        Write("kilo.bin", Count(1024, 7));
        Write("empty.bin", Bytes{});
        Write("c.hex", LinearBase(0x0800) + Data(0x0000, {0xC0, 0xC1}) + Data(0x0004, {0xC4}) + kEndOfFile);
    }
};

TEST_F(LoadSequence, Cases) {
    const Bytes a = Count(0x100);
    const Bytes b = Fill(0x10, 0xBB);
    // The 16 bytes of b overwrite a from 0x20 to 0x2F and a resumes at 0x30, so the length stays
    // 0x100.
    const Bytes aWithB = Concat({Count(0x20), b, Count(0xD0, 0x30)});
    // A false second argument to At or Code loads without Clear Buffer, and the default clears
    // first. In the merge past the end, b at 0 ends at 0x10 and b at 0x18 leaves 8 bytes of 0xFF
    // between them, 0x28 bytes in all.
    const SequenceCase cases[] = {
        {"1024 bytes at the data area with Clear Buffer: 0x7000 of 0xFF, then the file",
         {{"kilo.bin", At(kIapAddress)}}, BufferState::OneFile, Concat({Fill(0x7000), Count(1024, 7)}), false},
        {"HEX: the image starts at the lowest address and lands at the insert offset",
         {{"c.hex", At(0x10)}}, BufferState::OneFile, Concat({Fill(0x10), {0xC0, 0xC1, 0xFF, 0xFF, 0xC4}}), false},
        {"an empty file at offset 0", {{"empty.bin", Code()}}, BufferState::OneFile, {}, false},
        {"a first load without Clear Buffer is still one file", {{"a.bin", Code(false)}}, BufferState::OneFile, a,
         false},
        {"a merge that ends inside the buffer keeps its length",
         {{"a.bin", Code()}, {"b.bin", At(0x20, false)}}, BufferState::MixedFile, aWithB, true},
        {"a merge past the end grows the buffer, with 0xFF in the gap",
         {{"b.bin", Code()}, {"b.bin", At(0x18, false)}}, BufferState::MixedFile,
         Concat({b, Fill(8), b}), true},
        {"a third file keeps the buffer mixed",
         {{"a.bin", Code()}, {"b.bin", At(0x20, false)}, {"b.bin", At(0x20, false)}}, BufferState::MixedFile, aWithB,
         true},
        {"Clear Buffer after a merge: one file again",
         {{"a.bin", Code()}, {"b.bin", At(0x20, false)}, {"b.bin", At(0x8)}}, BufferState::OneFile,
         Concat({Fill(8), b}), false},
        {"a load after Dump Info replaces the device data without Clear Buffer",
         {{"a.bin", Code()}, {"", {}}, {"b.bin", At(0x4, false)}}, BufferState::OneFile, Concat({Fill(4), b}), false},
    };
    // Each case runs on a new buffer, and a step that fails stops the case, because later steps
    // would build on a wrong buffer.
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        CodeBuffer buffer;
        for (const Step& step : c.steps) {
            if (step.file.empty()) {
                buffer.SetDeviceData(kDevice);
            } else {
                ASSERT_EQ(buffer.Load(PathOf(step.file), step.area, kFlashSize), LoadResult::Pass) << step.file;
            }
        }
        // Every case ends with a file load, so this is the path the buffer should remember and
        // show.
        const std::string last = PathOf(c.steps.back().file);
        EXPECT_EQ(buffer.State(), c.state);
        EXPECT_EQ(Contents(buffer), c.bytes);
        EXPECT_EQ(buffer.Length(), c.bytes.size());
        const std::u16string path(last.begin(), last.end());  // the temp folder's name is ASCII
        EXPECT_EQ(buffer.Display().fileName, c.mixed ? path + u" (Mixed file)" : path);
        EXPECT_EQ(buffer.Display().fileSize, kelpie::FileSizeText(buffer.Length()));
        EXPECT_EQ(buffer.LastFilePath(), last);
    }
}

TEST_F(LoadSequence, TheDataAreaLoadShowsItsSizeAndSum) {
    CodeBuffer buffer;
    ASSERT_EQ(buffer.Load(PathOf("kilo.bin"), At(kIapAddress), kFlashSize), LoadResult::Pass);
    // 0x7000 bytes of padding plus 1024 file bytes is 29696, shown in decimal: the size is the
    // buffer's length, not the file's.
    EXPECT_EQ(buffer.Display().fileSize, u"29696");
    // 0x7000 bytes of 0xFF sum to 0x6F9000; the file adds 1024 bytes counting up from 7.
    uint32_t sum = 0x7000 * 0xFF;
    for (uint8_t v : Count(1024, 7)) sum += v;
    // The check sum is the byte sum kept to its low 16 bits, hence the casts.
    EXPECT_EQ(buffer.CheckSum(), static_cast<uint16_t>(sum));
    EXPECT_EQ(buffer.Display().checkSum, kelpie::CheckSumText(static_cast<uint16_t>(sum)));
}

TEST_F(LoadSequence, TheEmptyFileShowsZeroSizeAndSum) {
    CodeBuffer buffer;
    ASSERT_EQ(buffer.Load(PathOf("empty.bin"), Code(), kFlashSize), LoadResult::Pass);
    // An empty file still passes; its size shows as 0, its sum as four zero digits, and the
    // extension is kept upper-case.
    EXPECT_EQ(buffer.Display().fileSize, u"0");
    EXPECT_EQ(buffer.Display().checkSum, u"0000");
    EXPECT_EQ(buffer.LastFileExt(), "BIN");
}

// Everything a failed load must leave alone.
struct Snapshot {
    Bytes bytes;
    BufferState state;
    kelpie::BufferDisplay display;
    std::string lastFilePath;
    std::string lastFileExt;

    // The bytes are copied into a vector, so later changes to the buffer cannot alter the
    // snapshot.
    explicit Snapshot(const CodeBuffer& b)
        : bytes(b.Bytes().begin(), b.Bytes().end()),
          state(b.State()),
          display(b.Display()),
          lastFilePath(b.LastFilePath()),
          lastFileExt(b.LastFileExt()) {}
    bool operator==(const Snapshot& o) const {
        // The display is compared text by text: file name, size and sum.
        return bytes == o.bytes && state == o.state && display.fileName == o.display.fileName &&
               display.fileSize == o.display.fileSize && display.checkSum == o.display.checkSum &&
               lastFilePath == o.lastFilePath && lastFileExt == o.lastFileExt;
    }
};

struct FailureCase {
    const char* what;
    std::string file;
    std::optional<InsertArea> area;
    LoadResult result;
};

TEST_F(LoadSequence, AFailedLoadChangesNothing) {
    // These files are made for this test only, and each one leads to one refusal in the table
    // below.
    Write("big.bin", Fill(0x801, 0x11));
    // Records at 0 and 0x7800 make a span of 0x7801 bytes, more than the flash.
    Write("wide.hex", Data(0x0000, {1}) + Data(0x7800, {2}) + kEndOfFile);
    // Base 0xFFFF with offset 0xFFFF puts the first byte at 0xFFFFFFFF and the second beyond
    // 32-bit addresses.
    Write("top.hex", LinearBase(0xFFFF) + Data(0xFFFF, {1, 2}) + kEndOfFile);
    // One character of the second record is changed, so its checksum no longer matches its
    // content.
    Write("broken.hex", Data(0x0000, {1}) + Data(0x0001, {2}).replace(3, 1, "1") + kEndOfFile);
    Write("no_end.hex", Data(0x0000, {1, 2, 3}));
    // These are binary bytes, not HEX text, under a .hex name.
    Write("random.hex", Count(3000, 0x5A));
    // A folder named like a data file cannot be opened as one.
    std::filesystem::create_directory(PathOf("folder.bin"));
    const FailureCase cases[] = {
        {"insert-area dialog cancelled", "b.bin", std::nullopt, LoadResult::Cancel},
        {"no such file", "missing.bin", At(0), LoadResult::OpenFileError},
        {"a folder", "folder.bin", At(0), LoadResult::OpenFileError},
        {"a device, not a file", "/dev/zero", At(0), LoadResult::OpenFileError},
        {"a raw image past the flash end", "big.bin", At(kIapAddress), LoadResult::FileTooLarge},
        {"a HEX span larger than the flash", "wide.hex", At(0), LoadResult::FileTooLarge},
        {"a HEX record past 0xFFFFFFFF", "top.hex", At(0), LoadResult::FileTooLarge},
        {"an insert offset of 0xFFFFFFFF", "b.bin", At(0xFFFFFFFF), LoadResult::FileTooLarge},
        {"a HEX record with a bad checksum", "broken.hex", At(0), LoadResult::BadHexFile},
        {"a HEX file without its end-of-file record", "no_end.hex", At(0), LoadResult::BadHexFile},
        {"random bytes named .hex", "random.hex", At(0), LoadResult::BadHexFile},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        CodeBuffer buffer;
        // Each case starts from a mixed buffer: a.bin with c.hex merged at 0x20.
        ASSERT_EQ(buffer.Load(PathOf("a.bin"), Code(), kFlashSize), LoadResult::Pass);
        ASSERT_EQ(buffer.Load(PathOf("c.hex"), At(0x20, false), kFlashSize), LoadResult::Pass);
        // The edit is held by no file, so a failed load that rebuilt the buffer from its files
        // would lose it and the snapshot would differ.
        buffer.EditableBytes()[0] = 0x99;
        const Snapshot before(buffer);
        // Absolute paths such as /dev/zero are used as given, and other names live in the test
        // folder.
        const std::string path = c.file.front() == '/' ? c.file : PathOf(c.file);
        EXPECT_EQ(buffer.Load(path, c.area, kFlashSize), c.result);
        EXPECT_TRUE(Snapshot(buffer) == before);
        // The remembered placement survives too: a reload puts c.hex back at 0x20.
        EXPECT_EQ(buffer.Reload(kFlashSize), LoadResult::Pass);
        EXPECT_EQ(buffer.Bytes()[0x20], 0xC0);
    }
}

TEST_F(LoadSequence, ABrokenHexFileSaysWhereAndWhy) {
    Write("cut.hex", Data(0x0000, {1, 2}) + Data(0x0002, {3, 4}).substr(0, 10) + "\r\n" + kEndOfFile);
    CodeBuffer buffer;
    ASSERT_EQ(buffer.Load(PathOf("cut.hex"), Code(), kFlashSize), LoadResult::BadHexFile);
    EXPECT_EQ(buffer.LastHexRefusal().reason, kelpie::HexResult::Truncated);
    EXPECT_EQ(buffer.LastHexRefusal().line, 2u);
    // A failed first load leaves the buffer as it was: empty.
    EXPECT_EQ(buffer.Length(), 0u);
    EXPECT_EQ(buffer.State(), BufferState::Empty);
    // A later good load leaves no stale reason behind.
    ASSERT_EQ(buffer.Load(PathOf("c.hex"), Code(), kFlashSize), LoadResult::Pass);
    EXPECT_EQ(buffer.LastHexRefusal().reason, kelpie::HexResult::Ok);
}

TEST_F(LoadSequence, DumpInfoKeepsTheDisplayAndForgetsTheFile) {
    CodeBuffer buffer;
    ASSERT_EQ(buffer.Load(PathOf("a.bin"), Code(), kFlashSize), LoadResult::Pass);
    const kelpie::BufferDisplay shown = buffer.Display();
    buffer.SetDeviceData(kDevice);
    EXPECT_EQ(buffer.State(), BufferState::DeviceData);
    EXPECT_EQ(Contents(buffer), kDevice);
    // Dump Info keeps the name and sum shown for a.bin but forgets the path and extension, so a
    // reload has no file to open.
    EXPECT_EQ(buffer.Display().fileName, shown.fileName);
    EXPECT_EQ(buffer.Display().fileSize, u"256");  // a.bin was 256 bytes too
    EXPECT_EQ(buffer.Display().checkSum, shown.checkSum);
    EXPECT_EQ(buffer.LastFilePath(), "");
    EXPECT_EQ(buffer.LastFileExt(), "");
    EXPECT_EQ(buffer.Reload(kFlashSize), LoadResult::OpenFileError) << "nothing left to reload";
}

TEST_F(LoadSequence, ClearEmptiesEverything) {
    CodeBuffer buffer;
    ASSERT_EQ(buffer.Load(PathOf("a.bin"), Code(), kFlashSize), LoadResult::Pass);
    buffer.Clear();
    EXPECT_EQ(buffer.State(), BufferState::Empty);
    EXPECT_EQ(buffer.Length(), 0u);
    EXPECT_EQ(buffer.Display().fileName, u"");
    EXPECT_EQ(buffer.Display().fileSize, u"");
    EXPECT_EQ(buffer.Display().checkSum, u"");
    EXPECT_EQ(buffer.LastFilePath(), "");
    EXPECT_EQ(buffer.Reload(kFlashSize), LoadResult::OpenFileError);
}

TEST_F(LoadSequence, EditsAreKeptByAMergeButNotShownUntilALoad) {
    CodeBuffer buffer;
    ASSERT_EQ(buffer.Load(PathOf("a.bin"), Code(), kFlashSize), LoadResult::Pass);
    const std::u16string shownSum = buffer.Display().checkSum;
    // The edit changes CheckSum, which is computed from the bytes held now, but not the sum shown,
    // which only a load refreshes.
    buffer.EditableBytes()[0x80] = 0x00;
    EXPECT_EQ(buffer.Display().checkSum, shownSum);
    EXPECT_NE(kelpie::CheckSumText(buffer.CheckSum()), shownSum);
    // b.bin covers only 0 to 0xF, so the edit at 0x80 survives the merge, and the shown sum now
    // includes it.
    ASSERT_EQ(buffer.Load(PathOf("b.bin"), At(0, false), kFlashSize), LoadResult::Pass);
    EXPECT_EQ(buffer.Bytes()[0x80], 0x00);
    EXPECT_EQ(buffer.Display().checkSum, kelpie::CheckSumText(buffer.CheckSum()));
}

TEST_F(LoadSequence, ReloadOfOneFileReplacesItAtTheSamePlace) {
    CodeBuffer buffer;
    ASSERT_EQ(buffer.Load(PathOf("a.bin"), At(0x10), kFlashSize), LoadResult::Pass);
    // The reload uses the remembered offset 0x10 and clears first, so the old tail is gone: 0x10 +
    // 4 = 20 bytes.
    Write("a.bin", Fill(4, 0xAB));  // rebuilt, and shorter
    ASSERT_EQ(buffer.Reload(kFlashSize), LoadResult::Pass);
    EXPECT_EQ(Contents(buffer), Concat({Fill(0x10), Fill(4, 0xAB)}));
    EXPECT_EQ(buffer.State(), BufferState::OneFile);
    const std::string path = PathOf("a.bin");
    EXPECT_EQ(buffer.Display().fileName, std::u16string(path.begin(), path.end()));
    EXPECT_EQ(buffer.Display().fileSize, u"20");
}

TEST_F(LoadSequence, ReloadIntoAMixedBufferMerges) {
    CodeBuffer buffer;
    ASSERT_EQ(buffer.Load(PathOf("a.bin"), Code(), kFlashSize), LoadResult::Pass);
    ASSERT_EQ(buffer.Load(PathOf("b.bin"), At(0x20, false), kFlashSize), LoadResult::Pass);
    // The reload merges the two new bytes at 0x20 over the buffer as it is, so the rest of the old
    // b.bin, 0xE bytes of 0xBB, stays.
    Write("b.bin", Fill(2, 0xCD));
    ASSERT_EQ(buffer.Reload(kFlashSize), LoadResult::Pass);
    EXPECT_EQ(Contents(buffer), Concat({Count(0x20), Fill(2, 0xCD), Fill(0xE, 0xBB), Count(0xD0, 0x30)}));
    EXPECT_EQ(buffer.State(), BufferState::MixedFile);
    const std::string path = PathOf("b.bin");
    EXPECT_EQ(buffer.Display().fileName, std::u16string(path.begin(), path.end()) + u" (Mixed file)");
}

// Which files the buffer holds and where each went: for the record of what
// was programmed.
TEST_F(LoadSequence, TheFilesOfTheBufferAndTheirPlaces) {
    using Files = std::vector<std::pair<std::string, uint32_t>>;
    // Flattens Files into pairs of path and insert offset, so whole lists can be compared.
    const auto files = [](const CodeBuffer& b) {
        Files out;
        for (const kelpie::LoadedFile& f : b.Files()) out.emplace_back(f.path, f.insertOffset);
        return out;
    };
    CodeBuffer buffer;
    ASSERT_EQ(buffer.Load(PathOf("a.bin"), Code(), kFlashSize), LoadResult::Pass);
    ASSERT_EQ(buffer.Load(PathOf("b.bin"), At(0x20, false), kFlashSize), LoadResult::Pass);
    EXPECT_EQ(files(buffer), (Files{{PathOf("a.bin"), 0}, {PathOf("b.bin"), 0x20}}));
    ASSERT_EQ(buffer.Reload(kFlashSize), LoadResult::Pass);  // merged again, not twice
    EXPECT_EQ(files(buffer), (Files{{PathOf("a.bin"), 0}, {PathOf("b.bin"), 0x20}}));
    // A failed load adds no entry.
    EXPECT_EQ(buffer.Load(PathOf("missing.bin"), At(0x40, false), kFlashSize), LoadResult::OpenFileError);
    EXPECT_EQ(files(buffer).size(), 2u);
    // A load that clears the buffer starts the list anew.
    ASSERT_EQ(buffer.Load(PathOf("kilo.bin"), At(0x100), kFlashSize), LoadResult::Pass);  // cleared first
    EXPECT_EQ(files(buffer), (Files{{PathOf("kilo.bin"), 0x100}}));
    ASSERT_EQ(buffer.Reload(kFlashSize), LoadResult::Pass);
    EXPECT_EQ(files(buffer), (Files{{PathOf("kilo.bin"), 0x100}}));
    buffer.SetDeviceData(kDevice);
    // Device data comes from no file, so the list is empty.
    EXPECT_TRUE(buffer.Files().empty());
    ASSERT_EQ(buffer.Load(PathOf("a.bin"), At(0x10, false), kFlashSize), LoadResult::Pass);  // device data is replaced
    EXPECT_EQ(files(buffer), (Files{{PathOf("a.bin"), 0x10}}));
    buffer.Clear();
    EXPECT_TRUE(buffer.Files().empty());
}

TEST_F(LoadSequence, ReloadOfAVanishedFileChangesNothing) {
    CodeBuffer buffer;
    ASSERT_EQ(buffer.Load(PathOf("a.bin"), Code(), kFlashSize), LoadResult::Pass);
    const Snapshot before(buffer);
    std::filesystem::remove(PathOf("a.bin"));
    EXPECT_EQ(buffer.Reload(kFlashSize), LoadResult::OpenFileError);
    // A missing file makes Reload fail with everything kept as it was.
    EXPECT_TRUE(Snapshot(buffer) == before);
}

TEST_F(LoadSequence, TheFileNameLineIsUtf16OfTheUtf8Path) {
    const std::string path = Write("固件 v2.bin", Bytes{1});
    CodeBuffer buffer;
    ASSERT_EQ(buffer.Load(path, Code(), kFlashSize), LoadResult::Pass);
    // The folder part is widened byte by byte, which holds for its ASCII name; the file's own name
    // must come out as UTF-16 of its UTF-8 bytes.
    const std::string folder = dir_.Path().string() + "/";
    EXPECT_EQ(buffer.Display().fileName, std::u16string(folder.begin(), folder.end()) + u"固件 v2.bin");
}

}  // namespace
