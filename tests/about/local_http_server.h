// A tiny HTTP server on 127.0.0.1 for tests: one thread, a listening socket on
// a port the system picks, one canned answer for every request. Nothing in
// the tests ever reaches any other address.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace abouttest {

class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool Ok() const { return listenFd_ >= 0; }
    uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string Base() const;

    // What every request gets from now on, and what one path gets instead.
    void Answer(int status, std::string body, std::string extraHeaders = {});
    void AnswerPath(const std::string& path, int status, std::string body, std::string extraHeaders = {});
    // Accepts connections and never answers them.
    void SetSilent(bool silent);
    // The paths asked for, in order.
    std::vector<std::string> Paths() const;

private:
    void Serve();
    void Handle(int fd);

    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    uint16_t port_ = 0;
    mutable std::mutex mutex_;
    struct Response {
        int status = 404;
        std::string body;
        std::string extraHeaders;
    };
    Response default_;
    std::map<std::string, Response> byPath_;
    bool silent_ = false;
    std::vector<std::string> paths_;
    std::vector<int> held_;  // connections of the silent mode, closed at the end
    std::thread thread_;
};

}  // namespace abouttest
