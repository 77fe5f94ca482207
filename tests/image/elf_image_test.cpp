// The ELF reader on executables the Arm toolchain builds here and now, and on
// headers made by hand for what that toolchain does not make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/image/code_buffer.h"
#include "host/image/elf_image.h"
#include "host/image/elf_refusal_text.h"
#include "image_files.h"
#include "support/arm_elf.h"

namespace {

using kelpie::ElfResult;
using namespace imagetest;

constexpr uint32_t kLoaderFlashBase = 0x08000000;  // the RZ-510's flash as its core sees it
// 0x8000 bytes from 0x08000000, so the last flash byte is at 0x08007FFF.
constexpr uint32_t kLoaderFlashSize = 0x8000;

// The sizes decide where sections meet: .a at 0x08000000 ends at 0x10, .b follows at 0x10 and ends
// at 0x18, where .c starts.
const Bytes kA = Count(16, 0xA0);
const Bytes kB = Count(8, 0xB0);
const Bytes kC = Count(16, 0xC0);
const Bytes kD = Count(4, 0xD0);

// A linker script: the segments named in `phdrs`, the sections placed by `sections`,
// everything else dropped.
std::string Script(const std::string& phdrs, const std::string& sections) {
    // /DISCARD/ comes last, so only the input sections that the earlier lines place are kept.
    return "PHDRS {\n" + phdrs + "}\nSECTIONS {\n" + sections + "  /DISCARD/ : { *(*) }\n}\n";
}

struct BuiltCase {
    const char* what;
    std::string script;
    uint32_t flashBase;
    uint32_t flashSize;
    ElfResult result;
    uint32_t offset;   // Ok: where the image starts in the flash
    Bytes bytes;       // Ok: the image
    int32_t segment;   // a refusal: the segment it names (-1: none)
};

class ElfFromToolchain : public ImageFiles {
protected:
    // GTEST_SKIP in SetUp keeps the test body from running when no Arm compiler was found.
    void SetUp() override {
#ifndef KELPIE_ARM_GCC
        GTEST_SKIP() << "arm-none-eabi-gcc not installed";
#endif
    }
    // Returns the path of the built ELF file, or an empty string with the build log reported on
    // failure.
    std::string Build(const std::string& name, const std::string& script, const std::string& flags = "") {
#ifdef KELPIE_ARM_GCC
        std::string log;
        const std::string path = testsupport::BuildArmElf(KELPIE_ARM_GCC, dir_, name, script, testsupport::kElfArrays,
                                                          log, flags);
        EXPECT_FALSE(path.empty()) << log;
        return path;
#else
        return {};
#endif
    }
};

TEST_F(ElfFromToolchain, SegmentsGoToTheirLoadAddresses) {
    const std::string one = "  one PT_LOAD;\n";
    const std::string two = "  one PT_LOAD;\n  two PT_LOAD;\n";
    const std::string three = "  one PT_LOAD;\n  two PT_LOAD;\n  three PT_LOAD;\n";
    // Offsets count from flashBase. In the gap case, .a ends at 0x110 and .b starts at 0x180, so
    // 0x70 bytes of 0xFF lie between them. .data is placed at its load address 0x08000010, not its
    // RAM address. The last-byte case ends exactly at 0x8000, and .c at 0x7FF8 would end at
    // 0x8008, so it is refused.
    const BuiltCase cases[] = {
        {"one segment at the flash's start", Script(one, "  .a 0x08000000 : { KEEP(*(.a)) } :one\n"),
         kLoaderFlashBase, kLoaderFlashSize, ElfResult::Ok, 0, kA, -1},
        {"several segments back to back",
         Script(three, "  .a 0x08000000 : { KEEP(*(.a)) } :one\n  .b 0x08000010 : { KEEP(*(.b)) } :two\n"
                       "  .c 0x08000018 : { KEEP(*(.c)) } :three\n"),
         kLoaderFlashBase, kLoaderFlashSize, ElfResult::Ok, 0, Concat({kA, kB, kC}), -1},
        {"a gap between two segments is 0xFF",
         Script(two, "  .a 0x08000100 : { KEEP(*(.a)) } :one\n  .b 0x08000180 : { KEEP(*(.b)) } :two\n"),
         kLoaderFlashBase, kLoaderFlashSize, ElfResult::Ok, 0x100, Concat({kA, Fill(0x70), kB}), -1},
        {"segments listed out of address order",
         Script(two, "  .b 0x08000200 : { KEEP(*(.b)) } :one\n  .a 0x08000000 : { KEEP(*(.a)) } :two\n"),
         kLoaderFlashBase, kLoaderFlashSize, ElfResult::Ok, 0, Concat({kA, Fill(0x200 - 16), kB}), -1},
        {".data is kept at its load address behind the code, .bss in RAM is not programmed",
         Script(three, "  .a 0x08000000 : { KEEP(*(.a)) } :one\n"
                       "  .data 0x20000000 : AT(0x08000010) { KEEP(*(.data)) } :two\n"
                       "  .bss 0x20000100 (NOLOAD) : { KEEP(*(.bss)) } :three\n"),
         kLoaderFlashBase, kLoaderFlashSize, ElfResult::Ok, 0, Concat({kA, kD}), -1},
        {"a boot-ROM part's flash starts at 0", Script(one, "  .c 0x00007000 : { KEEP(*(.c)) } :one\n"), 0, 0x7800,
         ElfResult::Ok, 0x7000, kC, -1},
        {"the last byte of the flash is fine", Script(one, "  .c 0x08007FF0 : { KEEP(*(.c)) } :one\n"),
         kLoaderFlashBase, kLoaderFlashSize, ElfResult::Ok, 0x7FF0, kC, -1},
        {"a segment past the flash",
         Script(two, "  .a 0x08000000 : { KEEP(*(.a)) } :one\n  .c 0x08007FF8 : { KEEP(*(.c)) } :two\n"),
         kLoaderFlashBase, kLoaderFlashSize, ElfResult::OutsideFlash, 0, {}, 1},
        {"a segment below the flash (linked for address 0, programmed at 0x08000000)",
         Script(one, "  .a 0x00000000 : { KEEP(*(.a)) } :one\n"), kLoaderFlashBase, kLoaderFlashSize,
         ElfResult::OutsideFlash, 0, {}, 0},
        {"initialised data linked to run where it is kept: in RAM",
         Script(two, "  .a 0x08000000 : { KEEP(*(.a)) } :one\n  .data 0x20000000 : { KEEP(*(.data)) } :two\n"),
         kLoaderFlashBase, kLoaderFlashSize, ElfResult::OutsideFlash, 0, {}, 1},
        {"two segments over the same bytes",
         Script(two, "  .a 0x08000000 : { KEEP(*(.a)) } :one\n  .b 0x08000008 : { KEEP(*(.b)) } :two\n"),
         kLoaderFlashBase, kLoaderFlashSize, ElfResult::Overlap, 0, {}, 1},
        {"only .bss: nothing to program", Script(one, "  .bss 0x20000000 (NOLOAD) : { KEEP(*(.bss)) } :one\n"),
         kLoaderFlashBase, kLoaderFlashSize, ElfResult::NothingToLoad, 0, {}, -1},
    };
    // Numbers the files so that each case links its own.
    int n = 0;
    for (const BuiltCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Build("case" + std::to_string(n++) + ".elf", c.script);
        ASSERT_FALSE(path.empty());
        const std::string text = testsupport::ReadFile(path);
        const Bytes content(text.begin(), text.end());
        ASSERT_TRUE(kelpie::LooksLikeElf(content));
        kelpie::ElfImage image;
        kelpie::ElfRefusal refusal;
        // The refusal is filled even on success, with its reason matching the returned result.
        ASSERT_EQ(kelpie::ReadElfImage(content, c.flashBase, c.flashSize, image, &refusal), c.result);
        EXPECT_EQ(refusal.reason, c.result);
        if (c.result == ElfResult::Ok) {
            EXPECT_EQ(image.offset, c.offset);
            EXPECT_EQ(image.bytes, c.bytes);
        } else {
            // On a refusal no partial image is left, and the reason has a text.
            EXPECT_EQ(refusal.segment, c.segment);
            EXPECT_TRUE(image.bytes.empty());
            EXPECT_FALSE(kelpie::ElfRefusalText(refusal, 0).empty());
        }
    }
}

// A relocatable object is an ELF file too, but not one to program.
TEST_F(ElfFromToolchain, AnObjectFileIsRefused) {
    const std::string path = Build("object.o", Script("  one PT_LOAD;\n", "  .a 0 : { KEEP(*(.a)) } :one\n"), "-r");
    ASSERT_FALSE(path.empty());
    const std::string text = testsupport::ReadFile(path);
    kelpie::ElfImage image;
    kelpie::ElfRefusal refusal;
    EXPECT_EQ(kelpie::ReadElfImage(Bytes(text.begin(), text.end()), kLoaderFlashBase, kLoaderFlashSize, image, &refusal),
              ElfResult::NotExecutable);
    EXPECT_EQ(kelpie::ElfRefusalText(refusal, 0), u"not an executable");
}

// Load takes an ELF file by its content: named .bin or .hex it is still read
// as ELF, its segments at their own addresses whatever the insert offset.
TEST_F(ElfFromToolchain, LoadKnowsAnElfFileByItsContent) {
    const std::string built =
        Build("app.elf", Script("  one PT_LOAD;\n  two PT_LOAD;\n",
                                "  .a 0x08000040 : { KEEP(*(.a)) } :one\n  .b 0x08000060 : { KEEP(*(.b)) } :two\n"));
    ASSERT_FALSE(built.empty());
    const std::string text = testsupport::ReadFile(built);
    // The same bytes under each name, including no extension at all, must load the same way.
    for (const char* name : {"app.elf", "app.bin", "app.hex", "app"}) {
        SCOPED_TRACE(name);
        Write(name, text);
        kelpie::CodeBuffer buffer;
        ASSERT_EQ(buffer.Load(PathOf(name), At(0x1000), kLoaderFlashSize, kLoaderFlashBase), kelpie::LoadResult::Pass);
        // The image starts at the flash's start, not at the first segment: 0x40 bytes of 0xFF, kA
        // up to 0x50, 0x10 bytes of 0xFF, then kB at 0x60. The insert offset 0x1000 plays no part.
        EXPECT_EQ(Contents(buffer), Concat({Fill(0x40), kA, Fill(0x10), kB}));
        EXPECT_EQ(buffer.State(), kelpie::BufferState::OneFile);
    }

    // Refused as a whole: what the buffer held stays, and it says why.
    kelpie::CodeBuffer buffer;
    Write("small.bin", Count(4));
    ASSERT_EQ(buffer.Load(PathOf("small.bin"), Code(), kLoaderFlashSize, kLoaderFlashBase), kelpie::LoadResult::Pass);
    // A flash of 0x50 bytes holds segment 0 (0x40 to 0x50) but not segment 1 at 0x60, so the whole
    // file is refused even though Clear Buffer is off.
    EXPECT_EQ(buffer.Load(PathOf("app.elf"), Code(false), 0x50, kLoaderFlashBase), kelpie::LoadResult::BadElfFile);
    EXPECT_EQ(buffer.LastElfRefusal().reason, ElfResult::OutsideFlash);
    EXPECT_EQ(buffer.LastElfRefusal().segment, 1);
    // The text names the segment's index and its address in eight hex digits.
    EXPECT_EQ(kelpie::ElfRefusalText(buffer.LastElfRefusal(), 0), u"segment 1 at 0x08000060: outside the flash");
    // The refusal leaves the bytes and path of small.bin in place.
    EXPECT_EQ(Contents(buffer), Count(4));
    EXPECT_EQ(buffer.LastFilePath(), PathOf("small.bin"));
}

// The headers of files the toolchain for the parts does not make.
Bytes Header(uint8_t elfClass, uint8_t byteOrder) {
    // 64 bytes is enough for the ELF64 header too; fields that are not set stay zero, so no
    // segment table is given.
    Bytes header(64, 0);
    header[0] = 0x7F;
    header[1] = 'E';
    header[2] = 'L';
    header[3] = 'F';
    // Class 1 is 32-bit and 2 is 64-bit; byte order 1 is little-endian and 2 big-endian; byte 6
    // holds ELF version 1.
    header[4] = elfClass;
    header[5] = byteOrder;
    header[6] = 1;
    // An executable for the Arm core, in the header's own byte order.
    if (byteOrder == 2) {
        header[17] = 2;
        header[19] = 40;
    } else {
        header[16] = 2;
        header[18] = 40;
    }
    return header;
}

TEST(ElfHeaders, FilesOfAnotherShapeAreRefusedWithTheReason) {
    // Header(1, 1) passes every header check and holds no segments, as the last case shows, and
    // each other case changes one thing.
    Bytes thumbForWrongMachine = Header(1, 1);
    thumbForWrongMachine[18] = 62;  // x86-64
    Bytes cutShort = Header(1, 1);
    // 40 bytes is shorter than the 52-byte ELF32 header.
    cutShort.resize(40);
    struct Case {
        const char* what;
        Bytes content;
        ElfResult result;
        std::u16string english;
    } const cases[] = {
        {"a 64-bit file", Header(2, 1), ElfResult::Not32Bit, u"not a 32-bit ELF file"},
        {"a big-endian file", Header(1, 2), ElfResult::NotLittleEndian, u"not little-endian"},
        {"for another machine", thumbForWrongMachine, ElfResult::NotArm, u"not built for an Arm core"},
        {"a header cut short", cutShort, ElfResult::Truncated,
         u"cut short"},
        {"no identification", Count(64), ElfResult::NotElf, u"not an ELF file"},
        {"an executable without segments", Header(1, 1), ElfResult::NothingToLoad, u"no segment to program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kelpie::ElfImage image;
        kelpie::ElfRefusal refusal;
        EXPECT_EQ(kelpie::ReadElfImage(c.content, kLoaderFlashBase, kLoaderFlashSize, image, &refusal), c.result);
        EXPECT_EQ(kelpie::ElfRefusalText(refusal, 0), c.english);
        // A second selector, 1, must also give a non-empty text for every reason.
        EXPECT_FALSE(kelpie::ElfRefusalText(refusal, 1).empty());
    }
}

// A segment table that reaches past the file's end, or a segment whose bytes do.
TEST(ElfHeaders, TablesAndSegmentsPastTheFilesEndAreRefused) {
    Bytes file = Header(1, 1);
    // A 52-byte header, one 32-byte program header at 52, then four data bytes at 84: 88 bytes in
    // all.
    file.resize(52 + 32 + 4, 0);
    // Writes v little-endian, matching the header's byte order.
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(28, 52);   // e_phoff
    file[42] = 32;   // e_phentsize
    file[44] = 1;    // e_phnum
    // In the program header, 52 is p_type, 56 p_offset, 64 p_paddr, 68 p_filesz and 72 p_memsz;
    // the load address goes in p_paddr.
    put32(52, 1);    // PT_LOAD
    put32(56, 84);   // its bytes right behind the table
    put32(64, 0x08000000);
    put32(68, 4);
    put32(72, 4);
    kelpie::ElfImage image;
    ASSERT_EQ(kelpie::ReadElfImage(file, kLoaderFlashBase, kLoaderFlashSize, image), ElfResult::Ok);
    EXPECT_EQ(image.bytes.size(), 4u);

    Bytes longSegment = file;
    // Five bytes from 84 would end at 89, one byte past the file.
    longSegment[68] = 5;
    EXPECT_EQ(kelpie::ReadElfImage(longSegment, kLoaderFlashBase, kLoaderFlashSize, image), ElfResult::Truncated);
    Bytes manyEntries = file;
    // Two entries need a table reaching 52 + 64 = 116 bytes, beyond the file's 88.
    manyEntries[44] = 2;
    EXPECT_EQ(kelpie::ReadElfImage(manyEntries, kLoaderFlashBase, kLoaderFlashSize, image), ElfResult::Truncated);
    Bytes tableFarAway = file;
    // The top byte of e_phoff makes the table start at 0xFF000034, far past the end.
    tableFarAway[31] = 0xFF;
    EXPECT_EQ(kelpie::ReadElfImage(tableFarAway, kLoaderFlashBase, kLoaderFlashSize, image), ElfResult::Truncated);
}

}  // namespace
