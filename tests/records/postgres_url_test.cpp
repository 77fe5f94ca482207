// The server address as the store reads it, without a server.
#include <gtest/gtest.h>

#include "records/postgres_store.h"
#include "records/postgres_url.h"
#include "record_samples.h"

namespace {

using namespace records;

TEST(PostgresUrlTest, OnlyServerAddressesNameAServer) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"postgresql://db.example/kelpie", true},
        {"postgres://db.example/kelpie", true},
        {"postgresql:///kelpie?host=/tmp", true},
        {"/var/lib/kelpie/production.db", false},
        {"production.db", false},
        {"postgresql:/kelpie", false},
        {"mysql://db.example/kelpie", false},
        {"host=db.example dbname=kelpie", false},
        {"", false},
    };
    for (const auto& [target, server] : cases) EXPECT_EQ(server, IsServerUrl(target)) << target;
}

TEST(PostgresUrlTest, TheNameOfAStoreLeavesThePasswordOut) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"postgresql://kelpie:s3cret@db.example:5433/records", "postgresql://kelpie@db.example:5433/records"},
        {"postgres://kelpie:p@ss@db.example/records", "postgres://kelpie@db.example/records"},
        {"postgresql://kelpie@db.example/records", "postgresql://kelpie@db.example/records"},
        {"postgresql://db.example/records?user=k&password=s3cret&sslmode=require",
         "postgresql://db.example/records?user=k&sslmode=require"},
        {"postgresql://db.example/records?password=s3cret", "postgresql://db.example/records"},
        {"postgresql://:s3cret@db.example", "postgresql://db.example"},
        {"postgresql:///kelpie?host=/tmp/pg&port=5432", "postgresql:///kelpie?host=/tmp/pg&port=5432"},
    };
    for (const auto& [url, name] : cases) {
        EXPECT_EQ(name, postgres::WithoutPassword(url)) << url;
        EXPECT_EQ(name, OpenPostgresStore(url)->Name()) << url;
    }
}

TEST(PostgresUrlTest, AConnectTimeoutIsAddedOnlyWhenTheUrlNamesNone) {
    postgres::ConnectParams params;
    std::string error;
    ASSERT_TRUE(postgres::ConnectParamsOf("postgresql://db.example/records", params, error)) << error;
    EXPECT_EQ((std::vector<std::string>{"dbname", "connect_timeout"}), params.keywords);
    EXPECT_EQ("3", params.values[1]);
    EXPECT_EQ(3, params.timeoutSeconds);

    ASSERT_TRUE(postgres::ConnectParamsOf("postgresql://db.example/records?connect_timeout=10", params, error));
    EXPECT_EQ((std::vector<std::string>{"dbname"}), params.keywords);
    EXPECT_EQ(10, params.timeoutSeconds);
}

TEST(PostgresUrlTest, AnAddressLibpqCannotUseIsABadTarget) {
    const std::vector<std::string> cases = {
        "postgresql://db.example/records?no_such_option=1",
        "postgresql://db.example:port/records",
        "postgresql://[::1/records",
        "postgresql://kelpie:s3cret@[::1/records",
        "/var/lib/kelpie/production.db",
    };
    for (const std::string& url : cases) {
        auto store = OpenPostgresStore(url);
        const Outcome written = store->Append(recordtest::FullRecord("r", 0));
        EXPECT_EQ(Status::BadTarget, written.status) << url << ": " << written.message;
        EXPECT_EQ(std::string::npos, written.message.find("s3cret")) << written.message;
        std::vector<Record> got;
        EXPECT_EQ(Status::BadTarget, store->Query({}, got).status) << url;
    }
}

}  // namespace
