// What happened on the target, in order, with monotonic times, for tests and
// for people watching kelpie-sim.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

enum class EventKind : uint8_t {
    Synced,              // value: m; rate: the rate the UART locked onto
    IdentitySent,        // value: boot version; length: bytes sent (5 or 6)
    Command,             // a whole command frame: command, params
    BadFrame,            // 8 bytes from 0x5A that do not end in 0x69; params hold bytes 1 to 5
    UnknownCommand,      // a frame this boot ROM does not know; ignored
    BaudSwitched,        // rate: the UART's new rate
    BaudSwitchRejected,  // the frame did not fit this chip; the rate stays
    Erased,              // value: pages asked for; length: bytes erased
    ResetConfigured,     // value: the reset byte
    Relocked,
    InfoSent,            // length: bytes sent
    Block,               // address, length, blockIndex, ok (sum matched); value: the reply
    Reply,               // value: the reply byte; command: what it answers (0x02 for blocks)
    Finished,            // the finish bytes ended a session
    FreshBoard,          // a new board replaced the old one
    Repowered,
    HostRateChanged,     // rate: the host's tty rate now
    // A chip programmed through a RAM loader:
    LoaderFrame,         // a whole 'P' frame: command, length; ok: its sum matched
    RamWritten,          // address, length; value: the stage byte; ok: taken
    LoaderStarted,       // the downloaded program runs
    ChipReset,           // the program restarted the chip into its boot ROM
    LoaderCrashed,       // the program did something the core cannot run
};

const char* EventKindName(EventKind kind);

struct Event {
    EventKind kind{};
    std::chrono::steady_clock::time_point at{};
    uint8_t command = 0;
    std::array<uint8_t, 5> params{};
    uint32_t value = 0;
    uint32_t address = 0;
    uint32_t length = 0;
    uint32_t blockIndex = 0;
    double rate = 0;
    bool ok = true;
    bool silenced = false;  // a reply that a fault kept back
};

// One line for a person, times relative to `start`.
std::string Describe(const Event& event, std::chrono::steady_clock::time_point start);

using EventLog = std::vector<Event>;

// A new event at the end of the log, for the caller to fill in.
inline Event& Append(EventLog& log, EventKind kind, std::chrono::steady_clock::time_point at) {
    Event& e = log.emplace_back();
    e.kind = kind;
    e.at = at;
    return e;
}

}  // namespace sim
