// Ctrl-C (signals on POSIX, console control events on Windows). The first
// one asks every running job to stop (through its stop cell, so the library
// ends its call cleanly); the second one ends kelpie at once, whatever its
// ports' threads are doing.
#pragma once

namespace cli {

// Installs the handler. Afterwards InterruptFd() becomes readable at the first
// Ctrl-C (and SIGTERM, which is taken as a stop request too). On Windows there
// is nothing to wait on (InterruptFd() is -1): watchers look at Interrupted().
bool InstallInterruptHandler();
int InterruptFd();
// True once a stop was requested; reading it empties the pipe.
bool TakeInterrupt();
bool Interrupted();

// A reader that went away is seen as a failed write, not as a signal.
void IgnoreBrokenPipes();

// A thread that calls the library must not take signals: a read cut short by
// one would look like a broken link. Blocks them for the calling thread and
// the threads it starts while the guard lives.
class SignalsBlocked {
public:
    SignalsBlocked();
    ~SignalsBlocked();
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    // The saved signal mask (a sigset_t on POSIX), kept opaque so that the
    // header reads the same on a system without signal masks.
    alignas(8) unsigned char saved_[128];
};

}  // namespace cli
