// kelpie.exe under Wine keeping its records on a PostgreSQL server of this
// machine, reached over TCP with a password as a station reaches the fleet's
// server; the server goes away between boards and comes back.
#include <set>

#include "support/postgres_server.h"
#include "windows/wine_cli_fixture.h"

namespace clitest {
namespace {

TEST_F(WineCli, RecordsReachTheServerOnceEachThoughItStoppedBetweenBoards) {
    if (!kWindowsRecords) GTEST_SKIP() << "this Windows build keeps no production records";
    testsupport::PostgresServer server(testsupport::PostgresServer::Options{.tcp = true});
    if (!server.Missing().empty()) GTEST_SKIP() << server.Missing();
    ASSERT_TRUE(server.Problem().empty()) << server.Problem();
    const std::string url = server.Url();
    const std::string password = url.substr(url.find(':', 13) + 1, url.find('@') - url.find(':', 13) - 1);
    const Bytes image = Pattern(0x300, 38);
    const std::string bin = Write("app.bin", image);
    const auto update = [&](std::vector<std::string> extra) {
        sim::VirtualTarget& target = Start();
        winetest::WinePort com(kPrefix, target.PortPath());
        EXPECT_FALSE(com.Name().empty());
        std::vector<std::string> args = {"update", "-p", "RZ-310", "-P", com.Name(), "--no-lock", "--log", url,
                                         "--station", "line-w", "--json"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(bin);
        const Finished run = Run(args);
        EXPECT_EQ(run.ended.status, 0) << run.out << run.err;
        Bytes expected = image;
        if (!extra.empty()) expected.resize(0x400, 0xFF), expected.insert(expected.end(), {0x28, 0x23, 0, 0});  // 9000
        ExpectProgrammed(target, expected);
        EXPECT_EQ(run.err.find(password), std::string::npos) << "the password was shown: " << run.err;
        return run;
    };

    // With a serial number reserved on the server and written into the flash.
    const Finished first = update({"--serial-number", "9000", "--serial-address", "0x400", "--serial-format", "u32le"});
    EXPECT_EQ(ParsedJson(first.out)["runs"][0]["serialNumber"].Int(), 9000);
    EXPECT_EQ(server.Value("SELECT count(*) FROM records"), "1");

    // The server is down: the board is programmed, its record waits in the spool.
    ASSERT_TRUE(server.Stop());
    const Finished down = update({});
    EXPECT_NE(down.err.find("spool"), std::string::npos) << down.err;

    // Back again: the next board's pass brings the waiting record along.
    ASSERT_TRUE(server.Start()) << server.Problem();
    update({});

    const Finished log = Run({"log", "--log", url, "--json"});
    ASSERT_EQ(log.ended.status, 0) << log.err;
    const Json doc = ParsedJson(log.out);
    ASSERT_EQ(doc["count"].Int(), 3) << log.out;
    std::set<std::string> ids;
    for (size_t k = 0; k < doc["records"].Size(); ++k) {
        ids.insert(doc["records"][k]["id"].string);
        EXPECT_EQ(doc["records"][k]["station"].string, "line-w");
        EXPECT_EQ(doc["records"][k]["name"].string, "ResultPass");
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(server.Value("SELECT count(DISTINCT id) FROM records"), "3");
    EXPECT_EQ(server.Value("SELECT number FROM serial_numbers"), "9000");
}

}  // namespace
}  // namespace clitest
