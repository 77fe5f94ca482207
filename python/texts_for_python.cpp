// Writes kelpie/_texts.py: the result codes' names and texts in both
// languages and the steps' names, from the texts the program and kelpie
// show, so that Python says exactly what they say. The file is kept in the
// tree; after a text changes: build/bin/texts_for_python python/kelpie/_texts.py
#include <cstdio>
#include <string>

#include "host/texts/result_names.h"
#include "host/texts/result_text.h"
#include "kelpie_api.h"
#include "platform/utf.h"

namespace {

// A Python string literal of UTF-8 text: every character beyond ASCII escaped.
std::string Literal(const std::u16string& text) {
    std::string out = "\"";
    for (char16_t c : text) {
        if (c == u'"' || c == u'\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        }
    }
    return out + "\"";
}

std::string Literal(const std::string& ascii) { return Literal(platform::Utf8ToUtf16(ascii)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    FILE* out = std::fopen(argv[1], "w");
    if (!out) return 1;
    std::fprintf(out, "\"\"\"Made by texts_for_python from the program's own texts: do not edit.\"\"\"\n\n");
    std::fprintf(out, "# code: (name, (update English, update Chinese), (dump English, dump Chinese))\nRESULTS = {\n");
    const int codes[] = {ResultCloseFailed, 101, 102, 103, 104, 105, 106, 107, 108, 109,
                         110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123};
    for (int code : codes) {
        std::string row = "    " + std::to_string(code) + ": (" + Literal(kelpie::ResultName(code)) + ", ";
        for (kelpie::JobColumn column : {kelpie::JobColumn::Update, kelpie::JobColumn::Dump})
            row += "(" + Literal(kelpie::ResultTextAlways(code, column, 0)) + ", " +
                   Literal(kelpie::ResultTextAlways(code, column, 1)) + ")" +
                   (column == kelpie::JobColumn::Update ? ", " : "");
        std::fprintf(out, "%s),\n", row.c_str());
    }
    std::fprintf(out, "}\n\n# step: its name; the rate and the block add their number\nSTEPS = {\n");
    for (int step = KelpieStepHandshake; step <= KelpieStepLock; ++step) {
        std::string name = kelpie::StepRecordName(step, 0);
        if (name.size() > 2 && name.compare(name.size() - 2, 2, " 0") == 0) name.resize(name.size() - 2);
        std::fprintf(out, "    %d: %s,\n", step, Literal(name).c_str());
    }
    std::fprintf(out, "}\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
