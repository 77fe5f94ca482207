// Fetching an address into a local file, synchronously, with bounds on how
// long it may take and how much it may write.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct DownloadOptions {
    // A PEM file of the certificates that https:// servers are checked
    // against instead of the system's store (a company mirror with its own
    // authority); empty for the system's store.
    std::string trustedCertificates;
    uint32_t connectTimeoutMs = 5000;  // until the server has accepted the connection
    uint32_t totalTimeoutMs = 15000;   // for the whole transfer, redirects included
    uint64_t maxBytes = 1u << 20;      // a larger answer fails instead of filling the disk
};

enum class DownloadResult : int32_t {
    Done = 0,
    BadAddress = 1,     // not an http:// or https:// address
    ConnectFailed = 2,  // no such host, refused, TLS failure, a certificate not trusted
    TimedOut = 3,
    HttpError = 4,      // the server answered with a status of 400 or more
    TooLarge = 5,
    WriteFailed = 6,    // the local file could not be written
    Failed = 7,         // anything else
};

// Downloads `url` into `path`, replacing the file. On any failure no file is
// left at `path`. Honours the user's proxy settings (http_proxy and friends).
DownloadResult DownloadToFile(const std::string& url, const std::string& path, const DownloadOptions& options = {});

}  // namespace platform
