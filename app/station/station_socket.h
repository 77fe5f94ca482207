// One socket of the station: its port, a thread that runs its passes, and
// what the station view shows of it. The thread changes nothing on screen;
// the view reads a snapshot whenever it likes, from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/station/station_job.h"
#include "kelpie_api.h"

namespace kelpie {

enum class SocketPhase {
    Idle,         // never started in this view
    Waiting,      // looking for a board: nobody has answered yet
    Handshake,
    Loader,       // the RAM loader written and started
    Erasing,
    Programming,  // with a percentage
    Verifying,
    OptionWords,
    Locking,
    Pass,
    Fail,         // with a result code, and the port's trouble where there is one
    Stopped,
};

struct SocketView {
    SocketPhase phase = SocketPhase::Idle;
    int percent = 0;         // Programming
    int32_t result = 0;      // Pass, Fail, Stopped: the library's result code
    bool portGone = false;   // Fail: the port or adapter went away
    std::string portTrouble[2];  // Fail: why the port did not open, in English and Chinese
    bool running = false;
    bool stopping = false;   // asked to stop, not yet ended
    uint32_t passed = 0;
    uint32_t failed = 0;
    friend bool operator==(const SocketView&, const SocketView&) = default;
};

class StationSocket {
public:
    explicit StationSocket(std::string port);
    // Stops a running pass and waits for the thread.
    ~StationSocket();
    StationSocket(const StationSocket&) = delete;
    StationSocket& operator=(const StationSocket&) = delete;

    const std::string& Port() const { return port_; }
    // Starts the thread unless it runs; false when it does.
    bool Start(std::shared_ptr<const StationJob> job);
    // The pass ends at the library's next look at the stop cell.
    void RequestStop();
    bool Running() const { return running_.load(); }
    SocketView View() const;
    // Waits for the thread to end (after a stop, or by itself).
    void Join();

private:
    void Run(std::shared_ptr<const StationJob> job);
    // One pass; its result.
    int32_t Pass(const StationJob& job, std::vector<uint8_t>& buffer);
    void SetPhase(SocketPhase phase);
    static int32_t Ask(void* self, const char16_t* text, uint32_t style);
    static void Step(void* self, int32_t step, uint32_t value);

    std::string port_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> lockAnswer_{false};
    std::atomic<uint64_t> lastStep_{0};  // step << 32 | value, for a stopped pass's record
    // Shared with the library while a pass runs; read by any thread.
    JobRequest request_{};
    int16_t progress_ = -1;
    int32_t stop_ = 0;
    mutable std::mutex mutex_;
    SocketView view_;
};

}  // namespace kelpie
