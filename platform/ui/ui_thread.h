// Calls onto the UI thread from any thread. Both kinds run in the order they
// were made; a blocking call made on the UI thread itself runs at once.
#pragma once

#include <functional>

namespace ui {

bool IsUiThread();
// Runs fn on the UI thread and returns when it has run.
void CallOnUiThread(const std::function<void()>& fn);
// Queues fn for the UI thread and returns at once.
void PostToUiThread(std::function<void()> fn);

}  // namespace ui
