/*
 * Points LOCALAPPDATA at a given folder for one scope, and on destruction puts back the earlier
 * value or removes the variable if there was none.
 */
#include <windows.h>

#include "data_folder.h"

namespace recordtest {

DataFolderAt::DataFolderAt(const std::string& folder) {
    char value[32768];
    const DWORD n = GetEnvironmentVariableA("LOCALAPPDATA", value, sizeof value);
    if (n > 0 && n < sizeof value) before_.assign(value, n), had_ = true;
    SetEnvironmentVariableA("LOCALAPPDATA", folder.c_str());
}

DataFolderAt::~DataFolderAt() { SetEnvironmentVariableA("LOCALAPPDATA", had_ ? before_.c_str() : nullptr); }

}  // namespace recordtest
