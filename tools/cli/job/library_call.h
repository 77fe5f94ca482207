// One call of DumpInfo or UpdateMCU on a thread of its own, watched from the
// calling thread: progress and the prompt go to the sink, stop requests go
// into the stop cell, the library's questions are answered through the control.
// Not shared with the window's LibraryCall: that one hands the window's worker a
// running flag to animate the dialog by, this one watches from the calling
// thread with its own bound on the wait for the target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelpie_api.h"
#include "tools/cli/job/job_events.h"

namespace cli {

enum class LibraryJob { Dump, Update, UpdateVerified, Identify, Verify, Read, Erase };

// What a flash call (verify, read, erase) works on, and what a verify found.
struct FlashCall {
    std::vector<KelpieFlashRange> ranges;  // verify: the stretches of the image to check
    uint32_t start = 0;                    // read, erase: the range; count 0 erases the whole flash
    uint32_t count = 0;
    int32_t differing = -1;                // out, verify: the first range that differs
};

// How long a call may look for the target: 0 waits until it answers or the
// call is stopped. A call that found nobody in time was stopped through its
// stop cell, which leaves the link closed as any stop does.
// The same bound holds for a board that answered and then fell silent (no
// byte either way for that long, outside the lock question): it is stopped
// as well, and the step that waited fails.
struct CallLimits {
    uint32_t waitMs = 0;
    bool* timedOut = nullptr;    // set when the wait ran out
    bool* fellSilent = nullptr;  // set when a board that answered fell silent
    bool* stopAsked = nullptr;   // set when the control asked the call to stop (Ctrl-C, SIGTERM)
    std::string* lastStep = nullptr;  // the step the call was in when it ended ("erase"); empty before any
};

// Sets the progress cell to -1 and the stop cell to 0 first, as before every
// call. Returns the low 16 bits of the result. An update given `update` goes
// through KelpieUpdate with those flags (and the verify of UpdateVerified),
// which fills in its block counts.
int32_t CallLibrary(LibraryJob kind, JobRequest& job, bool stopIgnored, JobSink& sink, JobControl& control,
                    const CallLimits& limits = {}, KelpieUpdateOptions* update = nullptr, FlashCall* flash = nullptr);

}  // namespace cli
