#include "local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace abouttest {

LocalHttpServer::LocalHttpServer() {
    if (pipe(wake_) != 0) return;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return;
    }
    port_ = ntohs(address.sin_port);
    listenFd_ = fd;
    thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    if (thread_.joinable()) {
        (void)!write(wake_[1], "x", 1);
        thread_.join();
    }
    for (int fd : held_) close(fd);
    if (listenFd_ >= 0) close(listenFd_);
    for (int fd : wake_)
        if (fd >= 0) close(fd);
}

std::string LocalHttpServer::Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LocalHttpServer::Answer(int status, std::string body, std::string extraHeaders) {
    std::lock_guard lock(mutex_);
    default_ = {status, std::move(body), std::move(extraHeaders)};
}

void LocalHttpServer::AnswerPath(const std::string& path, int status, std::string body, std::string extraHeaders) {
    std::lock_guard lock(mutex_);
    byPath_[path] = {status, std::move(body), std::move(extraHeaders)};
}

void LocalHttpServer::SetSilent(bool silent) {
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

std::vector<std::string> LocalHttpServer::Paths() const {
    std::lock_guard lock(mutex_);
    return paths_;
}

void LocalHttpServer::Serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) Handle(client);
    }
}

void LocalHttpServer::Handle(int fd) {
    std::string request;
    char chunk[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        request.append(chunk, size_t(n));
    }
    std::string path;
    if (const size_t space = request.find(' '); space != std::string::npos) {
        const size_t end = request.find(' ', space + 1);
        if (end != std::string::npos) path = request.substr(space + 1, end - space - 1);
    }
    std::lock_guard lock(mutex_);
    paths_.push_back(path);
    if (silent_) {
        held_.push_back(fd);
        return;
    }
    const auto it = byPath_.find(path);
    const Response& r = it == byPath_.end() ? default_ : it->second;
    std::string response = "HTTP/1.1 " + std::to_string(r.status) + (r.status < 400 ? " OK" : " Error") +
                           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(r.body.size()) +
                           "\r\nConnection: close\r\n" + r.extraHeaders + "\r\n" + r.body;
    size_t sent = 0;
    while (sent < response.size()) {
        const ssize_t n = write(fd, response.data() + sent, response.size() - sent);
        if (n <= 0) break;
        sent += size_t(n);
    }
    shutdown(fd, SHUT_WR);
    close(fd);
}

}  // namespace abouttest
