/*
 * Turns logged events into one line of text each. EventKindName gives each kind a short label.
 * Describe writes the time since start, the padded label, and then the fields that event's kind
 * fills in.
 */
#include "tools/sim/event_log.h"

#include <cstdio>

namespace sim {

// Values outside the listed kinds fall through to "?".
const char* EventKindName(EventKind kind) {
    switch (kind) {
        case EventKind::Synced: return "synced";
        case EventKind::IdentitySent: return "identity";
        case EventKind::Command: return "command";
        case EventKind::BadFrame: return "bad-frame";
        case EventKind::UnknownCommand: return "unknown-command";
        case EventKind::BaudSwitched: return "baud-switched";
        case EventKind::BaudSwitchRejected: return "baud-switch-rejected";
        case EventKind::Erased: return "erased";
        case EventKind::ResetConfigured: return "reset-config";
        case EventKind::Relocked: return "relocked";
        case EventKind::InfoSent: return "info";
        case EventKind::Block: return "block";
        case EventKind::Reply: return "reply";
        case EventKind::Finished: return "finished";
        case EventKind::FreshBoard: return "fresh-board";
        case EventKind::Repowered: return "repowered";
        case EventKind::HostRateChanged: return "host-rate";
        case EventKind::LoaderFrame: return "frame";
        case EventKind::RamWritten: return "ram-write";
        case EventKind::LoaderStarted: return "loader-started";
        case EventKind::ChipReset: return "chip-reset";
        case EventKind::LoaderCrashed: return "loader-crashed";
    }
    return "?";
}

std::string Describe(const Event& e, std::chrono::steady_clock::time_point start) {
    // Fractional milliseconds, printed below with three decimals.
    const double ms = std::chrono::duration<double, std::milli>(e.at - start).count();
    char line[160];
    // The label is padded to 20 characters so the fields line up. n counts the characters of this
    // prefix.
    int n = std::snprintf(line, sizeof line, "%10.3f ms  %-20s", ms, EventKindName(e.kind));
    // The room left after the prefix; each snprintf below cuts its text to fit it.
    const size_t room = sizeof line - size_t(n);
    switch (e.kind) {
        case EventKind::Synced:
            std::snprintf(line + n, room, " m=0x%04X at %.0f baud", e.value, e.rate);
            break;
        case EventKind::IdentitySent:
            std::snprintf(line + n, room, " boot 0x%04X, %u bytes", e.value, e.length);
            break;
        case EventKind::Command:
        case EventKind::BadFrame:
        case EventKind::UnknownCommand:
            // For command-frame kinds, the command code and five parameter bytes follow as
            // two-digit hex.
            std::snprintf(line + n, room, " 0x%02X: %02X %02X %02X %02X %02X", e.command, e.params[0], e.params[1],
                          e.params[2], e.params[3], e.params[4]);
            break;
        case EventKind::BaudSwitched:
        case EventKind::HostRateChanged:
            std::snprintf(line + n, room, " %.1f baud", e.rate);
            break;
        case EventKind::Erased:
            std::snprintf(line + n, room, " %u pages, %u bytes", e.value, e.length);
            break;
        case EventKind::ResetConfigured:
        case EventKind::Reply:
            std::snprintf(line + n, room, " 0x%02X%s", e.value, e.silenced ? " (held back)" : "");
            break;
        case EventKind::InfoSent:
            std::snprintf(line + n, room, " %u bytes", e.length);
            break;
        case EventKind::Block:
            std::snprintf(line + n, room, " #%u at 0x%05X, %u bytes, sum %s, reply 0x%02X", e.blockIndex, e.address,
                          e.length, e.ok ? "good" : "bad", e.value);
            break;
        case EventKind::LoaderFrame:
            std::snprintf(line + n, room, " 0x%02X, %u bytes, sum %s", e.command, e.length, e.ok ? "good" : "bad");
            break;
        case EventKind::RamWritten:
            std::snprintf(line + n, room, " %u bytes at 0x%08X, stage %u%s", e.length, e.address, e.value,
                          e.ok ? "" : ", refused");
            break;
        // Kinds with no fields print only the time and label.
        default: break;
    }
    std::string text = line;
    // Trailing spaces are cut, such as the label padding on a line with no fields.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace sim
