/*
 * Encodes and decodes the lines a port's process and its parent exchange through a pipe.
 * ReportSink writes each job event as one line that starts with a letter. PortReports, in the
 * parent, buffers each slot's bytes, splits them at newlines and replays each line on the
 * ConsoleView, keeping the results per port in slot order. ControlBytes reads the one-byte replies
 * in the child. An E line carries a whole PassResult through EndFields and ParseEndFields, with
 * every free-text part hex-encoded so that spaces and newlines cannot split the space-separated
 * fields.
 */
#include "tools/cli/port_lines.h"

#include <sstream>

#include "host/texts/added_text.h"
#include "tools/cli/console_job.h"
#include "tools/cli/interrupts.h"

namespace cli {
namespace {

// Each byte becomes two lowercase hex digits, so "ab" becomes "6162". Empty input becomes "-", so
// the field still takes one token for the >> reads in ParseEndFields.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "-" turns back into empty text. An odd length or a non-hex digit fails. Upper-case digits are
// accepted, though Hex never writes them.
bool Unhex(const std::string& hex, std::string& out) {
    out.clear();
    if (hex == "-") return true;
    if (hex.size() % 2) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        out += char(high * 16 + low);
    }
    return true;
}

// N and Q texts go out without encoding, so line breaks turn into spaces to keep one event per
// line.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// A missing value becomes an empty field, which ParseEndFields tells apart from 0.
std::string Optional(const std::optional<uint64_t>& value) { return value ? std::to_string(*value) : ""; }

}  // namespace

std::string EndFields(const PassResult& r) {
    // The eight record fields are joined by tabs in a fixed order. ParseEndFields reads them back
    // by position 0 to 7, so both orders must change together.
    const std::string record = r.recordId + "\t" + r.startedAt + "\t" + Optional(r.serialNumber) + "\t" + r.notRun +
                               "\t" + Optional(r.blocksSent) + "\t" + Optional(r.blocksSkipped) + "\t" +
                               r.portErrorText + "\t" + r.notRunText;
    // The fields are pass, code and milliseconds in decimal, then four hex tokens: the port error,
    // the data, the identity JSON and the record.
    return std::to_string(r.pass) + " " + std::to_string(r.code) + " " + std::to_string(r.elapsedMs) + " " +
           Hex(r.portError) + " " + Hex(std::string(r.data.begin(), r.data.end())) + " " + Hex(r.identityJson) + " " +
           Hex(record);
}

bool ParseEndFields(const std::string& text, PassResult& result) {
    // All fields are filled in a local copy, so `result` is replaced only when the whole line
    // parses.
    PassResult r;
    std::istringstream in(text);
    unsigned long long pass = 0, ms = 0;
    long long code = 0;
    std::string portError, data, identity, record;
    // All seven space-separated tokens must be present, or the line is refused.
    if (!(in >> pass >> code >> ms >> portError >> data >> identity >> record)) return false;
    std::string fields, bytes;
    if (!Unhex(record, fields) || !Unhex(portError, r.portError) || !Unhex(identity, r.identityJson) ||
        !Unhex(data, bytes))
        return false;
    std::vector<std::string> parts;
    // The record is split at every tab. A record with no tab gives a single part.
    for (size_t at = 0;;) {
        const size_t tab = fields.find('\t', at);
        parts.push_back(fields.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    // Padding to eight parts turns fields missing from a short record into empty ones instead of
    // reads past the end; any extra fields are dropped.
    parts.resize(8);
    // stoull and stoul throw on text that is not a number or is out of range, and that is turned
    // into false.
    try {
        if (!parts[2].empty()) r.serialNumber = std::stoull(parts[2]);
        if (!parts[4].empty()) r.blocksSent = uint32_t(std::stoul(parts[4]));
        if (!parts[5].empty()) r.blocksSkipped = uint32_t(std::stoul(parts[5]));
    } catch (const std::exception&) {
        return false;
    }
    r.recordId = parts[0];
    r.startedAt = parts[1];
    r.notRun = parts[3];
    r.portErrorText = parts[6];
    r.notRunText = parts[7];
    // The numbers were read into wider types and are narrowed to PassResult's field types here.
    r.pass = uint32_t(pass);
    r.code = int32_t(code);
    r.elapsedMs = uint32_t(ms);
    r.data.assign(bytes.begin(), bytes.end());
    result = std::move(r);
    return true;
}

void ReportSink::Begin(uint32_t pass) { write_("B " + std::to_string(pass) + "\n"); }
void ReportSink::Waiting() { write_("W\n"); }
void ReportSink::Progress(int percent) { write_("P " + std::to_string(percent) + "\n"); }
void ReportSink::Stopping(bool ignored) { write_(std::string("S ") + (ignored ? "1" : "0") + "\n"); }
void ReportSink::Note(const std::string& text) { write_("N " + OneLine(text) + "\n"); }
void ReportSink::End(const PassResult& result) { write_("E " + EndFields(result) + "\n"); }
void ReportSink::Question(const std::string& text) { write_("Q " + OneLine(text) + "\n"); }

// Every byte is scanned. A stop stays set once seen, a later Y or N overrides an earlier answer,
// and other bytes are ignored.
void ControlBytes::Take(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == 'S') stop = true;
        if (bytes[i] == 'Y') answer = true;
        if (bytes[i] == 'N') answer = false;
    }
}

