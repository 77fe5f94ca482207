/*
 * Holds the station's sockets as owned objects in display order. Each socket runs its own thread,
 * and the station only starts them, asks them to stop, and sums their counts. SetPorts rebuilds
 * the list only while nothing runs. The destructor requests stops before joining so no thread is
 * left running.
 */
#include "app/station/station.h"

namespace kelpie {

Station::~Station() {
    StopAll();
    for (auto& socket : sockets_) socket->Join();
}

// Refusing while any socket runs keeps every running thread's socket alive.
bool Station::SetPorts(const std::vector<std::string>& ports) {
    if (AnyRunning()) return false;
    std::vector<std::unique_ptr<StationSocket>> next;
    for (const std::string& port : ports) {
        std::unique_ptr<StationSocket> kept;
        for (auto& socket : sockets_)
            if (socket && socket->Port() == port) kept = std::move(socket);
        // Ports with no earlier socket get a new one.
        next.push_back(kept ? std::move(kept) : std::make_unique<StationSocket>(port));
    }
    // Old sockets not carried over are destroyed here. None of them is running, because of the
    // check above.
    sockets_ = std::move(next);
    return true;
}

bool Station::AnyRunning() const {
    for (const auto& socket : sockets_)
        if (socket->Running()) return true;
    return false;
}

size_t Station::StartAll(const std::shared_ptr<const StationJob>& job) {
    size_t started = 0;
    for (auto& socket : sockets_) started += socket->Start(job) ? 1 : 0;
    return started;
}

void Station::StopAll() {
    for (auto& socket : sockets_) socket->RequestStop();
}

Station::Totals Station::Sum() const {
    Totals totals;
    for (const auto& socket : sockets_) {
        const SocketView view = socket->View();
        totals.passed += view.passed;
        totals.failed += view.failed;
    }
    return totals;
}

}  // namespace kelpie
