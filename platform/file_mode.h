// Who besides a file's owner may change or read it: what a program asks of a
// file it trusts (a key that vouches for recipes) or keeps secret.
#pragma once

#include <string>

namespace platform {

// Why users other than the owner may write to the file or folder at path, in
// words ("mode 0777: others may write to it"); empty when they may not, when
// there is no such file, or where access is not told by mode bits (Windows,
// whose access lists are the administrator's).
std::string WritableByOthers(const std::string& path);
// The same for reading.
std::string ReadableByOthers(const std::string& path);

}  // namespace platform
