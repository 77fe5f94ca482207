// Records for a server go through a spool on the station: a server that goes
// away costs nothing, and every record reaches it exactly once when it is back,
// even from a process killed between two boards.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "postgres_fixture.h"
#include "record_samples.h"
#include "records/log_files.h"
#include "records/recorder.h"
#include "records/sqlite_store.h"
#include "support/temp_dir.h"

namespace {

using namespace records;
using recordtest::FullRecord;

class Spool : public recordtest::PostgresTest {
protected:
    void SetUp() override {
        recordtest::PostgresTest::SetUp();
        setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }

    std::string OnServer(const std::string& sql) { return Server().Value(sql); }

    testsupport::TempDir dir_;
};

TEST_F(Spool, AServerStoppedMidRunGetsEveryRecordOnceWhenItIsBack) {
    std::vector<std::string> said;
    std::mutex sayMutex;
    Recorder recorder(Server().Url(), [&](const std::string& text) {
        std::lock_guard lock(sayMutex);
        said.push_back(text);
    });
    for (int k = 0; k < 5; ++k) recorder.Append(FullRecord("before-" + std::to_string(k), 1000 + k));
    EXPECT_EQ(recorder.Flush(), 0u);
    EXPECT_EQ(OnServer("SELECT count(*) FROM records"), "5");

    ASSERT_TRUE(Server().Stop());
    for (int k = 0; k < 5; ++k) recorder.Append(FullRecord("during-" + std::to_string(k), 2000 + k));
    EXPECT_EQ(recorder.Flush(), 5u) << "they wait in the spool";
    {
        std::lock_guard lock(sayMutex);
        ASSERT_EQ(said.size(), 1u) << "said once";
        EXPECT_NE(said[0].find("wait in " + recorder.SpoolPath()), std::string::npos) << said[0];
    }

    ASSERT_TRUE(Server().Start());
    for (int k = 0; k < 2; ++k) recorder.Append(FullRecord("after-" + std::to_string(k), 3000 + k));
    EXPECT_EQ(recorder.Flush(), 0u);
    EXPECT_EQ(OnServer("SELECT count(*) FROM records"), "12");
    EXPECT_EQ(OnServer("SELECT count(DISTINCT id) FROM records"), "12");
    std::vector<Record> waiting;
    ASSERT_TRUE(OpenSqliteStore(recorder.SpoolPath())->Query({}, waiting).ok());
    EXPECT_TRUE(waiting.empty());
}

TEST_F(Spool, AProcessKilledBetweenBoardsLosesNoRecord) {
    const std::string url = Server().Url();
    ASSERT_TRUE(Server().Stop());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Recorder recorder(url, nullptr);
        for (int k = 0; k < 3; ++k) recorder.Append(FullRecord("killed-" + std::to_string(k), 1000 + k));
        raise(SIGKILL);  // no destructor, no last send
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_TRUE(Server().Start());
    // One record reached the server before a kill could drop it from the
    // spool: sent again, it stays one record.
    {
        Recorder first(url, nullptr);
        first.Append(FullRecord("killed-0", 1000));
        EXPECT_EQ(first.Flush(), 0u);
    }
    EXPECT_EQ(OnServer("SELECT count(*) FROM records"), "3");
    EXPECT_EQ(OnServer("SELECT string_agg(id, ',' ORDER BY id) FROM records"), "killed-0,killed-1,killed-2");
}

}  // namespace
