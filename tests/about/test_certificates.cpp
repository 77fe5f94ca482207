/*
 * Builds a throwaway two-level certificate chain with OpenSSL: a self-signed authority and a
 * server certificate it signs, each on a fresh P-256 key, written as PEM files into a given
 * folder. MakeCertificate fills in the common fields and AddExtension attaches extensions in the
 * issuer's context, so key identifiers link the two certificates. WritePem then writes
 * certificates or a key. Any failed step returns an empty TestCertificates, so an empty authority
 * path tells the caller that generation failed. The file names are fixed, so each set needs its
 * own folder.
 */
#include "test_certificates.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace abouttest {
namespace {

// These deleters make the unique_ptr aliases below free keys and certificates on every early
// return.
struct FreeKey {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct FreeCert {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, FreeKey>;
using Cert = std::unique_ptr<X509, FreeCert>;

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Passing the issuer lets the "keyid" authority key identifier copy the issuer's subject key
    // identifier. For the authority, the certificate is its own issuer.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) return false;
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return added;
}

// An unsigned certificate for `subject` carrying `key`, issued by `issuer`;
// a null issuer makes it its own issuer.
Cert MakeCertificate(const std::string& subject, EVP_PKEY* key, X509* issuer, long serial) {
    Cert cert(X509_new());
    if (!cert) return nullptr;
    X509* c = cert.get();
    // The version field counts from zero, so 2 marks an X.509 v3 certificate, which is what allows
    // extensions.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);  // a clock a little behind still accepts it
    // Valid for one week from now.
    X509_gmtime_adj(X509_getm_notAfter(c), 7 * 24 * 3600);
    X509_set_pubkey(c, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(c), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(subject.c_str()), -1, -1, 0);
    // With no issuer, the issuer name is the certificate's own subject, which makes it
    // self-issued.
    X509_set_issuer_name(c, X509_get_subject_name(issuer ? issuer : c));
    return cert;
}

// Null arguments are skipped. The rest are written in order, so the chain file holds the server
// certificate and then the authority.
bool WritePem(const std::string& path, X509* first, X509* second = nullptr, EVP_PKEY* key = nullptr) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = true;
    if (first) ok = ok && PEM_write_X509(f, first) == 1;
    if (second) ok = ok && PEM_write_X509(f, second) == 1;
    // The key is written without encryption, so the server can load it without a passphrase.
    if (key) ok = ok && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose is checked too, since buffered writes can still fail when the file is closed.
    return std::fclose(f) == 0 && ok;
}

bool IsIpAddress(const std::string& name) {
    unsigned char address[16];
    return inet_pton(AF_INET, name.c_str(), address) == 1 || inet_pton(AF_INET6, name.c_str(), address) == 1;
}

}  // namespace

TestCertificates MakeTestCertificates(const std::string& folder, const std::string& serverName) {
    Key authorityKey(EVP_EC_gen("P-256"));
    Key serverKey(EVP_EC_gen("P-256"));
    // Returning {} leaves every path empty.
    if (!authorityKey || !serverKey) return {};

    Cert authority = MakeCertificate("Kelpie test authority", authorityKey.get(), nullptr, 1);
    if (!authority) return {};
    if (!AddExtension(authority.get(), authority.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(authority.get(), authority.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExtension(authority.get(), authority.get(), NID_subject_key_identifier, "hash") ||
        !X509_sign(authority.get(), authorityKey.get(), EVP_sha256()))
        return {};

    Cert server = MakeCertificate(serverName, serverKey.get(), authority.get(), 2);
    if (!server) return {};
    const std::string altName = (IsIpAddress(serverName) ? "IP:" : "DNS:") + serverName;
    if (!AddExtension(server.get(), authority.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(server.get(), authority.get(), NID_key_usage, "critical,digitalSignature") ||
        !AddExtension(server.get(), authority.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(server.get(), authority.get(), NID_subject_alt_name, altName) ||
        !AddExtension(server.get(), authority.get(), NID_authority_key_identifier, "keyid") ||
        !X509_sign(server.get(), authorityKey.get(), EVP_sha256()))
        return {};

    // Fixed names inside the folder, so a second set in the same folder would overwrite the first.
    TestCertificates files{folder + "/authority.pem", folder + "/server-chain.pem", folder + "/server-key.pem"};
    if (!WritePem(files.authority, authority.get()) || !WritePem(files.serverChain, server.get(), authority.get()) ||
        !WritePem(files.serverKey, nullptr, nullptr, serverKey.get()))
        return {};
    return files;
}

}  // namespace abouttest
