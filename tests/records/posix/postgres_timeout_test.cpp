// A server that takes the connection and never answers it: a plain socket
// of this test's own stands in for it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "records/postgres_store.h"
#include "record_samples.h"

namespace {

using namespace records;
using recordtest::FullRecord;
using Clock = std::chrono::steady_clock;

// A server that takes the connection and never answers it: the URL's own
// connect timeout is kept, and that is an outage.
TEST(PostgresTimeoutTest, AServerThatNeverAnswersIsUnreachableAfterTheConnectTimeout) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), length));
    ASSERT_EQ(0, listen(listener, 8));
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
    const std::string url = "postgresql://kelpie@127.0.0.1:" + std::to_string(ntohs(address.sin_port)) +
                            "/kelpie?connect_timeout=2&sslmode=disable";
    auto store = OpenPostgresStore(url);
    const auto start = Clock::now();
    const Outcome written = store->Append(FullRecord("r", 1765573200000));
    const auto waited = Clock::now() - start;
    close(listener);
    EXPECT_EQ(Status::Unreachable, written.status) << written.message;
    // libpq's timer counts whole seconds, so it may give up a little early.
    EXPECT_GE(waited, std::chrono::milliseconds(1000));
    EXPECT_LT(waited, std::chrono::seconds(20)) << "the store hung on a silent server";
}

}  // namespace
