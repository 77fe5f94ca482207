// A real pseudo-terminal pair for tests: the master side plays the device's
// far end, the slave path is what the code under test opens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }

    // The slave's settings as seen from the master side.
    uint32_t SlaveRate() const;
    struct Settings {
        bool cs8, parity, twoStopBits, canonical, echo, outputProcessing, inputTranslation;
    };
    Settings SlaveSettings() const;

    void Send(const std::vector<uint8_t>& bytes);
    // Reads what the code under test wrote, until count bytes arrived or
    // timeoutMs passed without any.
    std::vector<uint8_t> Receive(size_t count, int timeoutMs = 2000);
    // Everything that is waiting now, without waiting.
    std::vector<uint8_t> Drain();
    // Locks the slave's rate, as a device that cannot change it; false when
    // this process may not (it needs CAP_SYS_ADMIN).
    bool LockRate();
    // Closes the master: the slave side sees a hang-up.
    void HangUp();

private:
    int master_ = -1;
    std::string slavePath_;
};

}  // namespace testsupport
