// Whole-file reads and replacements for the settings files: the parts of the
// profile functions that talk to the file system.
#pragma once

#include <string>

namespace platform {

// Appends the file's bytes to content. False when it cannot be read; *missing
// tells whether that is because there is no such file.
bool ReadWholeFile(const std::string& path, std::string& content, bool* missing);

// Writes beside the file and renames over it: readers see the old file or the
// new, never half of one. A link is followed, and the file keeps its permissions.
bool ReplaceFileContent(const std::string& path, const std::string& content);

}  // namespace platform
