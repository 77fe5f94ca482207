// The UI's process-wide state: exactly one exists while windows do, created on
// the thread that then is the UI thread.
#pragma once

#include <memory>

namespace ui {

class Application {
public:
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs until Quit (or the last top-level window closes); returns the exit code.
    int Run();
    static void Quit(int code = 0);
    static bool Exists();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
