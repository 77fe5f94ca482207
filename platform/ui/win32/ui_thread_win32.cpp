/*
 * Runs functions on the thread that called StartUiThread, through a message-only window whose
 * procedure executes whatever a message's parameter points to. PostToUiThread moves the function
 * to the heap and posts it without waiting. CallOnUiThread posts a record on its own stack and
 * blocks until the procedure signals it. The thread id and window are atomics read by every
 * caller. Once StopUiThread clears them, posted calls are dropped and blocking calls run on the
 * caller's own thread.
 */
#include "platform/ui/win32/win32_common.h"

#include <atomic>
#include <functional>

#include "platform/ui/ui_thread.h"
#include "platform/ui/win32/ui_thread_win32.h"

namespace ui {
namespace win32 {
namespace {

constexpr UINT kRunPosted = WM_APP + 1;
constexpr UINT kRunBlocking = WM_APP + 2;

std::atomic<DWORD> uiThreadId{0};
std::atomic<HWND> uiWindow{nullptr};

struct Blocking {
    const std::function<void()>* fn;
    HANDLE done;
};

LRESULT CALLBACK UiThreadProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kRunPosted) {
        auto* fn = reinterpret_cast<std::function<void()>*>(lp);
        (*fn)();
        // The heap copy belongs to the message, so it is freed here once it has run.
        delete fn;
        return 0;
    }
    if (msg == kRunBlocking) {
        auto* call = reinterpret_cast<Blocking*>(lp);
        (*call->fn)();
        // Signalled only after fn returns, so the caller's stack record and its fn outlive the
        // call.
        SetEvent(call->done);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void StartUiThread() {
    static const wchar_t* kClass = L"KelpieUiThread";
    WNDCLASSW wc{};
    wc.lpfnWndProc = UiThreadProc;
    wc.hInstance = Module();
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    uiThreadId = GetCurrentThreadId();
    uiWindow = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Module(), nullptr);
}

void StopUiThread() {
    if (HWND w = uiWindow.exchange(nullptr)) DestroyWindow(w);
    uiThreadId = 0;
}

HWND UiThreadWindow() { return uiWindow; }

}  // namespace win32

// An id of 0 means no UI thread was started, so no thread counts as it.
bool IsUiThread() { return win32::uiThreadId != 0 && GetCurrentThreadId() == win32::uiThreadId; }

void CallOnUiThread(const std::function<void()>& fn) {
    HWND w = win32::uiWindow;
    if (IsUiThread() || !w) {
        fn();
        return;
    }
    // Posted, not sent: it waits behind every call posted before it.
    win32::Blocking call{&fn, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // If posting fails, fn is not run and the caller returns without waiting.
    if (PostMessageW(w, win32::kRunBlocking, 0, reinterpret_cast<LPARAM>(&call))) WaitForSingleObject(call.done, INFINITE);
    CloseHandle(call.done);
}

void PostToUiThread(std::function<void()> fn) {
    HWND w = win32::uiWindow;
    if (!w) return;
    auto* heap = new std::function<void()>(std::move(fn));
    // A message that was never posted never reaches the procedure, so its copy is freed here.
    if (!PostMessageW(w, win32::kRunPosted, 0, reinterpret_cast<LPARAM>(heap))) delete heap;
}

}  // namespace ui
