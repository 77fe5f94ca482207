// Several jobs at once from threads of one process, through the C interface:
// each request with its own port or adapter, its own virtual target, its own
// handlers. No job's bytes, questions, steps or stop reach another.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kelpie_api.h"
#include "platform/serial_port.h"
#include "support/pattern.h"
#include "tools/sim/virtual_target.h"

namespace flows {
namespace {

using namespace std::chrono_literals;
using testsupport::Pattern;

int32_t PartIndexOf(const std::string& name) {
    PartInfo* parts = nullptr;
    const int32_t n = GetBodyInfo(&parts);
    for (int32_t i = 0; i < n; ++i) {
        const std::u16string wide(parts[i].name);
        if (std::string(wide.begin(), wide.end()) == name) return i;
    }
    return -1;
}

// One board on its own link, with a request whose handlers are its own.
class Board {
public:
    Board(int32_t linkKind, const std::string& part, uint8_t seed, sim::TargetConfig config = {}) {
        config.part = part;
        target = std::make_unique<sim::VirtualTarget>(config);
        EXPECT_TRUE(target->Ok()) << target->Error();
        job.linkKind = linkKind;
        if (linkKind == LinkCom) {
            const platform::SerialOpenResult opened = platform::SerialOpen(target->PortPath());
            EXPECT_EQ(opened.error, platform::SerialOpenError::None);
            fd = opened.fd;
            job.comHandle = fd;
        } else {
            // Set before any job starts: the adapter libraries read it when they connect.
            setenv(linkKind == LinkVB40 ? "HOPWIRE_PORT" : "SPANLINK_PORT", target->PortPath().c_str(), 1);
        }
        const int32_t index = PartIndexOf(part);
        PartInfo* parts = nullptr;
        GetBodyInfo(&parts);
        job.partIndex = index;
        job.checkRate = 9600;
        job.baudRate = 115200;
        for (int k = 0; k < 8; ++k) job.options[k] = parts[index].option[k].optionDefault;
        image = Pattern(3 * 2048 + 300, seed);
        job.buffer = image.data();
        job.bufferSize = int32_t(image.size());
        job.progress = &progress;
        job.stopFlag = &stop;
        EXPECT_EQ(KelpieSetJobMessageBoxHandler(&job, &Board::Answer, this), 1);
        EXPECT_EQ(KelpieSetJobStepHandler(&job, &Board::Step, this), 1);
    }
    ~Board() {
        KelpieSetJobMessageBoxHandler(&job, nullptr, nullptr);
        KelpieSetJobStepHandler(&job, nullptr, nullptr);
        if (fd >= 0) platform::SerialClose(fd);
    }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // The update on a thread of its own.
    void Start() {
        progress = -1;
        stop = 0;
        thread = std::thread([this] {
            caller = std::this_thread::get_id();
            result = UpdateMCU(&job) & 0xFFFF;
        });
    }
    int32_t Finish() {
        if (thread.joinable()) thread.join();
        return result;
    }
    void Stop() { std::atomic_ref<int32_t>(stop).store(1); }

    std::vector<std::u16string> Questions() const {
        std::lock_guard lock(mutex);
        return questions;
    }
    std::vector<int32_t> Blocks() const {
        std::lock_guard lock(mutex);
        return blocks;
    }
    bool FlashHoldsImage() const {
        const std::vector<uint8_t> flash = target->Flash();
        return flash.size() >= image.size() && std::equal(image.begin(), image.end(), flash.begin());
    }

    std::unique_ptr<sim::VirtualTarget> target;
    JobRequest job{};
    int16_t progress = -1;
    int32_t stop = 0;
    std::vector<uint8_t> image;
    bool lockAnswer = false;
    std::thread::id caller;  // the thread its handlers must be called on

private:
    static int32_t Answer(void* self, const char16_t* text, uint32_t style) {
        auto* board = static_cast<Board*>(self);
        std::lock_guard lock(board->mutex);
        board->questions.emplace_back(text);
        board->wrongThread = board->wrongThread || std::this_thread::get_id() != board->caller;
        if (style != MessageBoxYesNoQuestion) return MessageBoxIdOk;
        return board->lockAnswer ? MessageBoxIdYes : MessageBoxIdNo;
    }
    static void Step(void* self, int32_t step, uint32_t value) {
        auto* board = static_cast<Board*>(self);
        std::lock_guard lock(board->mutex);
        if (step == KelpieStepBlock) board->blocks.push_back(int32_t(value));
    }

