// End-to-end jobs: the real library through its C interface, a real
// pseudo-terminal, the virtual target on the far side, for every link kind.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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

using testsupport::Pattern;

using namespace std::chrono_literals;

struct LinkKind {
    int32_t kind;
    const char* name;
};
inline void PrintTo(const LinkKind& k, std::ostream* os) { *os << k.name; }
inline std::string KindName(const ::testing::TestParamInfo<LinkKind>& info) { return info.param.name; }

inline const auto kAllLinkKinds =
    ::testing::Values(LinkKind{LinkCom, "Com"}, LinkKind{LinkVB40, "VB40"}, LinkKind{LinkVB60, "VB60"});

// Answers the library's message boxes and keeps what they said.
class MessageBoxes {
public:
    MessageBoxes() { KelpieSetMessageBoxHandler(&MessageBoxes::Handle, this); }
    ~MessageBoxes() { KelpieSetMessageBoxHandler(nullptr, nullptr); }
    void AnswerYes(bool yes) { answerYes_ = yes; }
    void Clear() {
        std::lock_guard lock(mutex_);
        texts_.clear();
    }
    std::vector<std::u16string> Texts() const {
        std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    static int32_t Handle(void* self, const char16_t* text, uint32_t style) {
        auto* me = static_cast<MessageBoxes*>(self);
        std::lock_guard lock(me->mutex_);
        me->texts_.emplace_back(text);
        if (style == MessageBoxYesNoQuestion) return me->answerYes_ ? MessageBoxIdYes : MessageBoxIdNo;
        return MessageBoxIdOk;
    }
    mutable std::mutex mutex_;
    std::vector<std::u16string> texts_;
    bool answerYes_ = false;
};

class TargetJob : public ::testing::TestWithParam<LinkKind> {
protected:
    void TearDown() override {
        if (fd_ >= 0) platform::SerialClose(fd_);
        fd_ = -1;
        unsetenv("HOPWIRE_PORT");
        unsetenv("SPANLINK_PORT");
    }

    bool IsAdapter() const { return GetParam().kind != LinkCom; }

    // Starts a target and points this job's link at it.
    sim::VirtualTarget& Start(const sim::TargetConfig& config = {}) {
        target_ = std::make_unique<sim::VirtualTarget>(config);
        EXPECT_TRUE(target_->Ok()) << target_->Error();
        const std::string& path = target_->PortPath();
        job_.linkKind = GetParam().kind;
        if (GetParam().kind == LinkCom) {
            const auto opened = platform::SerialOpen(path);
            EXPECT_EQ(opened.error, platform::SerialOpenError::None);
            fd_ = opened.fd;
            job_.comHandle = fd_;
        } else {
            setenv(GetParam().kind == LinkVB40 ? "HOPWIRE_PORT" : "SPANLINK_PORT", path.c_str(), 1);
        }
        job_.checkRate = 9600;
        job_.baudRate = 115200;
        job_.partIndex = PartIndexOf(config.part);
        job_.progress = &progress_;
        job_.stopFlag = &stop_;
        return *target_;
    }

    // The target's finishes once it has read what was sent, waiting (bounded)
    // for `expected`: a call returns as its last bytes leave the host, which
    // may be before the target has read them.
    uint32_t FinishesSeen(uint32_t expected) const {
        target_->WaitUntil([expected](const sim::TargetView& v) { return v.finishes >= expected; }, 20s);
        return target_->FinishCount();
    }

    static int32_t PartIndexOf(const std::string& name) {
        PartInfo* parts = nullptr;
        const int32_t n = GetBodyInfo(&parts);
        for (int32_t i = 0; i < n; ++i) {
            std::u16string wide(parts[i].name);
            if (std::string(wide.begin(), wide.end()) == name) return i;
        }
        return -1;
    }


    int32_t Update(std::vector<uint8_t> image) {
        image_ = std::move(image);
        job_.buffer = image_.empty() ? nullptr : image_.data();
        job_.bufferSize = int32_t(image_.size());
        progress_ = -1;
        stop_ = 0;
        return UpdateMCU(&job_) & 0xFFFF;
    }

    int32_t Dump() {
        info_.assign(256, 0);
        job_.buffer = info_.data();
        job_.bufferSize = 256;
        progress_ = -1;
        stop_ = 0;
        return DumpInfo(&job_) & 0xFFFF;
    }

    // Sets the stop cell once the condition holds on the target, from another thread.
    std::thread StopWhen(std::function<bool(const sim::TargetView&)> condition) {
        return std::thread([this, condition] {
            if (target_->WaitUntil(condition, 20s)) std::atomic_ref<int32_t>(stop_).store(1);
        });
    }

    static size_t CountEvents(const sim::EventLog& log, sim::EventKind kind, int command = -1) {
        size_t n = 0;
        for (const auto& e : log)
            if (e.kind == kind && (command < 0 || e.command == command)) ++n;
        return n;
    }

    std::unique_ptr<sim::VirtualTarget> target_;
    JobRequest job_{};
    int16_t progress_ = -1;
    int32_t stop_ = 0;
    int fd_ = -1;
    std::vector<uint8_t> image_;
    std::vector<uint8_t> info_;
    MessageBoxes boxes_;
};

}  // namespace flows
