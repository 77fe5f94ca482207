// The main window under a recipe: opening one (checked whole before anything
// changes), what it holds while open, and closing it.
#include <algorithm>

#include "app/window/kelpie_ap_dlg.h"
#include "app/window/main_dialog_ids.h"
#include "app/window/rate_lists.h"
#include "host/texts/recipe_window_text.h"
#include "host/texts/ui_text.h"
#include "platform/tick.h"
#include "platform/ui/prompts.h"
#include "platform/utf.h"
#include "recipes/recipe_keys.h"

namespace kelpie {
namespace {

// The pane breaks its lines with CR LF; a box takes LF.
std::u16string PaneLines(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) out += c == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, c);
    return out + u"\r\n";
}

// The key file's name is what people know a key by; its folder is the station's.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

}  // namespace

RecipeStamp CKelpie_APDlg::RunningRecipe() const {
    if (!recipe_) return {};
    const uint32_t flags = (recipe_->recipe.verify ? uint32_t(KelpieUpdateVerify) : 0u) |
                           (recipe_->recipe.skipBlank ? uint32_t(KelpieUpdateSkipBlank) : 0u);
    return {recipe_->recipe.name, recipe_->recipe.version, recipe_->hash, flags};
}

void CKelpie_APDlg::OpenRecipe(const std::string& path) {
    using namespace recipe_text;
    const uint32_t start = platform::TickCount();
    AppendMessage(NextHeaderText(RecipeWindowTextOf(recipe_text::OpenRecipe, language_)));
    RecipeStation station;
    station.parts = {parts_, partCount_};
    station.adapterPort = IsAdapterPort(ComboGetText(IDC_PORT, ComboGetCurSel(IDC_PORT)));
    station.settingsPath = settings_.Path();
    station.acceptUnsigned = settings_.AcceptsUnsignedRecipes();
    station.language = language_;
    std::u16string why;
    std::optional<RecipePlan> plan = PlanRecipe(path, station, why);
    if (!plan) {
        AppendMessage(std::u16string(UiTextOf(text::Fail, language_)) + ElapsedText(start) + PaneLines(why));
        ui::MessageBox(why, ui::MB_OK, std::u16string(RecipeWindowTextOf(recipe_text::OpenRecipe, language_)), this);
        return;
    }
    const recipes::Recipe& r = plan->recipe;
    const std::string part = platform::Utf16ToUtf8(parts_[plan->partIndex].name);
    const std::string images = std::to_string(r.images.size());
    const std::u16string opened =
        plan->signer.empty()
            ? RecipeWindowTextFill(OpenedUnsigned, language_, {r.name, r.version, part, images})
            : RecipeWindowTextFill(OpenedSigned, language_,
                                   {r.name, r.version, part, images,
                                    FileName(plan->signer) + " (" + recipes::KeyFingerprint(r.signature->publicKey) +
                                        ")"});
    TakeRecipe(std::move(*plan));
    AppendMessage(std::u16string(UiTextOf(text::Pass, language_)) + ElapsedText(start) + opened + u"\r\n");
}

void CKelpie_APDlg::TakeRecipe(RecipePlan plan) {
    // Edits in the hex view and a reload from disk would both get round the recipe's images.
    for (int id : {IDC_ENABLE_MODIFY, IDC_AUTO_RELOAD}) {
        if (IsDlgButtonChecked(id) != ui::BST_CHECKED) continue;
        CheckDlgButton(id, ui::BST_UNCHECKED);
        SendCommand(id, ui::BN_CLICKED);
    }
    // The part as a stored one is chosen: series, part list, option boxes; the rates follow the part.
    job_.partIndex = plan.partIndex;
    SelectStoredPart();
    OnCbnSelchangePort();
    ComboSetCurSel(IDC_BAUD, plan.baudEntry);
    ComboSetCurSel(IDC_CHECK_RATE, plan.checkEntry);
    // The clicks the part's defaults posted read these boxes when they run.
    for (int k = 0; k < 8; ++k) {
        CheckDlgButton(IDC_OPTION_FIRST + k, plan.options[k] ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        job_.options[k] = plan.options[k];
    }
    CheckDlgButton(IDC_ERASE_BY_FILE_SIZE, plan.modeFlags & ModeEraseByFileSize ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    CheckDlgButton(IDC_EXTERNAL_RESET,
                   plan.modeFlags & ModeExternalRstnColdReset ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    job_.modeFlags = uint8_t((job_.modeFlags & ~(ModeEraseByFileSize | ModeExternalRstnColdReset)) | plan.modeFlags);
    if (libraryQuestions_) libraryQuestions_->AnswerLockQuestion(plan.recipe.lock);
    // The recipe's log, where it names one, keeps the records while it is open.
    const bool ownLog = !plan.recipe.log.empty();
    const bool hadLog = recipe_ && !recipe_->recipe.log.empty();
    if (ownLog) {
        LogSettings log = settings_.Log();
        log.enabled = true;
        log.target = plan.recipe.log;
        OpenRecords(log);
    } else if (hadLog) {
        OpenRecords(settings_.Log());
    }
    recipe_ = std::move(plan);
    ShowRecipeImages();
    EnableJobButton(IDC_UPDATE, true);
    if (!PartUsesLoader()) EnableJobButton(IDC_RE_UPDATE, true);
    EnableJobControls(true);
    SetWindowText(WindowTitle(language_));
}

// What Update programs under a recipe is its images, whatever Dump Info showed since.
void CKelpie_APDlg::ShowRecipeImages() {
    if (!recipe_ ||
        (buffer_.State() == recipe_->images.State() && std::ranges::equal(buffer_.Bytes(), recipe_->images.Bytes())))
        return;
    buffer_ = recipe_->images;
    hexView_.SetData(buffer_.Bytes().data(), buffer_.Length());
    ShowBufferInfo();
}

void CKelpie_APDlg::RefuseLoadUnderRecipe() {
    const uint32_t start = platform::TickCount();
    AppendMessage(NextHeader(text::LoadFile));
    const std::u16string why(RecipeWindowTextOf(recipe_text::CloseFirst, language_));
    AppendMessage(std::u16string(UiTextOf(text::Fail, language_)) + ElapsedText(start) + why + u"\r\n");
    ui::MessageBox(why, ui::MB_OK, std::u16string(UiTextOf(text::LoadFile, language_)), this);
}

void CKelpie_APDlg::CloseRecipe() {
    if (!recipe_ || jobs_.Busy()) return;
    const std::u16string closed =
        RecipeWindowTextFill(recipe_text::Closed, language_, {recipe_->recipe.name, recipe_->recipe.version});
    const bool ownLog = !recipe_->recipe.log.empty();
    recipe_.reset();
    if (ownLog) OpenRecords(settings_.Log());
    if (libraryQuestions_) libraryQuestions_->AnswerLockQuestion(std::nullopt);
    EnableJobControls(true);
    SetWindowText(WindowTitle(language_));
    AppendMessage(closed + u"\r\n");
}

}  // namespace kelpie
