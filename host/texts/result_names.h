// The names of the result codes, for machine-readable output.
#pragma once

#include <cstdint>
#include <string>

namespace kelpie {

// "ResultPass" for 101 and so on; "Result<code>" for a code without a name.
std::string ResultName(int32_t code);

// What a pass that its operator asked to stop ended with: a step that
// failed because of the stop (the library ends it before it touches the
// chip) is the stop itself; anything else stays as it is.
int32_t AfterOperatorStop(int32_t code);

// A step the library tells (KelpieStep...), as records keep the step a
// stopped pass was in: "erase", "block 12"; empty for 0 (no step yet).
std::string StepRecordName(int32_t step, uint32_t value);

}  // namespace kelpie
