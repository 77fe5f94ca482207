// The sockets of a station and their runs: each socket on a thread of its
// own, started and stopped one by one or all together.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/station/station_socket.h"

namespace kelpie {

class Station {
public:
    // Stops every socket and waits for their threads.
    ~Station();

    // The sockets, in this order. A socket whose port stays keeps its counts;
    // refused (false) while any socket runs.
    bool SetPorts(const std::vector<std::string>& ports);
    size_t Size() const { return sockets_.size(); }
    StationSocket& Socket(size_t index) { return *sockets_[index]; }
    const StationSocket& Socket(size_t index) const { return *sockets_[index]; }

    bool AnyRunning() const;
    // Starts every socket that does not run; how many started.
    size_t StartAll(const std::shared_ptr<const StationJob>& job);
    void StopAll();

    struct Totals {
        uint32_t passed = 0;
        uint32_t failed = 0;
    };
    Totals Sum() const;

private:
    std::vector<std::unique_ptr<StationSocket>> sockets_;
};

}  // namespace kelpie
