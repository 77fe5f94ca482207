// A port that disappears while a job waits for the target (an adapter or a
// cable pulled): the call ends at once with the failure of the step that was
// waiting, says that the port went away, and idles while the target is merely
// silent.
#include <future>
#include <pthread.h>
#include <time.h>

#include "target_fixture.h"

namespace flows {
namespace {

using sim::EventKind;
using sim::Fault;
using sim::FaultAction;

Fault Silence(Fault::On on, uint8_t command = 0, uint32_t block = 0) {
    return sim::FaultOn(on, FaultAction::Silent, command, block);
}

// True once the target has kept back its answer to this command (loader parts).
auto ReplyKeptBack(uint8_t command) {
    return [command](const sim::TargetView& v) {
        for (const sim::Event& e : v.events)
            if (e.kind == EventKind::Reply && e.command == command && e.silenced) return true;
        return false;
    };
}

auto Seen(EventKind kind, int command = -1) {
    return [kind, command](const sim::TargetView& v) {
        for (const sim::Event& e : v.events)
            if (e.kind == kind && (command < 0 || e.command == command)) return true;
        return false;
    };
}

struct Phase {
    const char* name;
    const char* part;
    std::vector<Fault> faults;
    bool silent = false;  // the board does not answer at all
    std::function<bool(const sim::TargetView&)> waiting;  // the host now waits for an answer
    bool dump = false;
    bool lockYes = false;
    int32_t comResult;
    // An adapter that went away cannot be released, and the boot-ROM flow
    // reports a failed release after a failed handshake.
    int32_t adapterResult;
    bool comOnly = false;  // an adapter's read gives up after one read timeout of quiet
};

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class PortGone : public TargetJob {
protected:
    void Run(const Phase& p) {
        if (p.comOnly && IsAdapter()) return;
        SCOPED_TRACE(p.name);
        sim::TargetConfig config;
        config.part = p.part;
        config.silent = p.silent;
        config.faults = p.faults;
        sim::VirtualTarget& target = Start(config);
        boxes_.AnswerYes(p.lockYes);
        if (std::string(p.part) == "RZ-510") {
            PartInfo* parts = nullptr;
            GetBodyInfo(&parts);
            for (int k = 0; k < 8; ++k) job_.options[k] = parts[6].option[k].optionDefault;
        }

        std::promise<int32_t> ended;
        std::future<int32_t> result = ended.get_future();
        std::thread caller([&] { ended.set_value(p.dump ? Dump() : Update(Pattern(4 * 2048 + 100))); });
        clockid_t cpu{};
        ASSERT_EQ(pthread_getcpuclockid(caller.native_handle(), &cpu), 0);

        ASSERT_TRUE(target.WaitUntil(p.waiting, 20s)) << "the job reaches the phase";
        // The target is there but silent: the job waits, and no core is busy meanwhile.
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds(cpu);
        EXPECT_EQ(result.wait_for(300ms), std::future_status::timeout) << "a silent target is waited for";
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        EXPECT_LT(CpuSeconds(cpu) - cpuStart, wall / 4) << "waiting for a silent target keeps a core busy";
        EXPECT_EQ(KelpieLinkLost(&job_), 0);

        target.Unplug();
        const bool returned = result.wait_for(20s) == std::future_status::ready;
        if (!returned) {
            // Let the test end instead of hanging: a stop ends every boot-ROM wait.
            std::atomic_ref<int32_t>(stop_).store(1);
        }
        caller.join();
        ASSERT_TRUE(returned) << "the call returns once the port is gone";
        EXPECT_EQ(result.get(), IsAdapter() ? p.adapterResult : p.comResult);
        EXPECT_EQ(KelpieLinkLost(&job_), 1) << "the caller can tell that the port went away";
    }
};

TEST_P(PortGone, EachPhaseOfTheBootRomPath) {
    const Phase phases[] = {
        {"sync", "RZ-310", {}, true,
         [](const sim::TargetView& v) { return v.received.size() >= 12; }, false, false, ResultNoDevice,
         ResultCloseFailed},
        {"identity", "RZ-310", {Silence(Fault::On::Identity)}, false, Seen(EventKind::IdentitySent), false, false,
         ResultNoDevice, ResultCloseFailed},
        {"relock", "RZ-310", {Silence(Fault::On::Command, 0x03)}, false, Seen(EventKind::Command, 0x03), false, true,
         ResultLockFailed, ResultLockFailed},
        {"erase", "RZ-335", {Silence(Fault::On::Command, 0x01)}, false, Seen(EventKind::Command, 0x01), false,
         false, ResultEraseFailed, ResultEraseFailed},
        {"reset configuration", "RZ-310", {Silence(Fault::On::Command, 0x05)}, false,
         Seen(EventKind::Command, 0x05), false, false, ResultRegisterFailed, ResultRegisterFailed},
        {"first program block", "RZ-335", {Silence(Fault::On::Block, 0x02, 0)}, false, Seen(EventKind::Block),
         false, false, ResultProgramFailed, ResultProgramFailed},
        {"last program block", "RZ-310", {Silence(Fault::On::Block, 0x02, 4)}, false,
         [](const sim::TargetView& v) {
             for (const sim::Event& e : v.events)
                 if (e.kind == EventKind::Block && e.blockIndex == 4) return true;
             return false;
         },
         false, false, ResultProgramFailed, ResultProgramFailed},
        {"information read", "RZ-310", {Silence(Fault::On::Command, 0x04)}, false, Seen(EventKind::Command, 0x04),
         true, false, ResultInfoFailed, ResultInfoFailed, true},
    };
    for (const Phase& p : phases) Run(p);
}

TEST_P(PortGone, EachFrameOfTheLoaderPath) {
    // Every frame's reply is read in one go within the loader's budget.
    const Phase phases[] = {
        {"ping", "RZ-510", {Silence(Fault::On::Command, 0x00)}, false, ReplyKeptBack(0x00), false, false,
         ResultNoDevice, ResultNoDevice},
        {"rate change", "RZ-510", {Silence(Fault::On::Command, 0x20)}, false, ReplyKeptBack(0x20), false, false,
         ResultSyncFailed, ResultSyncFailed},
        {"loader download", "RZ-510", {Silence(Fault::On::Command, 0x02)}, false, ReplyKeptBack(0x02), false, false,
         ResultRegisterFailed, ResultRegisterFailed},
        {"set protection", "RZ-510", {Silence(Fault::On::Command, 0xAA)}, false, ReplyKeptBack(0xAA), false, false,
         ResultSetProtectFailed, ResultSetProtectFailed},
        {"program frame", "RZ-510", {[] {
             Fault f = Silence(Fault::On::Command, 0x01);
             f.skip = 3;  // the start frame and two blocks pass
             return f;
         }()},
         false, [](const sim::TargetView& v) {
             for (const sim::Event& e : v.events)
                 if (e.kind == EventKind::Reply && e.command == 0x01 && e.silenced) return true;
             return false;
         },
         false, false, ResultProgramFailed, ResultProgramFailed},
        {"option word", "RZ-510", {Silence(Fault::On::Command, 0x32)}, false, ReplyKeptBack(0x32), false, false,
         ResultLockFailed, ResultLockFailed},
    };
    for (const Phase& p : phases) Run(p);
}

INSTANTIATE_TEST_SUITE_P(Flows, PortGone, kAllLinkKinds, KindName);

}  // namespace
}  // namespace flows
