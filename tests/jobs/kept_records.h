// The records a window's jobs kept in a SQLite log, oldest first.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/record.h"
#include "records/sqlite_store.h"

namespace job_test {

inline std::vector<records::Record> Kept(const std::string& db) {
    std::vector<records::Record> kept;
    records::Outcome opened;
    auto store = records::OpenSqliteStore(db, &opened);
    EXPECT_TRUE(opened.ok()) << opened.message;
    if (store) {
        EXPECT_TRUE(store->Query({}, kept).ok());
    }
    return kept;
}

}  // namespace job_test
