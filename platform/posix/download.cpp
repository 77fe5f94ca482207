/*
 * Downloads an http or https address into a file with libcurl, bounded in size and time. Each
 * received chunk goes through WriteToSink into the open file, which counts bytes and records why
 * it stopped; FromCurl turns those flags and curl's code into one DownloadResult, and the file is
 * removed unless that result is Done.
 */
#include "platform/download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

bool IsWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// State shared by DownloadToFile and the write callback for one transfer: the file, the bytes
// stored so far, the cap, and which of the two stop reasons happened.
struct Sink {
    int fd = -1;
    uint64_t written = 0;
    uint64_t maxBytes = 0;
    bool tooLarge = false;
    bool writeFailed = false;
};

size_t WriteToSink(char* data, size_t size, size_t count, void* userData) {
    auto* sink = static_cast<Sink*>(userData);
    const size_t bytes = size * count;
    // The cap is checked before writing, so the file never holds more than maxBytes: with a cap of
    // 100 and 90 written, a 20-byte chunk is refused whole.
    if (sink->written + bytes > sink->maxBytes) {
        sink->tooLarge = true;
        return 0;  // anything short of `bytes` aborts the transfer
    }
    size_t done = 0;
    // write may store less than asked, so the loop goes on from where it stopped; any error fails
    // the whole chunk.
    while (done < bytes) {
        const ssize_t n = write(sink->fd, data + done, bytes - done);
        if (n < 0) {
            sink->writeFailed = true;
            return 0;
        }
        done += size_t(n);
    }
    sink->written += bytes;
    return bytes;
}

class Easy {
public:
    Easy() : handle_(curl_easy_init()) {}
    ~Easy() {
        if (handle_) curl_easy_cleanup(handle_);
    }
    Easy(const Easy&) = delete;
    Easy& operator=(const Easy&) = delete;
    CURL* get() const { return handle_; }

private:
    CURL* handle_;
};

DownloadResult FromCurl(CURLcode code, const Sink& sink) {
    // A callback returning short makes curl report only a write error, so the sink's own flags are
    // asked first for the real reason.
    if (sink.tooLarge) return DownloadResult::TooLarge;
    if (sink.writeFailed) return DownloadResult::WriteFailed;
    switch (code) {
        case CURLE_OK: return DownloadResult::Done;
        case CURLE_OPERATION_TIMEDOUT: return DownloadResult::TimedOut;
        case CURLE_HTTP_RETURNED_ERROR: return DownloadResult::HttpError;
        case CURLE_FILESIZE_EXCEEDED: return DownloadResult::TooLarge;
        case CURLE_WRITE_ERROR: return DownloadResult::WriteFailed;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: return DownloadResult::BadAddress;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_PEER_FAILED_VERIFICATION: return DownloadResult::ConnectFailed;
        default: return DownloadResult::Failed;
    }
}

}  // namespace

DownloadResult DownloadToFile(const std::string& url, const std::string& path, const DownloadOptions& options) {
    if (!IsWebAddress(url)) return DownloadResult::BadAddress;
    // Global set-up is not safe to race; do it once for the process.
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Easy easy;
    if (!easy.get()) return DownloadResult::Failed;
    // Never through a symbolic link someone left in our place.
    Sink sink;
    sink.maxBytes = options.maxBytes;
    sink.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (sink.fd < 0) return DownloadResult::WriteFailed;

    CURL* c = easy.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // An HTTP status of 400 or above becomes a failure (HttpError) instead of an error page saved
    // as the file.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // timeouts without signals: we run among other threads
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(options.totalTimeoutMs));
    // Lets curl refuse early when the server announces a size above the cap; WriteToSink still
    // enforces it for bodies of unannounced size.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes));
    if (!options.trustedCertificates.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.trustedCertificates.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteToSink);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(c);

    DownloadResult result = FromCurl(code, sink);
    if (close(sink.fd) != 0 && result == DownloadResult::Done) result = DownloadResult::WriteFailed;
    // Any failure, a refused oversize body included, removes the partial file; a file already at
    // path was truncated on opening and goes too.
    if (result != DownloadResult::Done) unlink(path.c_str());
    return result;
}

}  // namespace platform
