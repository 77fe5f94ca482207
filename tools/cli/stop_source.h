// Whether this process was asked to stop, for waits that are not the
// library's (a busy log): Ctrl-C or SIGTERM here, or the parent's stop for a
// port process, which hears it through its control pipe.
#pragma once

namespace cli {

// Another way a stop can arrive, asked besides the signals.
void SetStopSource(bool (*stopRequested)());

// True once a stop was asked for by either.
bool StopAsked();

}  // namespace cli
