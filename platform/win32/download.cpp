// Downloads through WinHTTP, which uses the system's certificate store and
// proxy settings.
#include "platform/download.h"

#include <windows.h>
#include <winhttp.h>

#include <memory>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// Deleter for a unique_ptr over WinHTTP handles. A null handle is skipped.
struct InternetHandle {
    void operator()(HINTERNET h) const {
        if (h) WinHttpCloseHandle(h);
    }
};
using Internet = std::unique_ptr<void, InternetHandle>;

// Sorts the error from GetLastError into a result category. Any code not listed here is Failed.
DownloadResult FromError(DWORD error) {
    switch (error) {
        case ERROR_WINHTTP_TIMEOUT: return DownloadResult::TimedOut;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        case ERROR_WINHTTP_CANNOT_CONNECT:
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return DownloadResult::ConnectFailed;
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
        case ERROR_WINHTTP_INVALID_URL: return DownloadResult::BadAddress;
        default: return DownloadResult::Failed;
    }
}

DownloadResult Fetch(const std::wstring& url, HANDLE file, const DownloadOptions& options) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // Nonzero lengths with null buffers make WinHttpCrackUrl point into url itself, so the parts
    // are copied out by length below.
    parts.dwHostNameLength = DWORD(-1);
    parts.dwUrlPathLength = DWORD(-1);
    parts.dwExtraInfoLength = DWORD(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return DownloadResult::BadAddress;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    // The path plus the query string, for example "/a/b" + "?x=1".
    const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    // Declared as session, then connection, then request, so destruction closes the request first
    // and the session last.
    Internet session(WinHttpOpen(L"Kelpie", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return DownloadResult::Failed;
    const int total = int(options.totalTimeoutMs);
    // The total timeout applies separately to name resolution, send and receive; connecting has
    // its own limit.
    WinHttpSetTimeouts(session.get(), total, int(options.connectTimeoutMs), total, total);
    Internet connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection) return FromError(GetLastError());
    const DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    // An address with no path requests "/".
    Internet request(WinHttpOpenRequest(connection.get(), L"GET", path.empty() ? L"/" : path.c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!request) return FromError(GetLastError());
    // Redirects within http and https are followed (WinHTTP's default), never from https to http.
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr))
        return FromError(GetLastError());
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return DownloadResult::Failed;
    // Any status below 400 counts as success, and its body is saved.
    if (status >= 400) return DownloadResult::HttpError;
    const uint64_t start = GetTickCount64();
    uint64_t written = 0;
    for (;;) {
        // Checked before each read, so the whole body transfer is bounded too. A single read can
        // still wait up to the receive timeout.
        if (GetTickCount64() - start > options.totalTimeoutMs) return DownloadResult::TimedOut;
        char buffer[8192];
        DWORD got = 0;
        if (!WinHttpReadData(request.get(), buffer, sizeof buffer, &got)) return FromError(GetLastError());
        // A read of zero bytes marks the end of the body.
        if (got == 0) return DownloadResult::Done;
        // Checked before writing, so the file never exceeds maxBytes. For example, maxBytes 10000,
        // written 8192 and got 8192 gives 16384, which returns TooLarge.
        if (written + got > options.maxBytes) return DownloadResult::TooLarge;
        DWORD n = 0;
        if (!WriteFile(file, buffer, got, &n, nullptr) || n != got) return DownloadResult::WriteFailed;
        written += got;
    }
}

}  // namespace

// A company mirror's own authority (options.trustedCertificates) is not taken
// yet: its certificate must be in the system's store.
DownloadResult DownloadToFile(const std::string& url, const std::string& path, const DownloadOptions& options) {
    // Other schemes are refused before any file is created.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return DownloadResult::BadAddress;
    const std::wstring target = Widen(path);
    // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others out while writing.
    const HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return DownloadResult::WriteFailed;
    DownloadResult result = Fetch(Widen(url), file, options);
    // A close failure turns success into WriteFailed; an earlier error is kept as it is.
    if (!CloseHandle(file) && result == DownloadResult::Done) result = DownloadResult::WriteFailed;
    // Every result other than Done deletes the file. An earlier file at that path was already
    // emptied by CREATE_ALWAYS, so none remains.
    if (result != DownloadResult::Done) DeleteFileW(target.c_str());
    return result;
}

}  // namespace platform
