// The process's files: room for many ports (each holds its device, the pipes
// its waits are woken through and its connection to the log), and standard
// streams it was started without.
#pragma once

#include <cstddef>

namespace cli {

// Raises this process's limit of open files, as far as the system lets it,
// when `ports` ports may need more than the limit allows. Nothing where
// there is no such limit.
void AllowManyOpenFiles(size_t ports);

// A standard stream the process was started without is opened on a device
// that takes nothing (input reads nothing; a write fails, as it would have
// failed on the closed stream), so that no file this process opens later
// takes its number and receives its lines. Called first.
void ReserveStandardStreams();

}  // namespace cli
