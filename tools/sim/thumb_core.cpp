#include "tools/sim/thumb_core.h"

#include <unicorn/unicorn.h>

namespace sim {
namespace {

// Enough for any command of the loader; a program that runs longer without
// waiting for input has gone astray.
constexpr size_t kInstructionBudget = 50'000'000;

uint64_t ReadRegion(uc_engine*, uint64_t offset, unsigned size, void* user) {
    auto* read = static_cast<ThumbCore::Read*>(user);
    return (*read)(uint32_t(offset), size);
}

void WriteRegion(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* user) {
    auto* write = static_cast<ThumbCore::Write*>(user);
    (*write)(uint32_t(offset), size, uint32_t(value));
}

}  // namespace

ThumbCore::ThumbCore() {
    uc_engine* engine = nullptr;
    const uc_err e = uc_open(UC_ARCH_ARM, uc_mode(UC_MODE_THUMB | UC_MODE_MCLASS), &engine);
    if (e != UC_ERR_OK) {
        error_ = std::string("emulator: ") + uc_strerror(e);
        return;
    }
    engine_ = engine;
}

ThumbCore::~ThumbCore() {
    if (engine_) uc_close(engine_);
    for (Region* r : regions_) delete r;
}

bool ThumbCore::MapRam(uint32_t address, uint8_t* memory, uint32_t size) {
    const uc_err e = uc_mem_map_ptr(engine_, address, size, UC_PROT_ALL, memory);
    if (e != UC_ERR_OK) error_ = std::string("emulator: ") + uc_strerror(e);
    if (e == UC_ERR_OK) ram_.emplace_back(address, uint64_t(address) + size);
    return e == UC_ERR_OK;
}

bool ThumbCore::MapDevice(uint32_t address, uint32_t size, Read read, Write write) {
    auto* region = new Region{std::move(read), std::move(write)};
    regions_.push_back(region);
    const uc_err e = uc_mmio_map(engine_, address, size, ReadRegion, &region->read, WriteRegion, &region->write);
    if (e != UC_ERR_OK) error_ = std::string("emulator: ") + uc_strerror(e);
    return e == UC_ERR_OK;
}

ThumbCore::Outcome ThumbCore::Start(uint32_t stackPointer, uint32_t entry) {
    // RAM is written behind the emulator's back (it is mapped from our own
    // buffer), so code it translated for an earlier program there would run
    // instead of the program just loaded, as no chip would.
    if (ran_)
        for (const auto& [from, to] : ram_) uc_ctl_remove_cache(engine_, uint64_t(from), uint64_t(to));
    ran_ = true;
    uint32_t sp = stackPointer;
    uc_reg_write(engine_, UC_ARM_REG_SP, &sp);
    return Run(entry | 1u);
}

ThumbCore::Outcome ThumbCore::Resume() {
    uint32_t pc = 0;
    uc_reg_read(engine_, UC_ARM_REG_PC, &pc);
    return Run(pc | 1u);
}

ThumbCore::Outcome ThumbCore::Run(uint64_t from) {
    stopReason_ = Outcome::Fault;  // unless a handler stops it for a reason
    const uc_err e = uc_emu_start(engine_, from, 0, 0, kInstructionBudget);
    if (e != UC_ERR_OK) {
        error_ = std::string("emulator: ") + uc_strerror(e);
        return Outcome::Fault;
    }
    return stopReason_;
}

void ThumbCore::Stop(Outcome why) {
    stopReason_ = why;
    uc_emu_stop(engine_);
}

}  // namespace sim
