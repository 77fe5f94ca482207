// The recorder never fails a job: a file that cannot take records sends them
// to the spool, says so once, and a later run hands them over.
#include <gtest/gtest.h>

#include "data_folder.h"
#include "record_samples.h"
#include "records/log_files.h"
#include "records/recorder.h"
#include "support/temp_dir.h"

namespace {

using namespace records;

class RecorderTest : public ::testing::Test {
protected:
    testsupport::TempDir dir_;
    recordtest::DataFolderAt data_{dir_.File("data")};
};

TEST_F(RecorderTest, RecordsABrokenFileCannotTakeWaitInTheSpoolAndGoOnLater) {
    const std::string db = dir_.File("production.db");
    testsupport::WriteFile(db, std::string(4096, 'x'));
    std::vector<std::string> said;
    {
        Recorder recorder(db, [&](const std::string& text) { said.push_back(text); });
        for (int k = 0; k < 5; ++k) recorder.Append(recordtest::FullRecord("r" + std::to_string(k), 1000 + k));
        EXPECT_EQ(recorder.SpoolPath(), SpoolFileFor(db));
    }
    ASSERT_EQ(said.size(), 1u) << "said once, not once per record";
    EXPECT_NE(said[0].find(db), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("spool"), std::string::npos) << said[0];
    EXPECT_EQ(testsupport::ReadFile(db), std::string(4096, 'x'));

    std::vector<Record> waiting;
    ASSERT_TRUE(OpenSqliteStore(SpoolFileFor(db))->Query({}, waiting).ok());
    EXPECT_EQ(waiting.size(), 5u);

    // Mended: the next run hands them over, exactly once, in their order.
    std::filesystem::remove(db);
    said.clear();
    {
        Recorder recorder(db, [&](const std::string& text) { said.push_back(text); });
        recorder.Append(recordtest::FullRecord("r5", 2000));
    }
    EXPECT_TRUE(said.empty()) << said.front();
    std::vector<Record> kept;
    ASSERT_TRUE(OpenSqliteStore(db)->Query({}, kept).ok());
    std::vector<std::string> ids;
    for (const Record& r : kept) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5"}));
    waiting.clear();
    ASSERT_TRUE(OpenSqliteStore(SpoolFileFor(db))->Query({}, waiting).ok());
    EXPECT_TRUE(waiting.empty());
}

TEST_F(RecorderTest, SerialNumbersComeFromTheLogFile) {
    const std::string db = dir_.File("production.db");
    Recorder one(db, nullptr), two(db, nullptr);
    uint64_t a = 0, b = 0;
    ASSERT_TRUE(one.ReserveSerial({100, 10, UINT32_MAX}, "s", a).ok());
    ASSERT_TRUE(two.ReserveSerial({100, 10, UINT32_MAX}, "s", b).ok());
    EXPECT_EQ(a, 100u);
    EXPECT_EQ(b, 110u);
}

TEST(LogFiles, RecordIdsAreRandomVersion4Uuids) {
    const std::string id = NewRecordId();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(id, NewRecordId());
}

}  // namespace
