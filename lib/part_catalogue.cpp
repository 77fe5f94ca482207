/*
 * Holds the fixed table of parts, one PartRecord per part index, and the bounds-checked lookup
 * that the flows use to reach a row. The first six rows take the boot ROM path, carry no option
 * words and fill every option slot with the empty marker. The last row takes the loader path, with
 * three default option words and five named options.
 */
#include "lib/part_catalogue.h"

namespace kelpie {
namespace {

// Clock rates in descending order, shared by every row. The trailing 0 ends a walk that looks for
// the first entry not above a base clock.
constexpr uint32_t kClockList[] = {24000000, 20000000, 12000000, 6000000, 3000000, 2000000, 1000000, 0};

// An empty option slot: the name "NA", word 0 and mask 0.
#define KELPIE_NO_OPTION {u"NA", 0, 0, 0, u"NA"}
// Eight empty slots, enough to fill the options array of a row without options.
#define KELPIE_NO_OPTIONS \
    { KELPIE_NO_OPTION, KELPIE_NO_OPTION, KELPIE_NO_OPTION, KELPIE_NO_OPTION, \
      KELPIE_NO_OPTION, KELPIE_NO_OPTION, KELPIE_NO_OPTION, KELPIE_NO_OPTION }

}  // namespace

// Array position is the part index, so reordering rows changes which part each index selects.
const PartRecord kPartCatalogue[kPartCount] = {
    {u"RZ-310", 1, 1, 0, 0xC010, 0x7800, 1024, 0x7000, kClockList, 0, 0, u"", KELPIE_NO_OPTIONS},
    {u"RZ-320", 1, 1, 0, 0xC029, 0xF800, 512, 0xF000, kClockList, 0, 0, u"", KELPIE_NO_OPTIONS},
    {u"RZ-325", 1, 1, 0, 0xC008, 0x11800, 1024, 0x11000, kClockList, 0, 0, u"", KELPIE_NO_OPTIONS},
    {u"RZ-330", 1, 1, 0, 0xC021, 0x1F800, 512, 0x1F000, kClockList, 0, 0, u"", KELPIE_NO_OPTIONS},
    {u"RZ-335", 1, 1, 0, 0xC000, 0x20800, 1024, 0x20000, kClockList, 0, 0, u"", KELPIE_NO_OPTIONS},
    {u"RZ-410", 2, 1, 0, 0xC017, 0x7800, 512, 0x7000, kClockList, 0, 0, u"", KELPIE_NO_OPTIONS},
    {u"RZ-510", 8, 2, 6000, 0, 0x8000, 512, 0x7000, kClockList, 0, 3,
     u"0x00FF5AA5,\t0x00FF00FF,\t0x00FF00FF",
     {
         {u"RD_PROT (LOCK)", 0, 0xFF, 0, u"Lock device"},
         {u"WDG_SW", 0, 0x10000, 0, u"Select the watchdog event"},
         {u"nRST_STOP", 0, 0x20000, 0, u"Reset event when entering Stop mode"},
         {u"nRST_PA10", 0, 0x200000, 0, u"PA10 = nRST"},
         {u"WR_PROT", 2, 0xFF, 0, u"Flash memory write protection"},
         KELPIE_NO_OPTION,
         KELPIE_NO_OPTION,
         KELPIE_NO_OPTION,
     }},
};

const PartRecord* CatalogueRow(int32_t partIndex) {
    // A negative index or one at or beyond kPartCount yields nullptr, which the flows report as a
    // device id mismatch.
    return partIndex >= 0 && partIndex < kPartCount ? &kPartCatalogue[partIndex] : nullptr;
}

}  // namespace kelpie
