// A new file for a key: never over an existing file, and a secret one
// readable by its owner alone from the moment it exists.
#pragma once

#include <string>

namespace cli {

// False with the reason when the file exists already or cannot be written.
bool WriteNewFile(const std::string& path, const std::string& content, bool secret, std::string& error);

}  // namespace cli
