// Stands in for the desktop's xdg-open: a script first on PATH that writes
// each argument it gets, one a line, to a file. Nothing is opened.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace abouttest {

class FakeBrowser {
public:
    FakeBrowser() {
        if (const char* path = std::getenv("PATH")) savedPath_ = path;
        const std::string script = dir_.File("xdg-open");
        testsupport::WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + Log() + "'\n");
        chmod(script.c_str(), 0755);
        setenv("PATH", (dir_.Path().string() + ":" + savedPath_.value_or("/usr/bin:/bin")).c_str(), 1);
    }
    ~FakeBrowser() {
        if (savedPath_)
            setenv("PATH", savedPath_->c_str(), 1);
        else
            unsetenv("PATH");
    }
    FakeBrowser(const FakeBrowser&) = delete;
    FakeBrowser& operator=(const FakeBrowser&) = delete;

    std::string Log() const { return dir_.File("opened"); }
    // What was opened so far: the arguments, one a line.
    std::string Opened() const { return testsupport::ReadFile(Log()); }
    // Waits a bounded time for something to have been opened (xdg-open runs
    // on its own, after ShellOpen has returned).
    std::string WaitForOpened() const {
        for (int i = 0; i < 1000 && Opened().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Opened();
    }

private:
    testsupport::TempDir dir_;
    std::optional<std::string> savedPath_;
};

// Tests reach 127.0.0.1 and nothing else: no proxy in between.
inline void WithoutProxies() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        unsetenv(name);
}

}  // namespace abouttest
