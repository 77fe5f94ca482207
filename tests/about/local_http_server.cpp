/*
 * Serves canned HTTP or HTTPS answers on a loopback port from one background thread. Listen binds
 * a port the system picks and starts Serve, which waits on the listening socket and a wake pipe
 * and handles one connection at a time in Handle. Handle reads up to the end of the headers, logs
 * the request path, then either sends the per-path or default answer or, in silent mode, keeps the
 * connection open in held_. The test thread's setters and Paths share the answers, the silent flag
 * and the path log with the server thread under mutex_. The destructor wakes and joins the thread
 * before it frees anything.
 */
#include "local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace abouttest {

LocalHttpServer::LocalHttpServer() { Listen(); }

LocalHttpServer::LocalHttpServer(const TestCertificates& certificates) {
    // A client that gives up mid-answer must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    tls_ = SSL_CTX_new(TLS_server_method());
    // If the context cannot be built, Listen is never reached, so listenFd_ stays -1 and Ok()
    // reports false.
    if (!tls_ || SSL_CTX_use_certificate_chain_file(tls_, certificates.serverChain.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_, certificates.serverKey.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(tls_) != 1)
        return;
    Listen();
}

void LocalHttpServer::Listen() {
    // The pipe comes first: writing to its write end is how the destructor gets Serve out of its
    // wait.
    if (pipe(wake_) != 0) return;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it picked.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return;
    }
    port_ = ntohs(address.sin_port);
    listenFd_ = fd;
    // The thread starts last, once listenFd_ is set, because Serve polls it straight away.
    thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The thread is joinable only if Listen got this far. Any byte written makes wake_[0] readable
    // and ends Serve.
    if (thread_.joinable()) {
        (void)!write(wake_[1], "x", 1);
        thread_.join();
    }
    // Held connections are freed only after the join, so the server thread can no longer be adding
    // to held_.
    for (const Held& h : held_) {
        SSL_free(h.ssl);
        close(h.fd);
    }
    if (listenFd_ >= 0) close(listenFd_);
    SSL_CTX_free(tls_);
    for (int fd : wake_)
        if (fd >= 0) close(fd);
}

std::string LocalHttpServer::Base() const {
    // The scheme follows whether a TLS context was set up.
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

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
        // The wait has no time limit; a failed poll, such as one cut short by a signal, just waits
        // again.
        if (poll(fds, 2, -1) < 0) continue;
        // The wake pipe is checked before accepting, so shutdown wins even when a connection is
        // pending.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) Handle(client);
    }
}

void LocalHttpServer::Handle(int fd) {
    // A client that stalls is dropped after a while rather than holding the server.
    const timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    SSL* ssl = nullptr;
    if (tls_) {
        ssl = SSL_new(tls_);
        if (!ssl || SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1) {  // e.g. the client refused our certificate
            SSL_free(ssl);
            close(fd);
            return;
        }
    }
    const auto receive = [&](char* data, size_t size) -> ssize_t {
        return ssl ? SSL_read(ssl, data, int(size)) : read(fd, data, size);
    };
    const auto send = [&](const char* data, size_t size) -> ssize_t {
        return ssl ? SSL_write(ssl, data, int(size)) : ::send(fd, data, size, MSG_NOSIGNAL);
    };

    std::string request;
    char chunk[1024];
    // Reads until the blank line that ends the headers, or until 64 KiB have arrived. Any body is
    // ignored.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const ssize_t n = receive(chunk, sizeof chunk);
        if (n <= 0) break;
        request.append(chunk, size_t(n));
    }
    // A client that hung up before asking anything (one that refused our
    // certificate after the handshake, say) made no request.
    if (request.find("\r\n\r\n") == std::string::npos) {
        SSL_free(ssl);
        close(fd);
        return;
    }
    std::string path;
    // The path is the text between the first two spaces of the request line. "GET /files/x.ini
    // HTTP/1.1" gives "/files/x.ini"; a line without two spaces is logged as an empty path.
    if (const size_t space = request.find(' '); space != std::string::npos) {
        const size_t end = request.find(' ', space + 1);
        if (end != std::string::npos) path = request.substr(space + 1, end - space - 1);
    }
    // The lock is held for the rest of Handle, sending included, so setters wait until the answer
    // has been sent.
    std::lock_guard lock(mutex_);
    paths_.push_back(path);
    if (silent_) {
        // In silent mode the connection is never answered or closed here. held_ owns it until the
        // destructor, so the client waits until its own time limit runs out.
        held_.push_back({fd, ssl});
        return;
    }
    const auto it = byPath_.find(path);
    // A path set through AnswerPath overrides default_, which until Answer is called is a 404 with
    // an empty body.
    const Response& r = it == byPath_.end() ? default_ : it->second;
    // The reason phrase depends only on the status: 302 gives "HTTP/1.1 302 OK". extraHeaders must
    // end in their own CRLF, as the Location headers the tests pass do.
    std::string response = "HTTP/1.1 " + std::to_string(r.status) + (r.status < 400 ? " OK" : " Error") +
                           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(r.body.size()) +
                           "\r\nConnection: close\r\n" + r.extraHeaders + "\r\n" + r.body;
    size_t sent = 0;
    // send may write only part of the buffer, so it loops until everything is sent or an error
    // stops it.
    while (sent < response.size()) {
        const ssize_t n = send(response.data() + sent, response.size() - sent);
        if (n <= 0) break;
        sent += size_t(n);
    }
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    shutdown(fd, SHUT_WR);
    close(fd);
}

}  // namespace abouttest
