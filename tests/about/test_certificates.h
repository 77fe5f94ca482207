// Certificates the tests make for themselves: an authority of their own and a
// server certificate it signs, written as PEM files into a folder. Nothing is
// taken from or added to the system's store.
#pragma once

#include <string>

namespace abouttest {

struct TestCertificates {
    std::string authority;    // the authority's certificate: what a client trusts
    std::string serverChain;  // the server's certificate, then the authority's
    std::string serverKey;    // the server's private key
};

// Makes a fresh authority and a server certificate for `serverName`, which
// is an IP address ("127.0.0.1") or a host name. Empty paths on failure.
TestCertificates MakeTestCertificates(const std::string& folder, const std::string& serverName = "127.0.0.1");

}  // namespace abouttest
