/*
 * Copies the library's part table into owned Part records once, at construction, and answers
 * lookups over that copy. Names are converted from UTF-16, with a null pointer read as empty. Name
 * matches ignore ASCII case.
 */
#include "tools/cli/options/catalogue.h"

#include <cstdio>
#include <strings.h>

#include "host/texts/series_names.h"
#include "platform/utf.h"

namespace cli {
namespace {

std::string Text(const char16_t* s) { return platform::Utf16ToUtf8(s ? s : u""); }

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

std::vector<std::string> Part::Series() const {
    std::vector<std::string> names;
    // Bit k of the mask selects series k; a mask of 0x5 gives series 0 and 2.
    for (int k = 0; k < kelpie::kSeriesCount; ++k)
        if (seriesMask & (1u << k)) names.push_back(Text(kelpie::kSeriesNames[k]));
    return names;
}

Catalogue::Catalogue() {
    GetDLLInfo(&version_);
    PartInfo* info = nullptr;
    const int32_t count = GetBodyInfo(&info);
    // A null table gives an empty catalogue whatever the count says.
    for (int32_t i = 0; info && i < count; ++i) {
        const PartInfo& p = info[i];
        Part part;
        part.index = i;
        part.name = Text(p.name);
        part.seriesMask = p.seriesMask;
        part.updatePath = p.updatePath;
        part.flashSize = p.flashSize;
        part.iapAddress = p.iapAddress;
        // Eight option slots are read. A slot named "NA" is skipped, and each kept option records
        // its slot, so its position survives gaps.
        for (int k = 0; k < 8; ++k) {
            const std::string name = Text(p.option[k].optionName);
            if (name == "NA") continue;
            part.options.push_back({k, name, Text(p.option[k].optionHelp), p.option[k].optionDefault != 0});
        }
        parts_.push_back(std::move(part));
    }
}

const Part* Catalogue::Find(const std::string& name) const {
    for (const Part& p : parts_)
        if (SameName(p.name, name)) return &p;
    return nullptr;
}

std::string Catalogue::Names() const {
    std::string names;
    for (const Part& p : parts_) names += (names.empty() ? "" : ", ") + p.name;
    return names;
}

uint32_t Catalogue::LargestFlash() const {
    uint32_t largest = 0;
    for (const Part& p : parts_) largest = std::max(largest, p.flashSize);
    return largest;
}

std::string Catalogue::VersionText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", version_ >> 24, (version_ >> 16) & 0xFF, (version_ >> 8) & 0xFF,
                  version_ & 0xFF);
    return text;
}

const PartOption* FindOption(const Part& part, const std::string& name) {
    for (const PartOption& o : part.options)
        if (SameName(o.name, name)) return &o;
    // This pass runs only when no full name matched, so an exact name wins over a first-word
    // match.
    for (const PartOption& o : part.options)
        if (SameName(o.name.substr(0, o.name.find(' ')), name)) return &o;
    return nullptr;
}

}  // namespace cli
