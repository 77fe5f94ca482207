// The three jobs the window starts, with the button each runs from and the
// name its message line carries.
#pragma once

#include <cstdint>

#include "host/texts/result_text.h"

namespace kelpie {

enum class JobKind : uint8_t { Dump, Update, RepeatUpdate };

// The button that starts the job and reads "Stop" while it runs.
int JobButton(JobKind kind);
// The interface text entry of its name: "Dump Info", "Update Target", "Repeat Update".
int32_t JobNameEntry(JobKind kind);
// Which column of the result texts it prints.
JobColumn JobResultColumn(JobKind kind);

}  // namespace kelpie
