// The parts of a message-pane line after "=>": the result text and the time.
#pragma once

#include <cstdint>
#include <string>

#include "host/texts/result_text.h"

namespace kelpie {

// "   [%.3f\"]\r\n" of the seconds since startTick (a wrapping millisecond tick).
std::u16string ElapsedText(uint32_t startTick);

// The job's text for the result (nothing for codes that print only the time),
// then the time.
std::u16string ResultLine(uint16_t result, JobColumn column, int32_t language, uint32_t startTick);

// The line after a result when the library found the job's port or adapter gone.
std::u16string PortGoneLine(int32_t language);

}  // namespace kelpie
