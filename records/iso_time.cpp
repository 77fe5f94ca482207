#include "records/iso_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace records {

std::string IsoTime(int64_t unixMs) {
    int64_t seconds = unixMs / 1000;
    int64_t ms = unixMs % 1000;
    if (ms < 0) {
        ms += 1000;
        --seconds;
    }
    const std::time_t t = std::time_t(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    return text;
}

std::optional<int64_t> ParseIsoTime(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    int used = 0;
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
                if (std::sscanf(text.c_str() + at, ".%3d%n", &ms, &n) != 1 || n != 4) return std::nullopt;
                at += 4;
            }
        }
        if (at < text.size() && text[at] == 'Z') ++at;
        if (at != text.size()) return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return int64_t(timegm(&tm)) * 1000 + ms;
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace records
