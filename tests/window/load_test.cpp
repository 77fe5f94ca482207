// Load from the window: the open-file dialog, the insert-area dialog, the
// code buffer in the hex view, the boxes and the message line.
#include <filesystem>
#include <regex>

#include "load_fixture.h"
#include "platform/utf.h"
#include "support/arm_elf.h"

namespace window_test {
namespace {

// The folder as the window keeps it: with the system's separator at its end.
std::u16string FolderText(const std::filesystem::path& folder) {
    // preferred_separator is '/' on POSIX and a backslash on Windows, so the expected text follows
    // the platform the tests run on.
    return platform::Utf8ToUtf16(folder.string() + char(std::filesystem::path::preferred_separator));
}

TEST_F(Load, AnImageIntoTheDataArea) {
    CKelpie_APDlg& w = Open();
    const std::string path = File("data.bin", 1024, 0x11);
    // Data area chosen, no address typed and the buffer cleared first; the image lands at 0x7000,
    // as the checks below show.
    LoadWith({path, true});
    // 29696 is 0x7400: the 0x7000 bytes before the data area plus the 1024-byte image, the same as
    // the view length checked below.
    EXPECT_EQ(w.GetDlgItemText(IDC_FILE_SIZE), u"29696");
    EXPECT_EQ(w.GetDlgItemText(IDC_CHECK_SUM), u"D400") << "0x7000 x 0xFF + 1024 x 0x11, modulo 0x10000";
    EXPECT_EQ(w.GetDlgItemText(IDC_FILE_NAME), platform::Utf8ToUtf16(path));
    EXPECT_EQ(w.HexView().Length(), 0x7400u);
    EXPECT_EQ(w.HexView().Data()[0x7000], 0x11);
    EXPECT_EQ(w.HexView().Data()[0x6FFF], 0xFF);
    EXPECT_EQ(w.State(), BufferState::OneFile);
    EXPECT_TRUE(w.IsControlEnabled(IDC_UPDATE));
    EXPECT_TRUE(w.IsControlEnabled(IDC_RE_UPDATE));
    // The message line counts from 000 and ends with a bracketed number with three decimals, a
    // double quote, then CR LF.
    EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - Load File =>Pass   \\[\\d+\\.\\d{3}\"\\]\r\n"))) << Pane();
    EXPECT_EQ(w.LoadFolder(), FolderText(dir_.Path()));
    EXPECT_EQ(lastRequest_.filters.size(), 4u) << "images, all files, recipes, ELF executables";
    EXPECT_EQ(lastRequest_.filters[3].pattern, u"*.elf;*.axf;*.out");
    EXPECT_EQ(lastRequest_.filters[0].label, u"Inter Hex/Binary (*.hex; *.bin)");
    EXPECT_TRUE(uit::CaptureToPng(w, Screenshot("main_window_loaded.png")));

    // A second file merged into the code area: the longer length stays.
    const std::string code = File("code.bin", 16, 0x22);
    // Code area, no address and clearBuffer false: the buffer stays in place, the 16 bytes
    // overwrite offsets 0 to 15, and the data at 0x7000 remains.
    LoadWith({code, false, u"", false});
    EXPECT_EQ(w.GetDlgItemText(IDC_FILE_SIZE), u"29696");
    EXPECT_EQ(w.GetDlgItemText(IDC_FILE_NAME), platform::Utf8ToUtf16(code) + u" (Mixed file)");
    EXPECT_EQ(w.State(), BufferState::MixedFile);
    EXPECT_EQ(w.HexView().Data()[0], 0x22);
    EXPECT_EQ(w.HexView().Data()[0x7000], 0x11);
    EXPECT_NE(Pane().find("001 - Load File =>Pass"), std::string::npos);

    // The next opening starts in the remembered folder.
    LoadWith({std::nullopt});
    // After a successful load the folder of that image, not the home folder, is offered.
    EXPECT_EQ(lastRequest_.initialFolder, FolderText(dir_.Path()));
    EXPECT_EQ(Pane().find("002 - "), std::string::npos) << "a cancelled file choice logs nothing";
}

