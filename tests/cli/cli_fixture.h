// What the front-end tests share: a folder of image files, virtual targets
// served in this process, and the JSON of a run.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "json_value.h"
#include "kelpie_process.h"
#include "support/temp_dir.h"
#include "tools/sim/virtual_target.h"

namespace clitest {

using Bytes = std::vector<uint8_t>;

// Bytes that differ from each other and from erased flash, from a seed.
inline Bytes Pattern(size_t n, uint8_t seed) {
    Bytes out(n);
    uint32_t x = 0x9E3779B9u * (seed + 1u);
    for (size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        out[i] = uint8_t(x >> 24);
    }
    return out;
}

// The image with `count` bytes at `at` left blank, where a serial number goes.
inline Bytes WithBlankSlot(Bytes image, size_t at, size_t count) {
    for (size_t k = at; k < at + count && k < image.size(); ++k) image[k] = 0xFF;
    return image;
}

class CliTest : public ::testing::Test {
protected:
    CliTest() {
        // Readable for a test that drops to another user.
        chmod(dir_.Path().c_str(), 0755);
    }

    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir_.File(name);
        testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
        chmod(path.c_str(), 0644);
        return path;
    }
    std::string Write(const std::string& name, const std::string& text) {
        return Write(name, Bytes(text.begin(), text.end()));
    }

    sim::VirtualTarget& Start(sim::TargetConfig config = {}) {
        targets_.push_back(std::make_unique<sim::VirtualTarget>(config));
        EXPECT_TRUE(targets_.back()->Ok()) << targets_.back()->Error();
        return *targets_.back();
    }

    // Waits (bounded) for the target to have seen `passes` sessions, the last
    // one ended by its finish bytes. Only the last finish is certain on a
    // pseudo-terminal: one pass's finish still waiting there when the next
    // pass opens the port is dropped by that pass's purge, where a real UART
    // has sent it by the drain before.
    static bool SawPasses(const sim::VirtualTarget& target, uint32_t passes) {
        return target.WaitUntil(
            [passes](const sim::TargetView& view) {
                if (view.sessions != passes) return false;
                for (auto e = view.events.rbegin(); e != view.events.rend(); ++e) {
                    if (e->kind == sim::EventKind::Finished) return true;
                    if (e->kind == sim::EventKind::Synced) return false;
                }
                return false;
            },
            std::chrono::seconds(30));
    }

    static Json ParsedJson(const std::string& text) {
        const std::optional<Json> json = ParseJson(text);
        EXPECT_TRUE(json.has_value()) << "not one JSON document:\n" << text;
        return json.value_or(Json{});
    }

    testsupport::TempDir dir_;
    std::vector<std::unique_ptr<sim::VirtualTarget>> targets_;
};

}  // namespace clitest