PortReports::PortReports(const PortsRun& run, ConsoleView& view, std::vector<std::vector<PassResult>>& results,
                         Send send)
    : run_(run), view_(view), results_(results), send_(std::move(send)), ports_(run.ports.size()) {
    // The results get one empty list per port, and each port takes its own starting message number
    // from the view.
    results_.assign(run.ports.size(), {});
    for (Port& port : ports_) port.number = view.NextNumber();
}

void PortReports::Take(size_t slot, const char* bytes, size_t count) {
    Port& port = ports_[slot];
    // A read from a pipe may end in the middle of a line, so the bytes build up in `partial`. Only
    // whole lines are handled; the rest waits for the next read.
    port.partial.append(bytes, count);
    size_t end;
    while ((end = port.partial.find('\n')) != std::string::npos) {
        const std::string line = port.partial.substr(0, end);
        port.partial.erase(0, end + 1);
        Handle(slot, line);
    }
}

void PortReports::StopAll() {
    // Repeated Ctrl-C presses still send only one S to each port.
    if (stopSent_) return;
    stopSent_ = true;
    for (size_t slot = 0; slot < ports_.size(); ++slot) send_(slot, "S");
}

void PortReports::Ended(size_t slot) {
    Port& port = ports_[slot];
    // Only a pass that had a B and no E yet is closed. It gets a result marked lost with its pass
    // number, an empty end line of 0 ms, and a note that the process was lost.
    if (!port.inPass) return;
    port.inPass = false;
    PassResult lost;
    lost.pass = port.pass;
    lost.lost = true;
    view_.End(int(slot), "", 0);
    view_.Note(int(slot), kelpie::AddedTextUtf8(kelpie::added::ProcessLost, view_.Language()));
    results_[slot].push_back(lost);
}

void PortReports::Handle(size_t slot, const std::string& line) {
    Port& port = ports_[slot];
    // An empty line gets the kind ' ', which the default case ignores. `rest` skips the letter and
    // the space after it.
    const char kind = line.empty() ? ' ' : line[0];
    const std::string rest = line.size() > 2 ? line.substr(2) : "";
    switch (kind) {
        case 'B':
            port.inPass = true;
            // A pass number that is not a number reads as 0.
            port.pass = uint32_t(std::strtoul(rest.c_str(), nullptr, 10));
            // Each Begin advances this port's own message counter.
            view_.Begin(int(slot), port.number++, run_.operation, run_.findingDevices);
            break;
        case 'W': view_.Waiting(int(slot)); break;
        case 'P': view_.Progress(int(slot), std::atoi(rest.c_str())); break;
        case 'S': view_.Stopping(int(slot), rest == "1"); break;
        case 'N': view_.Note(int(slot), rest); break;
        case 'Q': {
            // The question is asked on the terminal with the port's name in front, and that port
            // alone gets the answer.
            const bool yes = AskOnTerminal(view_, "[" + run_.ports[slot] + "] ", rest);
            send_(slot, yes ? "Y" : "N");
            // A Ctrl-C during the question stops every port, not only the one that asked.
            if (Interrupted()) StopAll();
            break;
        }
        case 'E': {
            PassResult r;
            ParseEndFields(rest, r);
            port.inPass = false;
            view_.End(int(slot), PassText(r, run_.column, view_.Language()), r.elapsedMs);
            if (!r.portError.empty()) view_.Note(int(slot), PortErrorLine(r));
            // The translated reason is shown when it is there; otherwise the raw reason is shown.
            if (!r.notRun.empty()) view_.Note(int(slot), r.notRunText.empty() ? r.notRun : r.notRunText);
            results_[slot].push_back(r);
            break;
        }
        default: break;
    }
}

}  // namespace cli
