/*
 * Puts a KelpieIdentity into words: a localized line for people, a JSON object, and a sentence
 * when the answering part is not the expected one. Part names come from the library's catalogue,
 * read into a static list on the first call to PartName. Each text function returns early when no
 * target was found, and the first two also when the target answered through the RAM loader
 * (updatePath 2).
 */
#include "tools/cli/output/identity_text.h"

#include <cstdio>
#include <vector>

#include "host/texts/added_text.h"
#include "platform/utf.h"
#include "tools/cli/output/json.h"
#include "tools/cli/output/output_language.h"

namespace cli {
namespace {

// Masks to 16 bits and prints four upper-case hex digits: 0x1C010 gives "0xC010".
std::string Hex16(uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
    return text;
}

}  // namespace

std::string PartName(int32_t index) {
    // Read once: the library refills its table on every call.
    static const std::vector<std::string> names = [] {
        PartInfo* parts = nullptr;
        const int32_t count = GetBodyInfo(&parts);
        std::vector<std::string> list;
        for (int32_t i = 0; i < count; ++i) list.push_back(platform::Utf16ToUtf8(parts[i].name));
        return list;
    }();
    // A negative index or one past the catalogue gives an empty name, which callers replace with
    // their own words.
    return index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : "";
}

namespace {

std::string ProtectText(int32_t state, int32_t language) {
    using namespace kelpie;
    switch (state) {
        case KelpieProtectClear: return AddedTextUtf8(added::IdentityUnlocked, language);
        case KelpieProtectSet: return AddedTextUtf8(added::IdentityLocked, language);
        default: return AddedTextUtf8(added::IdentityLockUnknown, language);
    }
}

std::string BootVersion(uint16_t version) {
    char text[16];
    // The high byte in decimal and the low byte as two hex digits: 0x0104 gives "1.04".
    std::snprintf(text, sizeof text, "%u.%02X", version >> 8, version & 0xFF);
    return text;
}

}  // namespace

std::string IdentityLine(const KelpieIdentity& id) {
    using namespace kelpie;
    const int32_t lang = OutputLanguage();
    if (!id.found) return AddedTextUtf8(added::NoTargetAnswered, lang);
    // A part reached through the RAM loader answers without these fields, so only that sentence is
    // given.
    if (id.updatePath == 2) return AddedTextUtf8(added::LoaderPartAnswered, lang);
    const std::string name = PartName(id.catalogueIndex);
    std::string line = AddedTextFill(added::IdentityHead, lang,
                                     {name.empty() ? AddedTextUtf8(added::UnknownPart, lang) : name,
                                      Hex16(id.deviceId), BootVersion(id.bootVersion)});
    // A negative customer id means none, and the clause is left out.
    if (id.customerId >= 0) line += AddedTextFill(added::IdentityCustomer, lang, {std::to_string(id.customerId)});
    char clock[32];
    // Hertz to MHz with two decimals: 22118400 gives "22.12".
    std::snprintf(clock, sizeof clock, "%.2f", id.clockHz / 1e6);
    line += AddedTextFill(added::IdentityClock, lang, {clock});
    // A maximum rate of 0 gets the no-rate text instead of a number.
    line += id.maxBaud ? AddedTextFill(added::IdentityMaxBaud, lang, {std::to_string(id.maxBaud)})
                       : AddedTextUtf8(added::IdentityNoRate, lang);
    return line + ProtectText(id.protectState, lang);
}

std::string IdentityJson(const KelpieIdentity& id) {
    json::Object o;
    o.Bool("found", id.found != 0);
    if (!id.found) return o.Text();
    o.String("programmedThrough", id.updatePath == 2 ? "RAM loader" : "boot ROM");
    if (id.updatePath == 2) return o.Text();
    // Unlike IdentityLine, the boot version here goes out as 16-bit hex, such as "0x0104", and an
    // unknown part as an empty string.
    o.String("deviceId", Hex16(id.deviceId))
        .String("part", PartName(id.catalogueIndex))
        .String("bootVersion", Hex16(id.bootVersion))
        .Int("clockHz", id.clockHz)
        .Int("maxBaud", id.maxBaud)
        .String("lock", id.protectState == KelpieProtectSet     ? "locked"
                        : id.protectState == KelpieProtectClear ? "unlocked"
                                                                : "unknown");
    if (id.customerId >= 0) o.Int("customerId", id.customerId);
    return o.Text();
}

std::string WrongPartText(const KelpieIdentity& id, const std::string& expectedName) {
    // Empty when nothing answered, when no expected id was set (negative), or when the ids agree.
    if (!id.found || id.expectedDeviceId < 0 || id.deviceId == id.expectedDeviceId) return "";
    using namespace kelpie;
    const int32_t lang = OutputLanguage();
    const std::string found = PartName(id.catalogueIndex);
    return AddedTextFill(added::WrongPart, lang,
                         {Hex16(id.deviceId), found.empty() ? AddedTextUtf8(added::NotInCatalogue, lang) : found,
                          expectedName, Hex16(uint32_t(id.expectedDeviceId))});
}

}  // namespace cli
