#include "records/postgres_url.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>

namespace records::postgres {

std::string WithoutPassword(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const size_t hostStart = scheme + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == std::string::npos) hostEnd = url.size();
    std::string text = url.substr(0, hostStart);
    const std::string authority = url.substr(hostStart, hostEnd - hostStart);
    // user:password@host: the last '@' ends the user part (a password may hold '@').
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        const size_t colon = authority.find(':');
        if (colon == 0) text += authority.substr(at + 1);  // a password and no user
        else text += colon < at ? authority.substr(0, colon) + authority.substr(at) : authority;
    } else {
        text += authority;
    }
    const size_t query = url.find('?', hostEnd);
    const size_t fragment = url.find('#', hostEnd);
    text += url.substr(hostEnd, (query == std::string::npos ? url.size() : query) - hostEnd);
    if (query == std::string::npos) return text;
    const size_t queryEnd = fragment == std::string::npos || fragment < query ? url.size() : fragment;
    std::string kept;
    size_t from = query + 1;
    while (from <= queryEnd) {
        size_t end = url.find('&', from);
        if (end == std::string::npos || end > queryEnd) end = queryEnd;
        const std::string item = url.substr(from, end - from);
        if (!item.empty() && item.substr(0, item.find('=')) != "password") kept += (kept.empty() ? "" : "&") + item;
        from = end + 1;
    }
    if (!kept.empty()) text += "?" + kept;
    return text + url.substr(queryEnd);
}

namespace {

// libpq reads the port only when it connects, and then tells a bad one from
// a server that is not there by its text alone; it is checked here instead.
// A list (one port per host) may leave a port out.
bool PortsAreNumbers(const char* ports) {
    std::string list = ports;
    size_t from = 0;
    for (;;) {
        const size_t end = std::min(list.find(',', from), list.size());
        const std::string port = list.substr(from, end - from);
        if (!port.empty()) {
            if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
            const int number = std::atoi(port.c_str());
            if (number < 1 || number > 65535) return false;
        }
        if (end == list.size()) return true;
        from = end + 1;
    }
}

// The modes that must not connect without TLS.
bool AsksForTls(const std::string& mode) { return mode == "require" || mode == "verify-ca" || mode == "verify-full"; }

}  // namespace

bool ConnectParamsOf(const std::string& url, ConnectParams& params, std::string& error) {
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &message);
    if (!options) {
        error = message ? message : "out of memory";
        // libpq quotes the whole URL, password and all.
        const std::string shown = WithoutPassword(url);
        for (size_t at = error.find(url); at != std::string::npos; at = error.find(url, at + shown.size()))
            error.replace(at, url.size(), shown);
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        PQfreemem(message);
        return false;
    }
    const char* timeout = nullptr;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (!option->val) continue;
        const std::string keyword = option->keyword;
        if (keyword == "connect_timeout" && *option->val) timeout = option->val;
        if (keyword == "port" && !PortsAreNumbers(option->val)) {
            error = "invalid port \"" + std::string(option->val) + "\"";
            PQconninfoFree(options);
            return false;
        }
        // Where libpq was built without TLS (the Windows build), a URL that
        // asks for it is refused here, in words, before any attempt.
        if (keyword == "sslmode" && AsksForTls(option->val) && !PQsslAttribute(nullptr, "library")) {
            error = "sslmode=" + std::string(option->val) +
                    " asks for TLS, and this Kelpie reaches servers without TLS only (its libpq is built without it)";
            PQconninfoFree(options);
            return false;
        }
    }
    params.keywords = {"dbname"};
    params.values = {url};
    if (timeout) {
        params.timeoutSeconds = std::atoi(timeout);
    } else {
        // Keywords after the URL override it, so this is added only when it names none.
        params.keywords.push_back("connect_timeout");
        params.values.push_back(std::to_string(kDefaultConnectTimeoutSeconds));
        params.timeoutSeconds = kDefaultConnectTimeoutSeconds;
    }
    PQconninfoFree(options);
    return true;
}

}  // namespace records::postgres
