// What keeps a file from being written on Windows is its read-only
// attribute: a log made read-only refuses records and still serves reading;
// made writable again, it takes records again, and a side file left
// read-only meanwhile follows the log.
#include <gtest/gtest.h>
#include <windows.h>

#include "record_samples.h"
#include "records/recorder.h"
#include "records/sqlite_store.h"
#include "support/temp_dir.h"

namespace {

using namespace records;

void SetReadOnly(const std::string& path, bool readOnly) {
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL)) << path;
}

bool IsReadOnly(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

TEST(SideFiles, TheReadOnlyAttributeOfTheLogAndItsSideFiles) {
    testsupport::TempDir dir;
    const std::string db = dir.File("line.db");
    ASSERT_TRUE(OpenSqliteStore(db)->Append(recordtest::FullRecord("a", 1000)).ok());

    SetReadOnly(db, true);
    {
        Outcome opened;
        auto store = OpenSqliteStore(db, &opened);
        EXPECT_EQ(store->Append(recordtest::FullRecord("b", 2000)).status, Status::ReadOnly);
        std::vector<Record> back;
        const Outcome read = store->Query({}, back);
        EXPECT_TRUE(read.ok()) << read.message;
        EXPECT_EQ(back.size(), 1u);
    }

    // Writable again, with a side file left read-only (as one made while the
    // log was): the side file follows the log, and records go in.
    SetReadOnly(db, false);
    const std::string shm = db + "-shm";
    testsupport::WriteFile(shm, "");
    SetReadOnly(shm, true);
    {
        Outcome opened;
        auto store = OpenSqliteStore(db, &opened);
        ASSERT_TRUE(opened.ok()) << opened.message;
        const Outcome written = store->Append(recordtest::FullRecord("c", 3000));
        EXPECT_TRUE(written.ok()) << written.message;
        EXPECT_FALSE(IsReadOnly(shm));
    }
    std::vector<Record> back;
    ASSERT_TRUE(OpenSqliteStore(db)->Query({}, back).ok());
    EXPECT_EQ(back.size(), 2u);
    if (GetFileAttributesA(shm.c_str()) != INVALID_FILE_ATTRIBUTES) SetReadOnly(shm, false);
}

// Two stations writing one file through SQLite's locking on a share would
// damage it: such a file is refused before anything is opened there.
TEST(SideFiles, ALogOnANetworkShareIsRefused) {
    for (const char* path : {"\\\\server\\share\\line.db", "//server/share/line.db", "\\\\?\\UNC\\server\\share\\line.db"}) {
        Outcome opened;
        auto store = OpenSqliteStore(path, &opened);
        EXPECT_EQ(opened.status, Status::BadTarget) << path;
        EXPECT_NE(opened.message.find("network share"), std::string::npos) << opened.message;
        EXPECT_EQ(store->Append(recordtest::FullRecord("a", 1000)).status, Status::BadTarget);
    }
}

// The same through the recorder, which makes the name absolute: the share is
// refused as the user named it, and nothing is made on the local disk.
TEST(SideFiles, TheRecorderRefusesAShareAsItWasNamed) {
    for (const char* path : {"\\\\kelpieserver\\share\\line.db", "//kelpieserver/share/line.db",
                             "\\\\?\\UNC\\kelpieserver\\share\\line.db"}) {
        std::vector<Trouble> heard;
        {
            Recorder recorder(path, [&](const Trouble& t) { heard.push_back(t); });
            EXPECT_EQ(recorder.Name(), path);
        }
        ASSERT_FALSE(heard.empty()) << path;
        EXPECT_EQ(heard[0].kind, Trouble::Kind::StoreRefused) << path;
        EXPECT_NE(heard[0].detail.find("network share"), std::string::npos) << heard[0].detail;
    }
    for (const char* made : {"C:\\kelpieserver", "C:\\?"})
        EXPECT_EQ(GetFileAttributesA(made), INVALID_FILE_ATTRIBUTES) << made;
}

}  // namespace
