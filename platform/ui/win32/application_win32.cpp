/*
 * Sets up and tears down the UI layer and runs its message loop. The constructor initialises COM
 * and the common controls and starts the UI thread; the destructor undoes them in reverse order.
 * Run sends each message through DispatchOne, which lets registered dialog windows handle keyboard
 * navigation first. It also holds the UTF-8/UTF-16 conversions and the module handle the other
 * win32 files use.
 */
#include "platform/ui/win32/win32_common.h"

#include <set>

#include "platform/ui/application.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/win32/ui_thread_win32.h"

namespace ui {
namespace win32 {
namespace {

std::set<HWND>& Dialogs() {
    static std::set<HWND> dialogs;  // UI thread only
    return dialogs;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string WideToUtf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::u16string WindowText(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    std::wstring buf(size_t(n) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, buf.data(), n + 1);
    return U16(buf.data(), size_t(got > 0 ? got : 0));
}

HINSTANCE Module() {
    // The module that holds this code, found from a function's own address, so it is right inside
    // a DLL as well; the reference count is left unchanged, so nothing needs freeing.
    static HINSTANCE module = [] {
        HMODULE h = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&Module), &h);
        return h;
    }();
    return module;
}

void AddDialogWindow(HWND hwnd) { Dialogs().insert(hwnd); }
void RemoveDialogWindow(HWND hwnd) { Dialogs().erase(hwnd); }

void DispatchOne(MSG& msg) {
    if (msg.hwnd) {
        // A message for any child is checked against its top-level dialog, so Tab and Enter
        // pressed in a control move within the dialog.
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        if (root && Dialogs().count(root) && IsDialogMessageW(root, &msg)) return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

}  // namespace win32

struct Application::Impl {
    bool comInitialized = false;
};

namespace {
bool exists = false;
}

Application::Application(int&, char**) : impl_(std::make_unique<Impl>()) {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // COM is uninitialised later only if this call succeeded.
    impl_->comInitialized = SUCCEEDED(hr);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    win32::StartUiThread();
    exists = true;
}

Application::~Application() {
    exists = false;
    win32::StopUiThread();
    if (impl_->comInitialized) CoUninitialize();
}

int Application::Run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) win32::DispatchOne(msg);
    return int(msg.wParam);
}

void Application::Quit(int code) {
    // PostQuitMessage acts on the calling thread's queue, so it is run on the UI thread whichever
    // thread calls Quit.
    PostToUiThread([code] { PostQuitMessage(code); });
}

bool Application::Exists() { return exists; }

}  // namespace ui
