// Names as hostile as a line can make them, and what each writer makes of them.
#include <gtest/gtest.h>

#include "records/safe_text.h"

namespace records {
namespace {

struct Case {
    std::string given;
    std::string utf8;     // for JSON and HTML
    std::string visible;  // for a terminal
    std::string csv;
};

TEST(SafeText, EachWriterGetsTextItsReaderCannotMisread) {
    const std::string fffd = "\xEF\xBF\xBD";
    const std::vector<Case> cases = {
        {"line-7", "line-7", "line-7", "line-7"},
        {"\xE7\xBA\xBF 7", "\xE7\xBA\xBF 7", "\xE7\xBA\xBF 7", "\xE7\xBA\xBF 7"},  // Chinese stays
        {"st\xFF" "a", "st" + fffd + "a", "st\\xFFa", "st" + fffd + "a"},
        // A truncated sequence is one replacement; the byte after it is kept.
        {"\xE7\xBA" "A", fffd + "A", "\\xE7\\xBAA", fffd + "A"},
        // Overlong forms and surrogates are not UTF-8.
        {"\xC0\xAF", fffd + fffd, "\\xC0\\xAF", fffd + fffd},
        {"\xED\xA0\x80", fffd + fffd + fffd, "\\xED\\xA0\\x80", fffd + fffd + fffd},
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd, "\\xF4\\x90\\x80\\x80", fffd + fffd + fffd + fffd},
        // Terminal control: escape sequences, bell, DEL and C1 controls are shown.
        {"\x1B[2J\x07", "\x1B[2J\x07", "\\x1B[2J\\x07", "\\x1B[2J\\x07"},
        {"a\x7F\xC2\x9B" "b", "a\x7F\xC2\x9B" "b", "a\\x7F\\xC2\\x9Bb", "a\\x7F\\xC2\\x9Bb"},
        // Spreadsheet formulas become text; quotes and separators are quoted.
        {"=HYPERLINK(\"http://x\",\"y\")", "=HYPERLINK(\"http://x\",\"y\")", "=HYPERLINK(\"http://x\",\"y\")",
         "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"+1", "+1", "+1", "\"'+1\""},
        {"-2+3", "-2+3", "-2+3", "\"'-2+3\""},
        {"-1", "-1", "-1", "-1"},  // a negative number is read as one, never as a formula
        {"-", "-", "-", "\"'-\""},
        {"@SUM(A1)", "@SUM(A1)", "@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tx", "\tx", "\\x09x", "\"'\tx\""},
        {"\rx", "\rx", "\\x0Dx", "\\x0Dx"},
        {"a\nb", "a\nb", "a\\x0Ab", "\"a\nb\""},  // a cell may hold lines
        {"a,b", "a,b", "a,b", "\"a,b\""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidUtf8(c.given), c.utf8) << c.given;
        EXPECT_EQ(VisibleText(c.given), c.visible) << c.given;
        EXPECT_EQ(CsvCell(c.given), c.csv) << c.given;
    }
}

}  // namespace
}  // namespace records
