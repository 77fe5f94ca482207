// What a postgresql:// URL says: how to connect with it, and how to show it
// in a message without its password.
#pragma once

#include <string>
#include <vector>

namespace records::postgres {

// The URL with any password (in the user part or as a parameter) left out.
std::string WithoutPassword(const std::string& url);

// The key words and values handed to libpq: the URL itself, expanded by libpq,
// and a connect timeout when the URL names none.
struct ConnectParams {
    std::vector<std::string> keywords;
    std::vector<std::string> values;
    int timeoutSeconds = 0;  // how long one connection attempt may wait
};

inline constexpr int kDefaultConnectTimeoutSeconds = 3;

// False, with libpq's reason in `error`, when libpq cannot read the URL.
bool ConnectParamsOf(const std::string& url, ConnectParams& params, std::string& error);

}  // namespace records::postgres
