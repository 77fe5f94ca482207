// UTC times as ISO 8601 text with milliseconds ("2026-12-12T09:41:07.250Z"),
// which sorts as the times do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace records {

std::string IsoTime(int64_t unixMs);
// Takes "YYYY-MM-DD", "YYYY-MM-DDTHH:MM[:SS[.mmm]][Z]" (a space may stand for T); UTC.
std::optional<int64_t> ParseIsoTime(const std::string& text);
int64_t NowMs();

}  // namespace records
