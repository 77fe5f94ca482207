// A tiny HTTP or HTTPS server on 127.0.0.1 for tests: one thread, a listening
// socket on a port the system picks, one canned answer for every request.
// Nothing in the tests ever reaches any other address.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_certificates.h"

struct ssl_ctx_st;
struct ssl_st;

namespace abouttest {

class LocalHttpServer {
public:
    // Plain HTTP.
    LocalHttpServer();
    // HTTPS with the server certificate and key of `certificates`.
    explicit LocalHttpServer(const TestCertificates& certificates);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool Ok() const { return listenFd_ >= 0; }
    uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>"
    std::string Base() const;

    // What every request gets from now on, and what one path gets instead.
    void Answer(int status, std::string body, std::string extraHeaders = {});
    void AnswerPath(const std::string& path, int status, std::string body, std::string extraHeaders = {});
    // Accepts connections and never answers them.
    void SetSilent(bool silent);
    // The paths asked for, in order.
    std::vector<std::string> Paths() const;

private:
    void Listen();
    void Serve();
    void Handle(int fd);

    ssl_ctx_st* tls_ = nullptr;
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
    struct Held {
        int fd;
        ssl_st* ssl;
    };
    std::vector<Held> held_;  // connections of the silent mode, closed at the end
    std::thread thread_;
};

}  // namespace abouttest
