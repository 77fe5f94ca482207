// A test with a PostgreSQL server of its own; skipped, with the reason, only
// where the server binaries are not installed.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/postgres_server.h"

namespace recordtest {

class PostgresTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<testsupport::PostgresServer>();
        if (!server_->Missing().empty()) GTEST_SKIP() << server_->Missing();
        ASSERT_TRUE(server_->Problem().empty()) << server_->Problem();
    }

    testsupport::PostgresServer& Server() { return *server_; }

private:
    std::unique_ptr<testsupport::PostgresServer> server_;
};

}  // namespace recordtest
