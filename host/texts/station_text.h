// What the station view says: its controls, a socket's state in words, the
// counts. Same form as the other tables: the English text, a terminating
// zero and the Chinese text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kelpie {

namespace station_text {
enum Entry : int32_t {
    StationView,
    Title,
    Sockets,
    Refresh,
    Repeat,
    StartAll,
    StopAll,
    MainWindow,
    Idle,
    Waiting,
    Handshake,
    Loader,
    Erasing,
    Programming,
    Verifying,
    OptionWords,
    Locking,
    Pass,
    Fail,
    Stopped,
    Stopping,
    Counts,
    Totals,
    Yield,
    NoYield,
    KindSerial,
    KindVB40,
    KindVB60,
    KindVirtual,
    ClickToStart,
    ClickToStop,
    NoSockets,
    PortGone,
    NotTicked,
    NoPart,
    NoImage,
    Count
};
}  // namespace station_text

extern const char16_t* const StationText[station_text::Count];

// Entry `entry` in `language` (English for 0, Chinese for any other value);
// empty for an entry outside the table.
std::u16string_view StationTextOf(int32_t entry, int32_t language);
// With %1, %2, ... replaced by the values (UTF-8), in order.
std::u16string StationTextFill(int32_t entry, int32_t language, std::initializer_list<std::string> values);

}  // namespace kelpie
