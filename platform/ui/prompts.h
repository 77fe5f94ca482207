// Modal prompts: message boxes and the open-file dialog, plus the hook through
// which tests answer every modal prompt (modal dialogs included) without a person.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Dialog;

struct FileFilter {
    std::u16string label;    // "Inter Hex/Binary (*.hex; *.bin)"
    std::u16string pattern;  // "*.hex;*.bin"
};

struct OpenFileRequest {
    std::u16string title;
    std::vector<FileFilter> filters;
    std::u16string initialFolder;
};

struct Prompt {
    enum class Kind { MessageBox, OpenFile, Dialog };
    Kind kind = Kind::MessageBox;
    std::u16string text;     // message box text
    std::u16string caption;  // message box caption
    uint32_t style = 0;      // message box style (MB_OK, MB_YESNO | MB_ICONQUESTION, MB_DEFBUTTON2)
    OpenFileRequest openFile;
    Dialog* dialog = nullptr;  // a modal dialog that is up and running
};

struct PromptAnswer {
    int result = 0;                      // IDOK, IDYES, IDNO, IDCANCEL
    std::optional<std::u16string> path;  // the chosen file; none = cancelled
};

// While a responder is set no prompt is shown to a person: message boxes and the
// open-file dialog return its answer; a modal dialog is shown and the responder is
// called inside its loop to drive it (a dialog it leaves open ends with IDCANCEL).
using PromptResponder = std::function<PromptAnswer(const Prompt&)>;
void SetPromptResponder(PromptResponder responder);
bool HasPromptResponder();

// The words on the buttons of message boxes, in the program's language; an
// empty text leaves the toolkit's own word.
struct ButtonTexts {
    std::u16string yes;
    std::u16string no;
    std::u16string ok;
};
void SetButtonTexts(ButtonTexts texts);

// Returns IDOK, IDYES or IDNO. The owner, when given, is the window it belongs to.
int MessageBox(const std::u16string& text, uint32_t style, const std::u16string& caption = {},
               Dialog* owner = nullptr);
// The chosen file's path, or none when the user cancelled.
std::optional<std::u16string> OpenFileDialog(const OpenFileRequest& request, Dialog* owner = nullptr);

namespace detail {
// Used by Dialog::DoModal: calls the responder for a dialog that runs.
bool AnswerDialogPrompt(Dialog& dialog);
}  // namespace detail

}  // namespace ui
