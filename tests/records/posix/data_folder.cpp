/*
 * Points XDG_DATA_HOME at the given folder while the object lives, then restores the earlier
 * value, or unsets it if there was none.
 */
#include <cstdlib>

#include "data_folder.h"

namespace recordtest {

DataFolderAt::DataFolderAt(const std::string& folder) {
    if (const char* value = std::getenv("XDG_DATA_HOME")) before_ = value, had_ = true;
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
}

DataFolderAt::~DataFolderAt() {
    if (had_) setenv("XDG_DATA_HOME", before_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

}  // namespace recordtest
