// Text from outside (station names, file names, ports, anything typed or read
// from a file) is kept as it came, but what we write for others to read must
// not mislead them: JSON and HTML readers need valid UTF-8, spreadsheets run
// cells that look like formulas, and terminals obey control sequences.
#pragma once

#include <string>
#include <string_view>

namespace records {

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD, one for
// each maximal part of a sequence that cannot go on, as Unicode recommends.
std::string ValidUtf8(std::string_view text);

// For a terminal: valid UTF-8 stays, control characters (C0, DEL, C1) and
// bytes that are not UTF-8 are shown as \xNN.
std::string VisibleText(std::string_view text);

// One CSV cell: valid UTF-8, quoted where needed, control characters but the
// tab and the line feed shown as \xNN. A cell a spreadsheet would take for a
// formula (it begins with = + - @ or a tab) is shown as text: quoted, with an
// apostrophe in front.
std::string CsvCell(std::string_view text);

}  // namespace records
