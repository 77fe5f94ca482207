// The contexts of the callers' jobs, found by the address of their
// JobRequest. The address is only a key: the library reads a request only
// during a call that was given it.
#pragma once

#include <functional>
#include <memory>

#include "kelpie_api.h"
#include "lib/job_context.h"

namespace kelpie {

// Starts a call of `request`: its context, with the notes of the last call
// cleared; null when a call of the same request runs already (the new one is
// refused, never mixed into it).
std::shared_ptr<JobContext> BeginCall(JobRequest* request);
// Ends the call that BeginCall started: keeps whether the link went away.
void EndCall(JobContext& job);

// The context of a request, if the library keeps one; never creates one.
std::shared_ptr<JobContext> FindJob(const JobRequest* request);
// Sets a handler of the request's context: `set` runs on the context (made
// when needed) while no other thread can drop it from the table. False when
// too many requests hold handlers already.
bool SetJobHandler(const JobRequest* request, bool clearing, const std::function<void(JobContext&)>& set);

// The notes of the request's running or last call; empty for one never seen.
JobNotes NotesOf(const JobRequest* request);

// What the handshake just read into job.identity, as the job's identity.
void NoteHandshakeIdentity(JobContext& job);
// A loader part's boot ROM answered the ping.
void NoteLoaderIdentity(JobContext& job);
// What answered was no target after all: nobody is said to have been found.
void ForgetIdentity(JobContext& job);

}  // namespace kelpie
