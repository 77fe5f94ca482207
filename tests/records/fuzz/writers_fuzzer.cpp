// libFuzzer target for what we write for others to read: JSON strings, CSV
// cells, terminal lines and the yield report's page, fed hostile names. The
// input is split at NUL bytes into a record's station, port, part, result name
// and file name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/safe_text.h"
#include "records/yield_report.h"
#include "tools/cli/output/json.h"

namespace {

bool IsValidUtf8(const std::string& text) { return records::ValidUtf8(text) == text; }

// C0 controls (but line breaks and tabs where allowed), and DEL where asked.
bool HasControl(const std::string& text, bool allowLineBreaks, bool del = true) {
    for (unsigned char c : text) {
        if (allowLineBreaks && (c == '\n' || c == '\t')) continue;
        if (c < 0x20 || (del && c == 0x7F)) return true;
    }
    return false;
}

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && fields.size() < 5) fields.emplace_back();
        else fields.back() += char(data[i]);
    }
    fields.resize(5);

    for (const std::string& field : fields) {
        const std::string quoted = cli::json::Quote(field);
        Check(IsValidUtf8(quoted) && !HasControl(quoted, false, false));
        Check(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');

        const std::string cell = records::CsvCell(field);
        Check(IsValidUtf8(cell));
        // Only a plain negative number may begin with '-'.
        const bool negativeNumber =
            cell.size() > 1 && cell[0] == '-' && cell.find_first_not_of("0123456789", 1) == std::string::npos;
        Check(cell.empty() || negativeNumber || std::string("=+-@\t\r").find(cell[0]) == std::string::npos);
        if (!cell.empty() && cell[0] == '"') Check(cell.size() >= 2 && cell.back() == '"');

        const std::string visible = records::VisibleText(field);
        Check(IsValidUtf8(visible) && !HasControl(visible, false));
        // Valid text without control characters (C1 ones begin with 0xC2) is shown as it is.
        if (IsValidUtf8(field) && !HasControl(field, false) && field.find('\xC2') == std::string::npos)
            Check(visible == field);
    }

    // The same records with tame names, equal where the hostile ones are equal:
    // hostile names add no markup of their own.
    std::vector<std::string> tame(fields.size());
    for (size_t k = 0; k < fields.size(); ++k) {
        size_t first = 0;
        while (fields[first] != fields[k]) ++first;
        tame[k] = fields[k].empty() ? "" : "f" + std::to_string(first);
    }
    auto page = [&](const std::vector<std::string>& f) {
        records::Record r;
        r.command = "update";  // what the report counts
        r.station = f[0];
        r.port = f[1];
        r.part = f[2];
        r.resultName = f[3];
        r.files = {f[4]};
        r.resultCode = size % 2 ? 101 : 112;
        r.durationMs = int64_t(size);
        return records::YieldReportHtml({r, r}, {f[4], f[0], 0});
    };
    const std::string hostile = page(fields);
    Check(IsValidUtf8(hostile) && !HasControl(hostile, true));
    const std::string plain = page(tame);
    for (char markup : {'<', '>'})
        Check(std::count(hostile.begin(), hostile.end(), markup) == std::count(plain.begin(), plain.end(), markup));
    return 0;
}
