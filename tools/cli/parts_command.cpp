// kelpie parts: the catalogue as the library hands it out.
#include <cstdio>
#include <cstring>

#include "kelpie_api.h"
#include "platform/utf.h"
#include "tools/cli/commands.h"

namespace cli {
namespace {

// Entry k names bit k of a part's seriesMask, so this order must match the bits.
const char* const kSeries[] = {"RZ-300 Series", "RZ-400 Series", "RZ-600 Series", "RZ-500 Series"};

// A null pointer from the library is printed as an empty string.
std::string Text(const char16_t* s) { return platform::Utf16ToUtf8(s ? s : u""); }

}  // namespace

int PartsCommand(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: kelpie parts\n\nLists the parts the library can program, with their series, flash size,\n"
                  "update path and options (* marks an option that is on by default).");
        return 0;
    }
    uint32_t version = 0;
    // The version holds four bytes, most significant first: 0x01020304 prints as 1.2.3.4.
    GetDLLInfo(&version);
    PartInfo* parts = nullptr;
    // The library fills in both the count and the array. A count of zero or less prints the
    // heading and no parts.
    const int32_t count = GetBodyInfo(&parts);
    std::printf("Kelpie library %u.%u.%u.%u, %d parts\n", version >> 24, (version >> 16) & 0xFF,
                (version >> 8) & 0xFF, version & 0xFF, count);
    for (int32_t i = 0; i < count; ++i) {
        const PartInfo& p = parts[i];
        std::string series;
        // Only the four low bits are checked. A part in several series gets their names joined
        // with ", ".
        for (int k = 0; k < 4; ++k)
            if (p.seriesMask & (1u << k)) series += (series.empty() ? "" : ", ") + std::string(kSeries[k]);
        // Flash size and address are printed as hex, padded to at least five digits.
        std::printf("%-8s %-14s flash 0x%05X  data area at 0x%05X  %s\n", Text(p.name).c_str(), series.c_str(),
                    p.flashSize, p.iapAddress, p.updatePath == 2 ? "RAM loader" : "boot ROM");
        for (const auto& o : p.option) {
            // Options whose name is "NA" are not listed.
            if (Text(o.optionName) == "NA") continue;
            std::printf("           %c %-16s %s\n", o.optionDefault ? '*' : ' ', Text(o.optionName).c_str(),
                        Text(o.optionHelp).c_str());
        }
    }
    return 0;
}

}  // namespace cli
