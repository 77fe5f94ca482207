// Keeps a PostgreSQL server of its own for programs that cannot start one,
// such as the Windows suites under Wine: starts it listening on 127.0.0.1
// with a password, and prints one line: the superuser's URL of the
// "postgres" database and the port of a control socket on 127.0.0.1, where a
// connection that sends "stop" or "start" (one line) has the server stopped
// or started and gets "ok" or the problem back. Stops the server and removes
// its folder when its standard input ends.
//   postgres_keeper [--durable]
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "support/postgres_server.h"

namespace {

int ListenOnLoopback(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// One command from one connection.
void Serve(int listener, testsupport::PostgresServer& server) {
    const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    std::string line;
    char c;
    while (line.size() < 64 && read(client, &c, 1) == 1 && c != '\n') line += c;
    bool done = false;
    if (line == "stop") done = server.Stop();
    else if (line == "start") done = server.Start();
    const std::string reply = done ? "ok\n" : "failed " + (line == "stop" || line == "start" ? server.Problem() : "unknown command " + line) + "\n";
    for (size_t sent = 0; sent < reply.size();) {
        const ssize_t n = write(client, reply.data() + sent, reply.size() - sent);
        if (n <= 0) break;
        sent += size_t(n);
    }
    close(client);
}

}  // namespace

int main(int argc, char** argv) {
    testsupport::PostgresServer::Options options;
    options.tcp = true;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--durable") == 0) {
            options.durable = true;
        } else {
            std::cerr << "usage: postgres_keeper [--durable]\n";
            return 64;
        }
    }
    testsupport::PostgresServer server(options);
    int controlPort = 0;
    const int listener = server.Problem().empty() ? ListenOnLoopback(controlPort) : -1;
    if (listener < 0) {
        std::cerr << "postgres_keeper: "
                  << (server.Problem().empty() ? "cannot listen on 127.0.0.1: " + std::string(std::strerror(errno))
                                               : server.Problem())
                  << "\n";
        std::cout << "\n" << std::flush;  // a reader waiting for the line gets an empty one
        return server.Missing().empty() ? 1 : 69;
    }
    std::cout << server.Url("postgres") << " " << controlPort << "\n" << std::flush;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {listener, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents & POLLIN) Serve(listener, server);
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
        }
    }
    close(listener);
    return 0;
}
