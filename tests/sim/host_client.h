// The host's side of the line for testing the virtual target on its own: a
// plain termios client on the slave path, with nothing of the library in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simtest {

class HostClient {
public:
    // How the client sets its terminal up: from scratch (every local mode
    // off), or by changing what it read as most hosts do (local modes kept).
    enum class Setup { FromScratch, ReadAndChange };
    // Opens the port raw, 8N1, at `rate`.
    explicit HostClient(const std::string& path, uint32_t rate = 9600, Setup setup = Setup::FromScratch);
    ~HostClient();
    HostClient(const HostClient&) = delete;
    HostClient& operator=(const HostClient&) = delete;

    bool Ok() const { return fd_ >= 0; }
    bool SetRate(uint32_t rate);
    uint32_t Rate() const;
    void Send(const std::vector<uint8_t>& bytes);
    // Bytes written since the port was opened.
    uint64_t Written() const { return written_; }
    // Until count bytes arrived or timeoutMs passed without any.
    std::vector<uint8_t> Receive(size_t count, int timeoutMs = 5000);
    void Purge();

private:
    int fd_ = -1;
    uint64_t written_ = 0;
};

// Frames as a host builds them, written out here by hand.
std::vector<uint8_t> Frame(uint8_t command, uint8_t p0 = 0, uint8_t p1 = 0, uint8_t p2 = 0, uint8_t p3 = 0,
                           uint8_t p4 = 0);
inline const std::vector<uint8_t> kSync(6, 0x80);
inline const std::vector<uint8_t> kIdentityRequest{0x80, 0x80, 0x5A, 0x69};
inline const std::vector<uint8_t> kFinish{0xFF, 0xFF};

}  // namespace simtest