    int fd = -1;
    std::thread thread;
    int32_t result = -1;
    mutable std::mutex mutex;
    std::vector<std::u16string> questions;
    std::vector<int32_t> blocks;

public:
    bool wrongThread = false;
};

// What reaches the process-wide handlers: nothing, while every job has its own.
struct ProcessHandlers {
    ProcessHandlers() {
        KelpieSetMessageBoxHandler(&ProcessHandlers::Answer, this);
        KelpieSetStepHandler(&ProcessHandlers::Step, this);
    }
    ~ProcessHandlers() {
        KelpieSetMessageBoxHandler(nullptr, nullptr);
        KelpieSetStepHandler(nullptr, nullptr);
        unsetenv("HOPWIRE_PORT");
        unsetenv("SPANLINK_PORT");
    }
    static int32_t Answer(void* self, const char16_t*, uint32_t) {
        static_cast<ProcessHandlers*>(self)->boxes.fetch_add(1);
        return MessageBoxIdNo;
    }
    static void Step(void* self, int32_t, uint32_t) { static_cast<ProcessHandlers*>(self)->steps.fetch_add(1); }
    std::atomic<int> boxes{0};
    std::atomic<int> steps{0};
};

class ManyJobs : public ::testing::Test {
protected:
    ProcessHandlers process_;
};

// Every board gets its own image; the blocks each handler heard are its own.
TEST_F(ManyJobs, TwoAndEightBoardsFromEightThreads) {
    for (size_t count : {2u, 8u}) {
        SCOPED_TRACE(count);
        std::vector<std::unique_ptr<Board>> boards;
        for (size_t i = 0; i < count; ++i) {
            // Every fourth board programmed through its RAM loader, on the emulated core.
            const bool loader = i % 4 == 3;
            boards.push_back(std::make_unique<Board>(LinkCom, loader ? "RZ-510" : "RZ-310", uint8_t(11 + i)));
        }
        for (auto& b : boards) b->Start();
        for (size_t i = 0; i < count; ++i) {
            Board& b = *boards[i];
            EXPECT_EQ(b.Finish(), ResultPass) << "board " << i;
            EXPECT_TRUE(b.FlashHoldsImage()) << "board " << i;
            EXPECT_EQ(b.Questions().size(), 1u) << "one lock question, to its own handler";
            EXPECT_FALSE(b.wrongThread) << "asked on the thread that runs its job";
            const std::vector<int32_t> blocks = b.Blocks();
            ASSERT_FALSE(blocks.empty());
            EXPECT_EQ(blocks.front(), 1);
            EXPECT_EQ(size_t(blocks.back()), i % 4 == 3 ? (b.image.size() + 255) / 256 : (b.image.size() + 2047) / 2048);
            EXPECT_GE(b.progress, 0) << "its own progress cell";
            KelpieIdentity id{};
            EXPECT_EQ(KelpieGetIdentity(&b.job, &id), 1);
        }
        EXPECT_EQ(process_.boxes.load(), 0);
        EXPECT_EQ(process_.steps.load(), 0);
    }
}

TEST_F(ManyJobs, TheThreeLinkKindsAtOnce) {
    Board com(LinkCom, "RZ-310", 21), vb40(LinkVB40, "RZ-310", 22), vb60(LinkVB60, "RZ-510", 23);
    for (Board* b : {&com, &vb40, &vb60}) b->Start();
    for (Board* b : {&com, &vb40, &vb60}) {
        EXPECT_EQ(b->Finish(), ResultPass) << b->job.linkKind;
        EXPECT_TRUE(b->FlashHoldsImage()) << b->job.linkKind;
    }
}

// Each lock question reaches the handler of its own job, which alone decides
// whether its chip is locked; a job with no handler of its own asks the
// process-wide one.
TEST_F(ManyJobs, EachLockQuestionReachesItsOwnJobsHandler) {
    std::vector<std::unique_ptr<Board>> boards;
    for (int i = 0; i < 4; ++i) {
        boards.push_back(std::make_unique<Board>(LinkCom, "RZ-310", uint8_t(31 + i)));
        boards.back()->lockAnswer = i % 2 == 0;
    }
    Board& unhandled = *boards[3];
    ASSERT_EQ(KelpieSetJobMessageBoxHandler(&unhandled.job, nullptr, nullptr), 1);
    for (auto& b : boards) b->Start();
    for (int i = 0; i < 4; ++i) {
        Board& b = *boards[i];
        EXPECT_EQ(b.Finish(), ResultPass) << i;
        EXPECT_EQ(b.Questions().size(), i == 3 ? 0u : 1u) << i;
        EXPECT_EQ(b.target->Protected(), i < 3 && b.lockAnswer) << i;
    }
    EXPECT_EQ(process_.boxes.load(), 1) << "the job without a handler of its own";
}

// A stop of one job ends that job; the others finish as if alone.
TEST_F(ManyJobs, AStopEndsOneJobWhileTheOthersFinish) {
    std::vector<std::unique_ptr<Board>> boards;
    for (int i = 0; i < 4; ++i) boards.push_back(std::make_unique<Board>(LinkCom, "RZ-310", uint8_t(41 + i)));
    Board& stopped = *boards[1];
    stopped.target->SetReplyDelay(30);  // slow enough to be stopped mid-image
    for (auto& b : boards) b->Start();
    ASSERT_TRUE(stopped.target->WaitForEvent(sim::EventKind::Block, 20s));
    stopped.Stop();
    for (int i = 0; i < 4; ++i) {
        Board& b = *boards[i];
        if (&b == &stopped) {
            EXPECT_EQ(b.Finish(), ResultStopped);
            EXPECT_FALSE(b.FlashHoldsImage());
        } else {
            EXPECT_EQ(b.Finish(), ResultPass) << i;
            EXPECT_TRUE(b.FlashHoldsImage()) << i;
        }
    }
}

// A port pulled mid-image ends its job at once; the others finish.
TEST_F(ManyJobs, APulledPortEndsOneJobWhileTheOthersFinish) {
    std::vector<std::unique_ptr<Board>> boards;
    for (int i = 0; i < 4; ++i) boards.push_back(std::make_unique<Board>(LinkCom, "RZ-310", uint8_t(51 + i)));
    Board& pulled = *boards[2];
    pulled.target->SetReplyDelay(30);
    for (auto& b : boards) b->Start();
    ASSERT_TRUE(pulled.target->WaitForEvent(sim::EventKind::Block, 20s));
    pulled.target->Unplug();
    for (int i = 0; i < 4; ++i) {
        Board& b = *boards[i];
        if (&b == &pulled) {
            EXPECT_EQ(b.Finish(), ResultProgramFailed);
            EXPECT_EQ(KelpieLinkLost(&b.job), 1);
        } else {
            EXPECT_EQ(b.Finish(), ResultPass) << i;
            EXPECT_EQ(KelpieLinkLost(&b.job), 0) << i;
            EXPECT_TRUE(b.FlashHoldsImage()) << i;
        }
    }
}

// While a job runs, a second call of the same request, or of another request
// on the port or adapter it holds, is refused before it sends a byte; the
// running job goes on undisturbed.
TEST_F(ManyJobs, WhatARunningJobHoldsIsRefusedAtOnce) {
    struct Case {
        const char* name;
        int32_t linkKind;
        bool sameRequest;
    };
    for (const Case& c : {Case{"the same request", LinkCom, true}, Case{"its COM port", LinkCom, false},
                          Case{"its VB40", LinkVB40, false}, Case{"its VB60", LinkVB60, false}}) {
        SCOPED_TRACE(c.name);
        sim::TargetConfig silent;
        silent.silent = true;  // the running job waits for it in the handshake
        Board running(c.linkKind, "RZ-310", 61, silent);
        running.Start();
        ASSERT_TRUE(running.target->WaitForReceived(12, 20s)) << "the running job is syncing";

        JobRequest other = running.job;  // the same port handle and link kind
        int16_t otherProgress = -1;
        int32_t otherStop = 0;
        other.progress = &otherProgress;
        other.stopFlag = &otherStop;
        JobRequest* second = c.sameRequest ? &running.job : &other;
        EXPECT_EQ(UpdateMCU(second) & 0xFFFF, ResultBusy);
        EXPECT_EQ(DumpInfo(second) & 0xFFFF, ResultBusy);
        EXPECT_EQ(KelpieIdentify(second) & 0xFFFF, ResultBusy);

        running.Stop();
        EXPECT_EQ(running.Finish(), ResultStopped) << "the running job ended as a stop of its own";
        // Once it ended, the same port serves the other request.
        running.target->SetSilent(false);
        *second->stopFlag = 0;
        EXPECT_EQ(KelpieIdentify(second) & 0xFFFF, ResultPass);
    }
}

// One device is one claim whichever way a job reaches it: an adapter library
// pointed at it, a descriptor opened through a link to it. The job that comes
// second is refused before it sends a byte, in either order.
TEST_F(ManyJobs, OneDeviceIsOneClaimHoweverReached) {
    const std::string folder = ::testing::TempDir() + "one_device_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        int32_t runningKind;  // the other request reaches the device the other way
    };
    for (const Case& c : {Case{"a VB40 runs, a COM descriptor comes", LinkVB40},
                          Case{"a COM descriptor runs, a VB40 comes", LinkCom}}) {
        SCOPED_TRACE(c.name);
        sim::TargetConfig silent;
        silent.silent = true;
        Board running(c.runningKind, "RZ-310", 81, silent);
        const std::string link = folder + "/port";
        std::filesystem::remove(link);
        std::filesystem::create_symlink(running.target->PortPath(), link);

        JobRequest other = running.job;
        int16_t otherProgress = -1;
        int32_t otherStop = 0;
        other.progress = &otherProgress;
        other.stopFlag = &otherStop;
        int fd = -1;
        if (c.runningKind == LinkVB40) {
            // Opened plainly, before the adapter opens it for itself: a
            // descriptor some other part of the caller holds.
            fd = open(link.c_str(), O_RDWR | O_NOCTTY);
            ASSERT_GE(fd, 0);
            other.linkKind = LinkCom;
            other.comHandle = fd;
        } else {
            setenv("HOPWIRE_PORT", link.c_str(), 1);
            other.linkKind = LinkVB40;
        }
        running.Start();
        ASSERT_TRUE(running.target->WaitForReceived(12, 20s)) << "the running job is syncing";
        EXPECT_EQ(UpdateMCU(&other) & 0xFFFF, ResultBusy);
        EXPECT_EQ(DumpInfo(&other) & 0xFFFF, ResultBusy);
        EXPECT_EQ(KelpieIdentify(&other) & 0xFFFF, ResultBusy);
        running.Stop();
        EXPECT_EQ(running.Finish(), ResultStopped);
        // Once it ended, the device serves the other way in (the running
        // COM port stays open, and locked, while its board lives).
        if (c.runningKind == LinkVB40) {
            running.target->SetSilent(false);
            EXPECT_EQ(KelpieIdentify(&other) & 0xFFFF, ResultPass);
        }
        if (fd >= 0) close(fd);
        unsetenv("HOPWIRE_PORT");
    }
    std::filesystem::remove_all(folder);
}

// Two requests started together on one device, each with its own image: one
// programs its image whole, the other is refused; never a pass over a flash
// that holds neither.
TEST_F(ManyJobs, TwoWaysIntoOneDeviceStartedTogether) {
    Board vb40(LinkVB40, "RZ-310", 91);
    const int fd = open(vb40.target->PortPath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    JobRequest com = vb40.job;
    com.linkKind = LinkCom;
    com.comHandle = fd;
    int16_t comProgress = -1;
    int32_t comStop = 0;
    com.progress = &comProgress;
    com.stopFlag = &comStop;
    const std::vector<uint8_t> comImage = Pattern(3 * 2048 + 300, 92);
    com.buffer = const_cast<uint8_t*>(comImage.data());
    KelpieSetJobMessageBoxHandler(&com, [](void*, const char16_t*, uint32_t style) -> int32_t {
        return style == MessageBoxYesNoQuestion ? MessageBoxIdNo : MessageBoxIdOk;
    }, nullptr);

    int32_t comResult = -1;
    vb40.Start();
    std::thread comThread([&] { comResult = UpdateMCU(&com) & 0xFFFF; });
    comThread.join();
    const int32_t vb40Result = vb40.Finish();
    KelpieSetJobMessageBoxHandler(&com, nullptr, nullptr);
    close(fd);

    const std::vector<uint8_t> flash = vb40.target->Flash();
    const auto holds = [&](const std::vector<uint8_t>& image) {
        return flash.size() >= image.size() && std::equal(image.begin(), image.end(), flash.begin());
    };
    ASSERT_TRUE((vb40Result == ResultPass && comResult == ResultBusy) ||
                (comResult == ResultPass && vb40Result == ResultBusy))
        << "VB40 " << vb40Result << ", COM " << comResult;
    EXPECT_TRUE(vb40Result == ResultPass ? holds(vb40.image) : holds(comImage));
}

// A running job keeps its state however many other requests come and go.
TEST_F(ManyJobs, ARunningJobIsNeverForgotten) {
    Board board(LinkCom, "RZ-310", 71);
    board.target->SetReplyDelay(20);
    board.Start();
    ASSERT_TRUE(board.target->WaitForEvent(sim::EventKind::Block, 20s));
    // Requests made for one call each, as a caller that makes one per pass:
    // more than the library keeps once ended.
    std::vector<JobRequest> passing(1500);
    for (JobRequest& request : passing) {
        request.partIndex = board.job.partIndex;
        request.comHandle = -1;  // no port: refused before the wire
        ASSERT_EQ(UpdateMCU(&request) & 0xFFFF, ResultComOpenFailed);
    }
    KelpieIdentity id{};
    EXPECT_EQ(KelpieGetIdentity(&board.job, &id), 1);
    EXPECT_EQ(board.Finish(), ResultPass);
    EXPECT_EQ(KelpieGetIdentity(&board.job, &id), 1) << "still known after it ended";
    EXPECT_EQ(board.Questions().size(), 1u);
}

}  // namespace
}  // namespace flows
