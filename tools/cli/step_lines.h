// -v: the library's steps as they happen, one line each. The library tells
// them on its own thread; the thread that watches the call takes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// From now on the library's steps are kept as lines in `language`.
void TellSteps(int32_t language);
// The lines kept since the last call, oldest first.
std::vector<std::string> TakeStepLines();

}  // namespace cli
