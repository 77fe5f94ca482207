#include "platform/shell_open.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool ShellOpen(const std::string& address) {
    // Everything the children need is made before fork: after it, in a
    // process with threads, only async-signal-safe calls are allowed.
    std::string program = "xdg-open";
    char* const argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;

    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // A grandchild runs xdg-open, so that nobody has to wait for the browser
        // and no zombie is left behind: init adopts it.
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            execvp(argv[0], argv);
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    bool started = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The pipe closes on a successful exec; an errno arrives when exec failed.
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (n > 0) started = false;
    close(report[0]);
    return started;
}

}  // namespace platform
