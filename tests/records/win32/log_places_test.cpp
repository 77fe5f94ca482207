// Where a Windows station keeps its records when nobody says otherwise, its
// name, and the TLS its libpq does not have.
#include <gtest/gtest.h>
#include <windows.h>

#include "data_folder.h"
#include "records/image_digest.h"
#include "records/log_files.h"
#include "records/postgres_url.h"

namespace {

// With LOCALAPPDATA set to a known folder, the default log lies under it. Spool files lie in a
// spool folder there, one per target, so two targets never share a spool.
TEST(LogFiles, DefaultPlacesAreInLocalAppData) {
    recordtest::DataFolderAt data("C:\\Users\\tester\\AppData\\Local");
    EXPECT_EQ(records::DefaultLogFile(), "C:\\Users\\tester\\AppData\\Local\\Kelpie\\production.db");
    EXPECT_EQ(records::SpoolFileFor("a").rfind("C:\\Users\\tester\\AppData\\Local\\Kelpie\\spool\\", 0), 0u);
    EXPECT_NE(records::SpoolFileFor("a"), records::SpoolFileFor("b"));
    // HostName must give a real name, neither empty nor the fallback "unknown".
    EXPECT_FALSE(records::HostName().empty());
    EXPECT_NE(records::HostName(), "unknown");
}

// Sha256Hex is checked against the standard SHA-256 digests of these four bytes and of empty
// input.
TEST(ImageDigest, Sha256FromTheSystem) {
    const uint8_t test[] = {'t', 'e', 's', 't'};
    EXPECT_EQ(records::Sha256Hex(test), "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    EXPECT_EQ(records::Sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// sslmode values that demand TLS are refused with an error that names TLS. Modes that allow a
// plain connection are accepted.
TEST(PostgresUrl, TlsIsRefusedInWordsWhereLibpqHasNone) {
    for (const char* mode : {"require", "verify-ca", "verify-full"}) {
        records::postgres::ConnectParams params;
        std::string error;
        EXPECT_FALSE(records::postgres::ConnectParamsOf(
            std::string("postgresql://kelpie@db.example/records?sslmode=") + mode, params, error));
        EXPECT_NE(error.find("TLS"), std::string::npos) << error;
    }
    for (const char* mode : {"disable", "prefer", "allow"}) {
        records::postgres::ConnectParams params;
        std::string error;
        EXPECT_TRUE(records::postgres::ConnectParamsOf(
            std::string("postgresql://kelpie@db.example/records?sslmode=") + mode, params, error)) << error;
    }
}

}  // namespace
