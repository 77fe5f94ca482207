// The chip's end of a pseudo-terminal. The host opens the slave path as its
// serial port; the target holds the master, plus one slave descriptor of its
// own so that the line stays up while no host has it open (a master without
// any slave reads as hung up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

class PtyEndpoint {
public:
    PtyEndpoint();
    ~PtyEndpoint();
    PtyEndpoint(const PtyEndpoint&) = delete;
    PtyEndpoint& operator=(const PtyEndpoint&) = delete;

    bool Ok() const { return master_ >= 0; }
    const std::string& Error() const { return error_; }
    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }

    // The rate the host's tty is set to (the slave's output rate); 0 when unknown.
    uint32_t HostRate();
    // Whether the host's setting of its terminal wakes the master (readable,
    // with no bytes), as of the last HostRate(); else a change shows only when
    // polled for.
    bool AnnouncesSettings() const { return announcesSettings_; }
    // Non-blocking; -1 with errno EAGAIN when nothing is there.
    long Read(uint8_t* data, size_t count);
    // Non-blocking; how many bytes went in (0 when the host's input is full).
    size_t Write(const uint8_t* data, size_t count);
    // Closes the line as an unplugged adapter would: the host's side hangs up.
    void Close();

private:
    int master_ = -1;
    int keeper_ = -1;
    bool announcesSettings_ = false;
    std::string slavePath_;
    std::string error_;
};

}  // namespace sim
