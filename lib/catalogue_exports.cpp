// GetBodyInfo and GetDLLInfo: the catalogue and the version, as callers see them.
#include "kelpie_api.h"
#include "lib/option_words.h"
#include "lib/part_catalogue.h"
#include "lib/rom_steps.h"
#include "lib/version.h"

namespace kelpie {
namespace {

PartInfo bodyInfo[kPartCount];

// The product version, not the file version, is what callers compare.
constexpr uint32_t kVersionWord = (uint32_t(KELPIE_PRODUCT_VERSION_MAJOR & 0xFF) << 24) |
                                  (uint32_t(KELPIE_PRODUCT_VERSION_MINOR & 0xFF) << 16) |
                                  (uint32_t(KELPIE_PRODUCT_VERSION_PATCH & 0xFF) << 8) |
                                  uint32_t(KELPIE_PRODUCT_VERSION_TWEAK & 0xFF);

}  // namespace
}  // namespace kelpie

// The file version labels the binary for anyone who looks (strings, a debugger).
extern "C" KELPIE_EXPORT const char KelpieFileVersion[] = KELPIE_FILE_VERSION_TEXT;

extern "C" KELPIE_EXPORT int32_t GetDLLInfo(uint32_t* version) {
    if (version) *version = kelpie::kVersionWord;
    return 1;
}

namespace kelpie {
namespace {

void FillBodyInfo() {
    for (int32_t index = 0; index < kPartCount; ++index) {
        const PartRecord& row = kPartCatalogue[index];
        PartInfo& info = bodyInfo[index];
        info.name = row.name;
        info.seriesMask = row.seriesMask;
        info.updatePath = row.updatePath;
        info.flashSize = row.flashSize;
        info.iapAddress = row.iapAddress;
        uint32_t words[kMaxOptionWords] = {};
        for (uint32_t i = 0; i < row.optionWordCount && i < kMaxOptionWords; ++i) words[i] = ParseDefaultWord(index, i);
        int32_t flags[kOptionSlots] = {};
        DecodeOptions(index, words, flags);
        for (int k = 0; k < kOptionSlots; ++k) {
            info.option[k].optionName = row.options[k].name;
            info.option[k].optionReserved = row.options[k].reserved;
            info.option[k].optionHelp = row.options[k].help;
            info.option[k].optionDefault = flags[k];
        }
    }
}

}  // namespace
}  // namespace kelpie

extern "C" KELPIE_EXPORT int32_t GetBodyInfo(PartInfo** parts) {
    // Filled once, by whichever thread asks first; callers read it in place
    // for the library's lifetime, from any thread.
    static const bool filled = (kelpie::FillBodyInfo(), true);
    (void)filled;
    if (parts) *parts = kelpie::bodyInfo;
    return kelpie::kPartCount;
}

extern "C" KELPIE_EXPORT int32_t KelpieRateMade(int32_t partIndex, uint32_t clockHz, uint32_t baudRate,
                                               uint32_t* madeRate) {
    using namespace kelpie;
    const PartRecord* row = CatalogueRow(partIndex);
    bool within = false;
    const uint32_t made = row && row->updatePath == kUpdatePathBootRom ? BaudRateMade(clockHz, row->clockMode, baudRate, &within) : 0;
    if (madeRate) *madeRate = made;
    return within ? 1 : 0;
}
