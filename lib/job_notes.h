// What the library learned about each caller's job beyond its result code,
// kept by the job's address so that the caller can ask, from any thread,
// while the job runs and after it ended. The address is only a key: the
// library never reads the request through it outside a call.
#pragma once

#include "kelpie_api.h"

namespace kelpie {

struct JobNotes {
    bool linkLost = false;  // the port or adapter went away during the job
};

// A call of DumpInfo or UpdateMCU starts and ends with these.
void NotesBegin(const JobRequest* job);
void NotesEnd(const JobRequest* job);

// The notes of the job's running or last call; all false for a job never seen.
JobNotes NotesOf(const JobRequest* job);

}  // namespace kelpie
