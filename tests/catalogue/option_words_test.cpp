// The option-word rules, with the worked values the parts are documented with.
#include <gtest/gtest.h>

#include <array>

#include "lib/option_words.h"
#include "lib/part_catalogue.h"

namespace {

using kelpie::DecodeOptions;
using kelpie::EncodeOptions;
using kelpie::ParseDefaultWord;
using Flags = std::array<int32_t, 8>;
using Words = std::array<uint32_t, 3>;

// RZ-510's index in kPartCatalogue, the last of the seven rows.
constexpr int32_t kRz510 = 6;

TEST(ParseDefaultWord, ReadsEachWordOfTheDefaultText) {
    // The three words parsed from RZ-510's default text, indexed from 0.
    EXPECT_EQ(ParseDefaultWord(kRz510, 0), 0x00FF5AA5u);
    EXPECT_EQ(ParseDefaultWord(kRz510, 1), 0x00FF00FFu);
    EXPECT_EQ(ParseDefaultWord(kRz510, 2), 0x00FF00FFu);
    EXPECT_EQ(ParseDefaultWord(kRz510, 3), 0u) << "no fourth word";
    // Row 0 has no option words, and -1 and 7 fall outside the seven rows, so all three give 0
    // rather than failing.
    EXPECT_EQ(ParseDefaultWord(0, 0), 0u) << "a part without option words";
    EXPECT_EQ(ParseDefaultWord(-1, 0), 0u) << "no part chosen";
    EXPECT_EQ(ParseDefaultWord(7, 0), 0u);
}

TEST(DecodeOptions, DefaultWordsOfEveryRow) {
    for (int32_t row = 0; row < kelpie::kPartCount; ++row) {
        Words words{};
        // Only as many words as the row declares are parsed; the rest stay zero, so rows without
        // option words decode from three zeros.
        for (uint32_t i = 0; i < kelpie::kPartCatalogue[row].optionWordCount; ++i) words[i] = ParseDefaultWord(row, i);
        Flags flags{};
        DecodeOptions(row, words.data(), flags.data());
        // The RZ-510 pattern is the same defaults list the library exports in GetBodyInfo. Every
        // other row reads all ones, even from zero words.
        const Flags expected = row == kRz510 ? Flags{0, 1, 0, 0, 0, 1, 1, 1} : Flags{1, 1, 1, 1, 1, 1, 1, 1};
        EXPECT_EQ(flags, expected) << "row " << row;
    }
}

struct EncodeCase {
    const char* what;
    Flags flags;
    Words words;
};

TEST(EncodeOptions, WorkedValuesAndTheWayBack) {
    // In every expected word, each 16-bit half holds a byte and its complement, for example
    // 0x5AA5, 0x807F, 0x22DD and 0xFF00. Comparing rows, flag 0 alone moves word 0's low half from
    // 0x5AA5 to 0x807F.
    const EncodeCase cases[] = {
        {"all off: watchdog bit cleared, byte 3 the complement of byte 2", {0, 0, 0, 0, 0, 0, 0, 0},
         {0x01FE5AA5, 0x00FF00FF, 0x00FF00FF}},
        {"options 1 to 4 on, unlocked", {0, 1, 1, 1, 1, 0, 0, 0}, {0x22DD5AA5, 0x00FF00FF, 0x00FFFF00}},
        {"locked, watchdog by software", {1, 1, 0, 0, 0, 0, 0, 0}, {0x00FF807F, 0x00FF00FF, 0x00FF00FF}},
        {"everything on", {1, 1, 1, 1, 1, 1, 1, 1}, {0x22DD807F, 0x00FF00FF, 0x00FFFF00}},
    };
    for (const EncodeCase& c : cases) {
        // The filler differs from every expected word, so any word the encoder does not write
        // shows up as a mismatch.
        Words words{0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF};
        EncodeOptions(kRz510, c.flags.data(), words.data());
        EXPECT_EQ(words, c.words) << c.what;

        Flags back{};
        DecodeOptions(kRz510, words.data(), back.data());
        // Only slots 0 to 4 are compared on the way back, because slots 5 to 7 are the unnamed NA
        // slots.
        for (int k = 0; k < 5; ++k) EXPECT_EQ(back[k], c.flags[k]) << c.what << ", flag " << k;
    }
}

TEST(EncodeOptions, BootRomPartsHaveNoWordsToWrite) {
    Words words{0x11111111, 0x22222222, 0x33333333};
    const Flags flags{0, 1, 0, 1, 0, 1, 0, 1};
    // Row 0 has no option words, so the encoder must leave all three words untouched, whatever the
    // flags.
    EncodeOptions(0, flags.data(), words.data());
    EXPECT_EQ(words, (Words{0x11111111, 0x22222222, 0x33333333}));
}

TEST(Catalogue, RowsAsShipped) {
    struct Row {
        const char16_t* name;
        uint32_t series, deviceId, flash, page, iap;
        int32_t path;
    };
    const Row rows[] = {
        {u"RZ-310", 1, 0xC010, 0x7800, 1024, 0x7000, 1},   {u"RZ-320", 1, 0xC029, 0xF800, 512, 0xF000, 1},
        {u"RZ-325", 1, 0xC008, 0x11800, 1024, 0x11000, 1}, {u"RZ-330", 1, 0xC021, 0x1F800, 512, 0x1F000, 1},
        {u"RZ-335", 1, 0xC000, 0x20800, 1024, 0x20000, 1}, {u"RZ-410", 2, 0xC017, 0x7800, 512, 0x7000, 1},
        {u"RZ-510", 8, 0, 0x8000, 512, 0x7000, 2},
    };
    for (int i = 0; i < kelpie::kPartCount; ++i) {
        const kelpie::PartRecord& r = kelpie::kPartCatalogue[i];
        EXPECT_EQ(std::u16string(r.name), rows[i].name);
        EXPECT_EQ(r.seriesMask, rows[i].series);
        EXPECT_EQ(r.deviceId, rows[i].deviceId);
        EXPECT_EQ(r.flashSize, rows[i].flash);
        EXPECT_EQ(r.pageSize, rows[i].page);
        EXPECT_EQ(r.iapAddress, rows[i].iap);
        EXPECT_EQ(r.updatePath, rows[i].path);
        // Only RZ-510, the part updated through a RAM loader, has a loader resource; every other
        // row has 0.
        EXPECT_EQ(r.loaderResourceId, i == kRz510 ? 6000u : 0u);
        EXPECT_EQ(r.clockMode, 0u);
        // Every row has the same clock list, ending in 0.
        const uint32_t clocks[] = {24000000, 20000000, 12000000, 6000000, 3000000, 2000000, 1000000, 0};
        for (int k = 0; k < 8; ++k) EXPECT_EQ(r.clockList[k], clocks[k]);
    }
    // CatalogueRow checks the range itself and returns null for -1 and for 7.
    EXPECT_EQ(kelpie::CatalogueRow(-1), nullptr);
    EXPECT_EQ(kelpie::CatalogueRow(7), nullptr);
}

}  // namespace
