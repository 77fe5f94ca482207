// What the library learned about each caller's job beyond its result code,
// kept by the job's address so that the caller can ask, from any thread,
// while the job runs and after it ended. The address is only a key: the
// library never reads the request through it outside a call.
#pragma once

#include "kelpie_api.h"

namespace kelpie {

struct JobNotes {
    bool linkLost = false;  // the port or adapter went away during the job
    KelpieIdentity identity{0, 0, 0, 0, -1, KelpieProtectUnknown, 0, 0, -1, -1};
};

// Every call that reaches for the target (DumpInfo, UpdateMCU, KelpieIdentify,
// KelpieUpdateVerified) starts and ends with these.
void NotesBegin(const JobRequest* job);
void NotesEnd(const JobRequest* job);

// The notes of the job's running or last call; all false for a job never seen.
JobNotes NotesOf(const JobRequest* job);
// True while a call of this job runs.
bool JobRunning(const JobRequest* job);

// What the handshake just read into deviceIdentity, as the job's identity.
void NoteHandshakeIdentity(const JobRequest* job);
// A loader part's boot ROM answered the ping.
void NoteLoaderIdentity(const JobRequest* job);

}  // namespace kelpie
