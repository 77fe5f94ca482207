/*
 * Each call has its own mutex, so callers never contend; fn runs while the UI thread holds it.
 */
#include "app/jobs/ui_call.h"

#include <mutex>

#include "platform/ui/ui_thread.h"

namespace kelpie {

void OnUiThread(const std::function<void()>& fn) {
    std::mutex handOff;
    { std::lock_guard before(handOff); }
    ui::CallOnUiThread([&] {
        std::lock_guard during(handOff);
        fn();
    });
    { std::lock_guard after(handOff); }
}

}  // namespace kelpie
