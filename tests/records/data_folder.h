// The station's data folder (default log, spool) moved into a test's own
// folder for as long as the object lives, through the environment the
// system takes it from (posix/ or win32/data_folder.cpp).
#pragma once

#include <string>

namespace recordtest {

class DataFolderAt {
public:
    explicit DataFolderAt(const std::string& folder);
    ~DataFolderAt();
    DataFolderAt(const DataFolderAt&) = delete;
    DataFolderAt& operator=(const DataFolderAt&) = delete;

private:
    std::string before_;
    bool had_ = false;
};

}  // namespace recordtest
