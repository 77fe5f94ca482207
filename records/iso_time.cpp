/*
 * Converts between Unix milliseconds and UTC ISO 8601 text through the std::chrono civil calendar,
 * and reads the system clock.
 */
#include "records/iso_time.h"

#include <chrono>
#include <cstdio>

namespace records {

std::string IsoTime(int64_t unixMs) {
    int64_t seconds = unixMs / 1000;
    int64_t ms = unixMs % 1000;
    // Division truncates toward zero, so a negative time moves down a whole second. -1 ms becomes
    // second -1 with 999 ms, which is 1969-12-31T23:59:59.999Z.
    if (ms < 0) {
        ms += 1000;
        --seconds;
    }
    // The civil calendar of the standard library: the same on every system.
    using namespace std::chrono;
    const sys_seconds at{seconds * 1s};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{at - day};
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(time.hours().count()), int(time.minutes().count()),
                  int(time.seconds().count()), int(ms));
    return text;
}

std::optional<int64_t> ParseIsoTime(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    int used = 0;
    // %n counts the characters consumed, so "2026-1-05" (9 used) is rejected along with short
    // years.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || used != 10) return std::nullopt;
    size_t at = 10;
    if (at < text.size()) {
        if (text[at] != 'T' && text[at] != ' ') return std::nullopt;
        ++at;
        int n = 0;
        if (std::sscanf(text.c_str() + at, "%2d:%2d%n", &hour, &minute, &n) != 2 || n != 5) return std::nullopt;
        at += 5;
        if (at < text.size() && text[at] == ':') {
            if (std::sscanf(text.c_str() + at, ":%2d%n", &second, &n) != 1 || n != 3) return std::nullopt;
            at += 3;
            if (at < text.size() && text[at] == '.') {
                // Exactly three millisecond digits are accepted; ".25" gives n of 3 and fails.
                if (std::sscanf(text.c_str() + at, ".%3d%n", &ms, &n) != 1 || n != 4) return std::nullopt;
                at += 4;
            }
        }
        if (at < text.size() && text[at] == 'Z') ++at;
        if (at != text.size()) return std::nullopt;
    }
    // A leap second of 60 is accepted and lands on the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    // A day past the month's end runs on into the next month, as timegm has it.
    using namespace std::chrono;
    const sys_days date{std::chrono::year{year} / std::chrono::month{unsigned(month)} / std::chrono::day{unsigned(day)}};
    const sys_seconds moment = date + hours{hour} + minutes{minute} + seconds{second};
    // The milliseconds are added after the conversion. No time zone is applied, so text without a
    // Z is read as UTC too.
    return int64_t(moment.time_since_epoch().count()) * 1000 + ms;
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace records
