// A Cortex-M core in an emulator, running code the host downloaded. Memory is
// the caller's: RAM as a plain array, everything else as handlers. The core
// runs until the program waits for input (a handler says so) or resets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct uc_struct;

namespace sim {

class ThumbCore {
public:
    using Read = std::function<uint32_t(uint32_t offset, unsigned size)>;
    using Write = std::function<void(uint32_t offset, unsigned size, uint32_t value)>;

    ThumbCore();
    ~ThumbCore();
    ThumbCore(const ThumbCore&) = delete;
    ThumbCore& operator=(const ThumbCore&) = delete;

    bool Ok() const { return engine_ != nullptr; }
    const std::string& Error() const { return error_; }

    // RAM at address (size a multiple of 4 KiB), backed by memory the caller keeps.
    bool MapRam(uint32_t address, uint8_t* memory, uint32_t size);
    // A region served by handlers (address and size multiples of 4 KiB).
    bool MapDevice(uint32_t address, uint32_t size, Read read, Write write);

    enum class Outcome { Waiting, Halted, Fault };
    // Starts at the entry with the stack pointer, as a reset through a vector table does.
    Outcome Start(uint32_t stackPointer, uint32_t entry);
    // Goes on from where it stopped.
    Outcome Resume();
    // From a handler: stop after the current instruction, because the program
    // waits (Waiting) or the chip resets (Halted).
    void Pause() { Stop(Outcome::Waiting); }
    void Halt() { Stop(Outcome::Halted); }

private:
    Outcome Run(uint64_t from);
    void Stop(Outcome why);

    struct Region {
        Read read;
        Write write;
    };
    uc_struct* engine_ = nullptr;
    std::vector<Region*> regions_;
    std::vector<std::pair<uint64_t, uint64_t>> ram_;  // [from, to) of each RAM mapping
    bool ran_ = false;
    Outcome stopReason_ = Outcome::Waiting;
    std::string error_;
};

}  // namespace sim