// Every case runs against a buffer holding one 100-byte file of 0x33, and each check compares with
// that state.
TEST_F(Load, FailuresChangeNothing) {
    CKelpie_APDlg& w = Open();
    LoadWith({File("first.bin", 100, 0x33)});
    const std::u16string size = w.GetDlgItemText(IDC_FILE_SIZE);

    struct Case {
        Answers answers;
        const char* message;
    };
    // Cases: an image too long for the code area, a one-byte image at address FFFFFFFF, a path
    // that does not exist, and an insert-area dialog closed with Cancel.
    const Case cases[] = {
        {{File("big.bin", 0x7801, 0x44)}, "File is too large !"},
        {{File("x.bin", 1, 0x55), true, u"FFFFFFFF"}, "File is too large !"},
        {{dir_.File("missing.bin")}, "Open file error"},
        {{File("y.bin", 1, 0x66), false, u"", true, true}, "Cancel"},
    };
    for (const Case& c : cases) {
        LoadWith(c.answers);
        EXPECT_NE(Pane().rfind(c.message), std::string::npos) << c.message;
        EXPECT_EQ(w.GetDlgItemText(IDC_FILE_SIZE), size);
        EXPECT_EQ(w.HexView().Length(), 100u);
        EXPECT_EQ(w.HexView().Data()[0], 0x33);
        EXPECT_EQ(w.State(), BufferState::OneFile);
    }
}

// A broken HEX file is refused whole: a box says where and why, in the
// window's language, and the buffer keeps what it held.
TEST_F(Load, ABrokenHexFileIsRefusedWithABox) {
    struct Case {
        const char* settings;
        std::string content;
        const char* pane;
        std::u16string box;
        std::u16string caption;
    };
    // The good record holds 01 02 0C at address 0; its checksum EE brings the record's byte sum to
    // 0x100.
    const std::string good = ":0300000001020CEE\r\n";
    const std::string bad = ":0300030004050FE7\r\n";  // its checksum should be EE
    const Case cases[] = {
        {"[Setting]\nLanguage=0\n", good + bad + ":00000001FF\r\n", "HEX file error", u"line 2: checksum mismatch",
         u"HEX file error"},
        {"[Setting]\nLanguage=0\n", good, "HEX file error", u"line 2: no end-of-file record", u"HEX file error"},
        {"[Setting]\nLanguage=1\n", good + ":030003000405\r\n", "HEX 文件错误", u"第 2 行：记录不完整",
         u"HEX 文件错误"},
        {"[Setting]\nLanguage=1\n", "garbage\n", "HEX 文件错误", u"第 1 行：不是 HEX 记录", u"HEX 文件错误"},
    };
    for (const Case& c : cases) {
        // Tags any failure with the expected box text's length.
        SCOPED_TRACE(c.box.size());
        // A fresh window per case makes its Language setting take effect from the start.
        CKelpie_APDlg& w = Open(c.settings);
        LoadWith({File("first.bin", 100, 0x33)});
        ASSERT_TRUE(boxes_.empty());
        const std::string path = dir_.File("broken.hex");
        testsupport::WriteFile(path, c.content);
        LoadWith({path});
        ASSERT_EQ(boxes_.size(), 1u);
        // The box text is the file's path, a newline, then the line number and reason.
        EXPECT_EQ(boxes_[0].text, platform::Utf8ToUtf16(path) + u"\n" + c.box);
        EXPECT_EQ(boxes_[0].caption, c.caption);
        EXPECT_EQ(boxes_[0].style, ui::MB_OK);
        // The broken load is the window's second, entry 001, and the pattern requires it to be the
        // pane's last entry, carrying the localised error.
        EXPECT_TRUE(std::regex_search(Pane(), std::regex(std::string("001 - .* =>") + c.pane + "   \\[\\d+\\.\\d{3}\"\\]\r\n$")))
            << Pane();
        EXPECT_EQ(w.HexView().Length(), 100u);
        EXPECT_EQ(w.HexView().Data()[0], 0x33);
        EXPECT_EQ(w.GetDlgItemText(IDC_FILE_SIZE), u"100");
        EXPECT_EQ(w.State(), BufferState::OneFile);
        EXPECT_EQ(w.GetDlgItemText(IDC_FILE_NAME), platform::Utf8ToUtf16(dir_.File("first.bin")));
        boxes_.clear();
        // Clearing the recorded boxes and destroying the window lets the next case start with
        // none.
        w.Destroy();
    }
}

