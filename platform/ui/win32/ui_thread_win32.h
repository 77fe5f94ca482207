// The UI thread: the one that made the Application, with a message-only
// window that runs the calls other threads post to it.
#pragma once

namespace ui::win32 {

void StartUiThread();
void StopUiThread();

}  // namespace ui::win32
