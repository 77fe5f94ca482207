// How a job's threads reach the UI thread: ui::CallOnUiThread, blocking and
// in order. The hand-off also passes through a mutex, so that a race detector,
// which cannot see inside the toolkit's queue, sees what the queue already
// guarantees: what the caller did before the call happens before fn, and fn
// happens before what the caller does after it.
#pragma once

#include <functional>

namespace kelpie {

void OnUiThread(const std::function<void()>& fn);

}  // namespace kelpie
