/*
 * Shows the system message box and the open-file dialog for the program, owned by the given
 * dialog's window or the active window. A thread-local CBT hook, installed only while a message
 * box is up, puts the program's button texts onto its buttons. The previous hook handle is kept
 * and put back afterwards, so a box opened while another is up does not lose the outer one. The
 * open-file dialog builds its filter list from the request and returns the chosen path, or nothing
 * when it is cancelled.
 */
#include "platform/ui/win32/win32_common.h"

#include <utility>

#include "platform/ui/dialog.h"
#include "platform/ui/prompt_answers.h"
#include "platform/ui/prompts.h"
#include "platform/ui/shown_prompts.h"
#include "platform/ui/types.h"
#include "platform/ui/win32/dialog_impl.h"

namespace ui {
namespace {

// The hook handle of the message box now being shown, which CallNextHookEx needs; null when no box
// is up.
HHOOK wordsHook = nullptr;

HWND OwnerWindow(Dialog* owner) {
    if (owner && owner->impl() && owner->impl()->hwnd) return owner->impl()->hwnd;
    return GetActiveWindow();
}

// Puts the program's words on the buttons of the box as it comes up.
LRESULT CALLBACK WordsHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wp);
        wchar_t cls[16] = {};
        GetClassNameW(box, cls, 16);
        // The dialog class is the message box's own window class. Buttons it lacks are skipped,
        // and an empty program word leaves the system's text.
        if (wcscmp(cls, L"#32770") == 0) {
            for (const auto& [id, word] : {std::pair{IDYES, &detail::CurrentButtonTexts().yes}, std::pair{IDNO, &detail::CurrentButtonTexts().no},
                                           std::pair{IDOK, &detail::CurrentButtonTexts().ok}})
                if (HWND b = GetDlgItem(box, id); b && !word->empty()) SetWindowTextW(b, win32::W(*word));
        }
    }
    return CallNextHookEx(wordsHook, code, wp, lp);
}

std::u16string ProgramName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    // The executable's file name without folder or extension, for example C:\tools\viewer.exe
    // becomes viewer; it is the default caption.
    if (auto slash = name.find_last_of(L"\\/"); slash != std::wstring::npos) name = name.substr(slash + 1);
    if (auto dot = name.rfind(L'.'); dot != std::wstring::npos) name = name.substr(0, dot);
    return win32::U16(name.c_str());
}

}  // namespace

namespace detail {

int ShowMessageBox(const std::u16string& text, uint32_t style, const std::u16string& caption, Dialog* owner) {
    const std::u16string title = caption.empty() ? ProgramName() : caption;
    HHOOK outer = wordsHook;
    wordsHook = SetWindowsHookExW(WH_CBT, WordsHook, nullptr, GetCurrentThreadId());
    // The style bits are the system's own (MB_YESNO, MB_ICONQUESTION, MB_DEFBUTTON2).
    const int answer = MessageBoxW(OwnerWindow(owner), win32::W(text), win32::W(title), style);
    // Setting the hook may fail and leave it null, so it is unhooked only if it was set.
    if (wordsHook) UnhookWindowsHookEx(wordsHook);
    wordsHook = outer;
    return answer;
}

std::optional<std::u16string> ShowOpenFileDialog(const OpenFileRequest& request, Dialog* owner) {
    // "label\0pattern\0...\0\0"
    std::u16string filter;
    for (const auto& f : request.filters) {
        filter += f.label;
        filter.push_back(u'\0');
        filter += f.pattern;
        filter.push_back(u'\0');
    }
    // The extra null ends the list. For one filter "Text" with "*.txt", the buffer reads
    // Text\0*.txt\0\0.
    filter.push_back(u'\0');
    // A large buffer leaves room for long paths; the result is read up to its first null.
    std::wstring file(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = OwnerWindow(owner);
    ofn.lpstrFilter = win32::W(filter);
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = request.initialFolder.empty() ? nullptr : win32::W(request.initialFolder);
    ofn.lpstrTitle = request.title.empty() ? nullptr : win32::W(request.title);
    // The program's current folder stays where it was: the library looks
    // there for the settings it reads.
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
    // Returns nothing when the user cancels or the dialog fails.
    if (!GetOpenFileNameW(&ofn)) return std::nullopt;
    return win32::U16(file.c_str());
}

}  // namespace detail

}  // namespace ui