// An executable from the Arm toolchain: its segments go where they are linked
// for, whatever the insert area says; one that does not fit is refused with a
// box that names the segment.
TEST_F(Load, AnElfFileGoesWhereItsSegmentsSay) {
#ifndef KELPIE_ARM_GCC
    GTEST_SKIP() << "arm-none-eabi-gcc not installed";
#else
    auto build = [&](const std::string& name, const std::string& sections) {
        std::string log;
        // The linker script puts each kept section into its own PT_LOAD header and discards all
        // other input sections, so each file has the two loadable segments named in PHDRS.
        const std::string path = testsupport::BuildArmElf(
            KELPIE_ARM_GCC, dir_, name,
            "PHDRS {\n  one PT_LOAD;\n  two PT_LOAD;\n}\nSECTIONS {\n" + sections + "  /DISCARD/ : { *(*) }\n}\n",
            testsupport::kElfArrays, log);
        EXPECT_FALSE(path.empty()) << log;
        return path;
    };
    const std::string good =
        build("app.elf", "  .a 0x08000100 : { KEEP(*(.a)) } :one\n  .b 0x08000200 : { KEEP(*(.b)) } :two\n");
    const std::string past =
        build("past.elf", "  .a 0x08000000 : { KEEP(*(.a)) } :one\n  .c 0x08007FF8 : { KEEP(*(.c)) } :two\n");
    ASSERT_FALSE(good.empty() || past.empty());

    CKelpie_APDlg& w = Open("[Setting]\nLastPartNo=6\n");  // the RZ-510: its flash at 0x08000000
    // Data area and address 7000 are asked for, yet the buffer follows the segments: .a at offset
    // 0x100 from the flash base 0x08000000, .b at 0x200.
    LoadWith({good, true, u"7000"});
    // 0x208 is 0x200 plus the eight bytes the .b segment adds; the gap below 0x100 holds 0xFF.
    ASSERT_EQ(w.HexView().Length(), 0x208u);
    EXPECT_EQ(w.HexView().Data()[0x0FF], 0xFF);
    EXPECT_EQ(w.HexView().Data()[0x100], 0xA0);
    EXPECT_EQ(w.HexView().Data()[0x200], 0xB0);
    EXPECT_TRUE(boxes_.empty());

    LoadWith({past});
    // Segments are counted from zero here: segment 1 is .c, placed in the second header.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, platform::Utf8ToUtf16(past) + u"\nsegment 1 at 0x08007FF8: outside the flash");
    EXPECT_EQ(boxes_[0].caption, u"ELF file error");
    EXPECT_NE(Pane().rfind("ELF file error"), std::string::npos) << Pane();
    EXPECT_EQ(w.HexView().Length(), 0x208u) << "the buffer keeps what it held";
#endif
}

TEST_F(Load, EditsInTheViewSurviveAMerge) {
    CKelpie_APDlg& w = Open();
    LoadWith({File("a.bin", 32, 0x00)});
    // With modifying on, the view takes typing; two hex digits make the one byte 0xAB at offset 0.
    uit::Click(w, IDC_ENABLE_MODIFY);
    uit::ShowAndActivate(w.HexView());
    uit::TypeText(w.HexView(), U"AB");
    ASSERT_EQ(w.HexView().Data()[0], 0xAB);
    // Address "10" is read as 0x10, and clearBuffer false keeps the typed byte at 0.
    LoadWith({File("b.bin", 4, 0x77), true, u"10", false});
    EXPECT_EQ(w.HexView().Data()[0], 0xAB) << "the edited byte is kept";
    EXPECT_EQ(w.HexView().Data()[0x10], 0x77);
}

TEST_F(Load, ChoosingAPartEmptiesTheBuffer) {
    CKelpie_APDlg& w = Open("[Setting]\nLastPartNo=6\n");
    LoadWith({File("fw.bin", 64, 0x12)});
    EXPECT_TRUE(w.IsControlEnabled(IDC_UPDATE));
    EXPECT_FALSE(w.IsControlEnabled(IDC_RE_UPDATE)) << "no repeat for the loader part";
    // Choosing a part entry, even the one already chosen, clears the buffer and every field tied
    // to it and disables Update.
    uit::ChooseComboEntry(w, IDC_PART, 0);  // the same part again
    EXPECT_EQ(w.HexView().Length(), 0u);
    EXPECT_EQ(w.GetDlgItemText(IDC_FILE_NAME), u"");
    EXPECT_EQ(w.GetDlgItemText(IDC_FILE_SIZE), u"");
    EXPECT_EQ(w.GetDlgItemText(IDC_CHECK_SUM), u"");
    EXPECT_FALSE(w.IsControlEnabled(IDC_UPDATE));
    EXPECT_EQ(w.State(), BufferState::Empty);
}

}  // namespace
}  // namespace window_test
