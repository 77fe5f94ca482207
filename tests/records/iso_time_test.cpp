// Times as the records keep them: UTC text with milliseconds, before and
// after 1970, and what `kelpie log --since` takes.
#include <gtest/gtest.h>

#include "records/iso_time.h"

namespace {

using records::IsoTime;
using records::ParseIsoTime;

TEST(IsoTime, TextOfTimes) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {951782401234, "2000-02-29T00:00:01.234Z"},
        {1797076800000, "2026-12-12T12:00:00.000Z"},
    };
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(IsoTime(ms), text);
        EXPECT_EQ(ParseIsoTime(text), ms) << text;
    }
}

TEST(IsoTime, WhatTheFiltersTake) {
    const std::pair<const char*, std::optional<int64_t>> cases[] = {
        {"2026-12-12", 1797033600000},
        {"2026-12-12T12:00", 1797076800000},
        {"2026-12-12 12:00:00.250Z", 1797076800250},
        {"2025-01-02T03:04:05.678Z", 1735787045678},
        {"2026-02-31", 1772496000000},  // runs on into March
        {"2026-13-01", std::nullopt},
        {"2026-12-12T25:00", std::nullopt},
        {"12/12/2026", std::nullopt},
        {"2026-12-12T12:00x", std::nullopt},
    };
    for (const auto& [text, ms] : cases) EXPECT_EQ(ParseIsoTime(text), ms) << text;
}

}  // namespace
