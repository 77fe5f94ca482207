/*
 * Drives the main window. It lists the library's parts by series, the ports and their rates, loads
 * firmware into a buffer shown in an editable hex view, and starts or stops the window's own jobs.
 * The part chosen lives in job_.partIndex; every option box, mode box and rate feeds job_ or the
 * StationJob built from it. While the station view is open, the Update, Re-Update and Dump Info
 * buttons are held off through heldForStation_, and EnableJobButton keeps that list current so
 * StationClosed can restore them. Tasks posted to the UI thread check the shared alive_ flag
 * before touching the window.
 */
#include "app/window/kelpie_ap_dlg.h"

#include <algorithm>
#include <cstdio>

#include "host/image/check_sum.h"
#include "host/image/elf_refusal_text.h"
#include "host/image/flash_base.h"
#include "host/image/hex_refusal_text.h"
#include "host/image/image_file.h"
#include "host/image/load_result.h"
#include "app/jobs/message_line.h"
#include "app/resources/resources.h"
#include "host/texts/added_text.h"
#include "host/texts/recipe_window_text.h"
#include "host/texts/records_text.h"
#include "host/texts/series_names.h"
#include "host/texts/station_text.h"
#include "app/jobs/baud_text.h"
#include "host/texts/ui_text.h"
#include "app/window/main_dialog_ids.h"
#include "app/window/main_dialog_template.h"
#include "app/window/rate_lists.h"
#include "host/ports/port_list.h"
#include "platform/tick.h"
#include "platform/ui/prompts.h"
#include "platform/ui/ui_thread.h"
#include "platform/utf.h"

namespace kelpie {
namespace {

// Grey is the read-only look of the hex view; white shows it as editable.
constexpr ui::Color kGrey = ui::Rgb(200, 200, 200);
constexpr ui::Color kWhite = ui::Rgb(255, 255, 255);

std::u16string Ascii(const char* text) { return platform::Utf8ToUtf16(text); }

std::u16string Label(int32_t entry, int32_t lang) { return std::u16string(UiTextOf(entry, lang)) + u" : "; }

}  // namespace

CKelpie_APDlg::CKelpie_APDlg(std::string settingsPath)
    : Dialog(MainDialogTemplate()),
      settings_(std::move(settingsPath)),
      progressCell_(std::make_unique<int16_t>(-1)),
      stopCell_(std::make_unique<int32_t>(0)) {
    // No part until OnInitDialog reads the stored one; SelectedPart returns null meanwhile.
    job_.partIndex = -1;
    job_.progress = progressCell_.get();
    job_.stopFlag = stopCell_.get();
    Bind(IDC_SERIES, ui::CBN_SELCHANGE, &CKelpie_APDlg::OnCbnSelchangeSeries);
    Bind(IDC_PART, ui::CBN_SELCHANGE, &CKelpie_APDlg::OnCbnSelchangePart);
    Bind(IDC_PORT, ui::CBN_SELCHANGE, &CKelpie_APDlg::OnCbnSelchangePort);
    Bind(IDC_PORT, ui::CBN_DROPDOWN, &CKelpie_APDlg::OnCbnDropdownPort);
    Bind(IDC_LOAD, ui::BN_CLICKED, &CKelpie_APDlg::OnBnClickedLoad);
    Bind(IDC_EXIT, ui::BN_CLICKED, &CKelpie_APDlg::OnBnClickedExit);
    Bind(IDC_DUMP_INFO, ui::BN_CLICKED, &CKelpie_APDlg::OnBnClickedDumpInfo);
    Bind(IDC_UPDATE, ui::BN_CLICKED, &CKelpie_APDlg::OnBnClickedUpdate);
    Bind(IDC_RE_UPDATE, ui::BN_CLICKED, &CKelpie_APDlg::OnBnClickedReUpdate);
    Bind(IDC_CLEAR_MESSAGE, ui::BN_CLICKED, &CKelpie_APDlg::OnBnClickedClearMessage);
}

CKelpie_APDlg::~CKelpie_APDlg() {
    // Posted tasks and records callbacks that run after this see false and do nothing.
    alive_->store(false);
    station_.reset();  // its sockets stop and end before anything they use goes
}

// Every file of the buffer, as kelpie's command line names them: a file that
// went elsewhere than 0 carries its place.
std::vector<std::string> CKelpie_APDlg::ImageFileNames() const {
    std::vector<std::string> names;
    for (const LoadedFile& f : buffer_.Files()) {
        char place[16] = "";
        // For example, a file inserted at 0x2000 is named path@0x2000; at 0 it is the plain path.
        if (f.insertOffset) std::snprintf(place, sizeof place, "@0x%X", f.insertOffset);
        names.push_back(f.path + place);
    }
    return names;
}

void CKelpie_APDlg::KeepRecord(const JobPassFacts& facts) {
    if (records_) records_->Keep(facts);
}

std::string CKelpie_APDlg::BeginRecord(const JobPassFacts& facts) {
    // Without open records the id is empty and Keep is never reached.
    return records_ ? records_->Begin(facts) : std::string();
}

void CKelpie_APDlg::OpenRecords(const LogSettings& log) {
    // Trouble with the records is said in the message pane, once per kind;
    // the jobs go on whatever it is.
    records_ = WindowRecords::FromSettings(log, [this, alive = alive_](const records::Trouble& trouble) {
        ui::PostToUiThread([this, alive, trouble] {
            if (alive->load())
                AppendMessage(platform::Utf8ToUtf16(RecordsTroubleText(trouble, language_)) + u"\r\n");
        });
    });
}

bool CKelpie_APDlg::OnInitDialog() {
    // The menu comes first so that ApplyLanguage below finds its items.
    BuildMenu();
    OpenRecords(settings_.Log());
    // The library's questions come up as boxes of this window.
    libraryQuestions_ = std::make_unique<LibraryQuestions>(*this, [this] { return language_; });
    PictureSetImage(IDC_BANNER, BannerImage());
    SetWindowIcon(IconImage());
    // The file name and the progress bar share one place; the bar shows while a job reports progress.
    ShowControl(IDC_PROGRESS, false);

    // The hex view starts grey, read-only and empty; ticking Enable Modify turns it white and
    // writable in OnCommand.
    SubclassDlgItem(IDC_HEX_VIEW, hexView_);
    hexView_.SetShowAddress(true);
    hexView_.SetAddressDigits(6);
    hexView_.SetShowChars(true);
    hexView_.SetRowBytes(16, false);
    hexView_.SetAddressColors(0, kGrey);
    hexView_.SetCharColors(0, kGrey);
    hexView_.SetHexColors(0, kGrey);
    hexView_.SetWindowBack(kGrey);
    hexView_.SetReadOnly(true, true);
    hexView_.SetData(nullptr, 0);
    buffer_.Clear();

    // The stored part row, checked against the parts read below.
    job_.partIndex = settings_.LastPartNo();
    // With zero parts, partIndex still becomes 0 below, but SelectedPart then returns null.
    partCount_ = uint32_t(GetBodyInfo(&parts_));
    if (partCount_ == 0) {
        const int32_t lang = settings_.Language();
        ui::MessageBox(lang == 0 ? u"The library offers no parts to program." : u"程序库没有提供可烧录的芯片。", ui::MB_OK,
                       {}, this);
    }
    seriesUnion_ = 0;
    // The union of every part's series bits decides which series the combo offers and which parts
    // OnCbnSelchangeSeries lists under one series.
    for (uint32_t i = 0; i < partCount_; ++i) seriesUnion_ |= parts_[i].seriesMask;
    // A stored row that no longer exists falls back to the first.
    if (job_.partIndex < 0 || uint32_t(job_.partIndex) >= partCount_) job_.partIndex = 0;

    ComboResetContent(IDC_SERIES);
    for (int bit = 0; bit < kSeriesCount; ++bit)
        if (seriesUnion_ & (1u << bit)) ComboAddString(IDC_SERIES, kSeriesNames[bit]);
    // Selects the stored part's series and name in the combos.
    SelectStoredPart();

    language_ = settings_.Language();
    ApplyLanguage(language_);

    FillPortList();
    // Ports are listed first, then the last port is preselected and its rates are filled.
    ComboSetCurSel(IDC_PORT, PreselectedPort(ports_, platform::Utf16ToUtf8(settings_.LastPort())));
    OnCbnSelchangePort();

    updateTips_ = settings_.UpdateTips();
    // The version check runs at start only when the setting is 1.
    if (updateTips_ == 1) StartupVersionCheck(*this, this);
    loadFilePath_ = settings_.LoadFilePath();
    // Where the operator left the program last time.
    if (settings_.StationViewShown())
        ui::PostToUiThread([this, alive = alive_] {
            if (alive->load()) OpenStationView();
        });
    return true;
}

void CKelpie_APDlg::BuildMenu() {
    MenuAppendSeparator();
    // Before the languages, so that the keys that reach them do not change.
    MenuAppendItem(IDM_CLOSE_RECIPE, std::u16string(RecipeWindowTextOf(recipe_text::CloseRecipe, LangEnglish)));
    MenuEnableItem(IDM_CLOSE_RECIPE, false);
    MenuAppendItem(IDM_STATION_VIEW, std::u16string(StationTextOf(station_text::StationView, LangEnglish)));
    MenuAppendSeparator();
    const int languages = MenuAppendPopup(u"Langauge");
    MenuAppendItem(IDM_ENGLISH, u"English", languages);
    MenuAppendItem(IDM_CHINESE, u"简体中文", languages);
    // A first check only; ApplyLanguage sets the real one.
    MenuCheckItem(IDM_ENGLISH, true);
    MenuAppendSeparator();
    MenuAppendItem(IDM_ABOUTBOX, u"更新 Kelpie_AP(&A)...");
}

void CKelpie_APDlg::OnSysCommand(int id) {
    // The low four bits of a system command are masked off before it is compared with the menu
    // ids.
    switch (id & 0xFFF0) {
        case IDM_ENGLISH:
        case IDM_CHINESE:
            // Any masked id other than English that reaches here is Chinese.
            language_ = (id & 0xFFF0) == IDM_ENGLISH ? LangEnglish : LangChinese;
            settings_.SetLanguage(language_);
            ApplyLanguage(language_);
            // The running job's button still stops it, and says so in the new language.
            if (const int button = jobs_.RunningButton())
                SetDlgItemText(button, std::u16string(UiTextOf(text::Stop, language_)));
            break;
        case IDM_CLOSE_RECIPE:
            CloseRecipe();
            break;
        case IDM_STATION_VIEW:
            OpenStationView();
            break;
        case IDM_ABOUTBOX: {
            CAboutDlg about(*this, this);
            about.DoModal();
            break;
        }
        default: break;
    }
}

void CKelpie_APDlg::ApplyLanguage(int32_t lang) {
    // Only 0 and 1 move the menu checks; any other value still sets the texts.
    if (lang == 0 || lang == 1) {
        MenuCheckItem(IDM_ENGLISH, lang == 0);
        MenuCheckItem(IDM_CHINESE, lang == 1);
    }
    SetWindowText(WindowTitle(lang));
    MenuSetItemText(IDM_CLOSE_RECIPE, std::u16string(RecipeWindowTextOf(recipe_text::CloseRecipe, lang)));
    MenuSetItemText(IDM_STATION_VIEW, std::u16string(StationTextOf(station_text::StationView, lang)));
    // An open station view follows the language too.
    if (station_) station_->ApplyLanguage(lang);

    // Each pair is a control and its UiTextOf entry.
    const std::pair<int, int32_t> groups[] = {{IDC_GROUP_PART, 9},    {IDC_GROUP_PORT, 10},    {IDC_GROUP_DOWNLOAD, 11},
                                              {IDC_GROUP_OPTIONS, 12}, {IDC_GROUP_MESSAGE, 13}, {IDC_GROUP_BUFFER, 14}};
    for (const auto& [id, entry] : groups) SetDlgItemText(id, std::u16string(UiTextOf(entry, lang)));
    const std::pair<int, int32_t> labels[] = {{IDC_LABEL_SERIES, 15},     {IDC_LABEL_PORT, 16},
                                              {IDC_LABEL_BAUD, 17},       {IDC_LABEL_CHECK_RATE, 18},
                                              {IDC_LABEL_FILE_SIZE, 19},  {IDC_LABEL_CHECK_SUM, 20}};
    for (const auto& [id, entry] : labels) SetDlgItemText(id, Label(entry, lang));
    const std::pair<int, int32_t> texts[] = {{IDC_AUTO_RELOAD, 21}, {IDC_ERASE_BY_FILE_SIZE, 22}, {IDC_EXTERNAL_RESET, 23},
                                             {IDC_ENABLE_MODIFY, 24}, {IDC_UPDATE, 25},  {IDC_RE_UPDATE, 26},
                                             {IDC_DUMP_INFO, 27},     {IDC_LOAD, 28},    {IDC_ASSISTANT, 29},
                                             {IDC_CLEAR_MESSAGE, 58}, {IDC_EXIT, 30}};
    for (const auto& [id, entry] : texts) SetDlgItemText(id, std::u16string(UiTextOf(entry, lang)));
    // Port details are refilled in the new language; the port names stay as they are.
    for (size_t i = 0; i < ports_.size(); ++i)
        ComboSetItemDetail(IDC_PORT, int(i), platform::Utf8ToUtf16(PortChoiceText(ports_[i], lang)));
    // The boxes the window and the library show answer in the window's language.
    ui::SetButtonTexts({std::u16string(AddedTextOf(added::ButtonYes, lang)),
                        std::u16string(AddedTextOf(added::ButtonNo, lang)),
                        std::u16string(AddedTextOf(added::ButtonOk, lang))});
}

std::u16string CKelpie_APDlg::WindowTitle(int32_t lang) const {
    uint32_t version = 0;
    GetDLLInfo(&version);
    char numbers[48];
    std::snprintf(numbers, sizeof numbers, " v%u.%u.%u.%u", version >> 24, (version >> 16) & 0xFF, (version >> 8) & 0xFF,
                  version & 0xFF);
    std::u16string title =
        std::u16string(UiTextOf(0, lang)) + u" " + std::u16string(UiTextOf(1, lang)) + Ascii(numbers);
    // An open recipe adds its name and version, and a note when it has no signer.
    if (recipe_) {
        title += RecipeWindowTextFill(recipe_text::Title, lang, {recipe_->recipe.name, recipe_->recipe.version});
        if (recipe_->signer.empty()) title += RecipeWindowTextOf(recipe_text::TitleNotSigned, lang);
    }
    return title;
}

void CKelpie_APDlg::SelectStoredPart() {
    // The combo handlers below rewrite job_, clearing the options among other things. The saved
    // request is put back afterwards, so the stored part and its settings survive.
    const JobRequest saved = job_;
    const PartInfo* row = SelectedPart();
    if (row) {
        // The row's lowest series bit picks the series; a bit beyond kSeriesCount picks none but
        // still ends the search.
        for (int bit = 0; bit < 32; ++bit) {
            if (!(row->seriesMask & (1u << bit))) continue;
            if (bit < kSeriesCount) {
                const int index = ComboFindStringExact(IDC_SERIES, kSeriesNames[bit]);
                // A name that is not found selects the first entry.
                ComboSetCurSel(IDC_SERIES, index < 0 ? 0 : index);
                OnCbnSelchangeSeries();
            }
            break;
        }
        const int index = ComboFindStringExact(IDC_PART, row->name);
        ComboSetCurSel(IDC_PART, index < 0 ? 0 : index);
        OnCbnSelchangePart();
    }
    job_ = saved;
}

void CKelpie_APDlg::OnCbnSelchangeSeries() {
    ComboResetContent(IDC_PART);
    const std::u16string series = ComboGetText(IDC_SERIES, ComboGetCurSel(IDC_SERIES));
    int c = -1;
    for (int i = 0; i < kSeriesCount; ++i)
        if (series == kSeriesNames[i]) c = i;
    if (c >= 0) {
        for (uint32_t j = 0; j < partCount_; ++j)
            if ((parts_[j].seriesMask & seriesUnion_) == (1u << c)) ComboAddString(IDC_PART, parts_[j].name);
    }
    ComboSetCurSel(IDC_PART, 0);
    OnCbnSelchangePart();
}

void CKelpie_APDlg::OnCbnSelchangePart() {
    const std::u16string name = ComboGetText(IDC_PART, ComboGetCurSel(IDC_PART));
    // A name that matches no part leaves partIndex unchanged.
    for (uint32_t j = 0; j < partCount_; ++j) {
        if (name == parts_[j].name) {
            job_.partIndex = int32_t(j);
            break;
        }
    }
    // Every option is cleared and unticked before the new part's defaults apply.
    for (int k = 0; k < 8; ++k) {
        job_.options[k] = 0;
        CheckDlgButton(IDC_OPTION_FIRST + k, ui::BST_UNCHECKED);
    }
    const PartInfo* row = SelectedPart();
    for (int k = 0; k < 8 && row; ++k) {
        const int id = IDC_OPTION_FIRST + k;
        const std::u16string option = row->option[k].optionName;
        // An option named NA is blanked and disabled.
        if (option == u"NA") {
            SetDlgItemText(id, u"");
            EnableControl(id, false);
            continue;
        }
        SetDlgItemText(id, option);
        EnableControl(id, true);
        if (row->option[k].optionDefault != 0) {
            CheckDlgButton(id, ui::BST_CHECKED);
            PostCommand(id, ui::BN_CLICKED);  // OnCommand takes the flag once it runs
        }
    }
    // A new part empties the buffer and the hex view, so Update and Re-Update wait for the next
    // load.
    hexView_.SetData(nullptr, 0);
    buffer_.Clear();
    ClearBufferInfo();
    EnableJobButton(IDC_UPDATE, false);
    EnableJobButton(IDC_RE_UPDATE, false);
    // A part that uses the loader has no Dump Info, no erase by file size and no external reset.
    const bool loader = PartUsesLoader();
    EnableJobButton(IDC_DUMP_INFO, !loader);
    EnableControl(IDC_ERASE_BY_FILE_SIZE, !loader);
    EnableControl(IDC_EXTERNAL_RESET, !loader);
}

void CKelpie_APDlg::FillPortList() {
    ports_ = ListPortChoices();
    ComboResetContent(IDC_PORT);
    for (size_t i = 0; i < ports_.size(); ++i) {
        const int index = ComboAddString(IDC_PORT, platform::Utf8ToUtf16(ports_[i].port));
        ComboSetItemDetail(IDC_PORT, index, platform::Utf8ToUtf16(PortChoiceText(ports_[i], language_)));
    }
}

void CKelpie_APDlg::OnCbnDropdownPort() {
    // Read again each time it opens: a port that went away goes, a new one comes.
    const std::u16string chosen = ComboGetText(IDC_PORT, ComboGetCurSel(IDC_PORT));
    FillPortList();
    // An empty choice stays unselected. A choice that has vanished becomes no selection, and the
    // rate lists are rebuilt for it.
    const int index = chosen.empty() ? -1 : ComboFindStringExact(IDC_PORT, chosen);
    ComboSetCurSel(IDC_PORT, index);
    if (index < 0 && !chosen.empty()) OnCbnSelchangePort();
}

void CKelpie_APDlg::SayWhyThePortCannotBeOpened() {
    const int index = ComboGetCurSel(IDC_PORT);
    // Speaks only for a listed port that is marked not accessible, and reports it as a permission
    // refusal.
    if (index < 0 || size_t(index) >= ports_.size() || ports_[size_t(index)].device.accessible) return;
    platform::SerialOpenResult denied;
    denied.error = platform::SerialOpenError::PermissionDenied;
    AppendMessage(platform::Utf8ToUtf16(SerialOpenText(denied, ports_[size_t(index)].device.path, language_)) +
                  u"\r\n");
}

void CKelpie_APDlg::OnCbnSelchangePort() {
    ComboResetContent(IDC_BAUD);
    ComboResetContent(IDC_CHECK_RATE);
    // Whether the port is an adapter changes which rates are offered.
    const bool adapter = IsAdapterPort(ComboGetText(IDC_PORT, ComboGetCurSel(IDC_PORT)));
    const RateLists rates = OfferedRates(SelectedPart(), adapter);
    for (const std::u16string& r : rates.baud) ComboAddString(IDC_BAUD, r);
    for (const std::u16string& r : rates.check) ComboAddString(IDC_CHECK_RATE, r);
    // Another port keeps the recipe's rates.
    const int baud = recipe_ ? RateEntry(rates.baud, recipe_->recipe.baudRate) : 0;
    const int check = recipe_ ? RateEntry(rates.check, recipe_->recipe.checkRate) : 0;
    // Without a recipe, or with a negative RateEntry, the first entry is selected.
    ComboSetCurSel(IDC_BAUD, std::max(baud, 0));
    ComboSetCurSel(IDC_CHECK_RATE, std::max(check, 0));
    SayWhyThePortCannotBeOpened();
}

bool CKelpie_APDlg::OnCommand(int id, uint16_t code) {
    // Any edit in the hex view recomputes the size and sum shown.
    if (id == IDC_HEX_VIEW && code == ui::EN_CHANGE) {
        ShowEditedSums();
        return true;
    }
    // Option boxes that fall inside this id range reach the default case below.
    if (code == ui::BN_CLICKED && id >= IDC_AUTO_RELOAD && id <= IDC_EXTERNAL_RESET) {
        const bool ticked = IsDlgButtonChecked(id) == ui::BST_CHECKED;
        const ui::Color back = ticked ? kWhite : kGrey;
        switch (id) {
            case IDC_AUTO_RELOAD:
                autoReload_ = ticked;
                // Auto Reload and Enable Modify exclude each other: ticking one disables the
                // other.
                EnableControl(IDC_ENABLE_MODIFY, !ticked);
                break;
            case IDC_ERASE_BY_FILE_SIZE:
                // Sets or clears one mode bit and leaves the others as they are.
                job_.modeFlags = uint8_t(ticked ? job_.modeFlags | ModeEraseByFileSize : job_.modeFlags & ~ModeEraseByFileSize);
                break;
            case IDC_EXTERNAL_RESET:
                job_.modeFlags = uint8_t(ticked ? job_.modeFlags | ModeExternalRstnColdReset
                                                : job_.modeFlags & ~ModeExternalRstnColdReset);
                break;
            case IDC_ENABLE_MODIFY:
                hexView_.SetAddressColors(0, back);
                hexView_.SetCharColors(0, back);
                hexView_.SetHexColors(0, back);
                hexView_.SetWindowBack(back);
                // Editing is enabled or disabled together with the colours.
                hexView_.SetReadOnly(!ticked, true);
                EnableControl(IDC_AUTO_RELOAD, !ticked);
                break;
            default:
                if (id >= IDC_OPTION_FIRST && id <= IDC_OPTION_LAST) job_.options[id - IDC_OPTION_FIRST] = ticked ? 1 : 0;
                break;
        }
    }
    return Dialog::OnCommand(id, code);
}

void CKelpie_APDlg::EnableJobControls(bool enable) {
    // These five controls follow enable alone.
    for (int id : {IDC_PORT, IDC_LOAD, IDC_CLEAR_MESSAGE, IDC_ASSISTANT, IDC_EXIT}) EnableControl(id, enable);
    // What an open recipe decided stays off, job or no job.
    const bool free = enable && !recipe_;
    for (int id : {IDC_SERIES, IDC_PART, IDC_BAUD, IDC_CHECK_RATE}) EnableControl(id, free);
    // Boxes that exclude each other, and those the part has no use for, stay as the window set them.
    const bool modifying = IsDlgButtonChecked(IDC_ENABLE_MODIFY) == ui::BST_CHECKED;
    const bool reloading = IsDlgButtonChecked(IDC_AUTO_RELOAD) == ui::BST_CHECKED;
    EnableControl(IDC_AUTO_RELOAD, free && !modifying);
    // For a loader part these two stay disabled, as OnCbnSelchangePart left them.
    if (!PartUsesLoader()) {
        EnableControl(IDC_ERASE_BY_FILE_SIZE, free);
        EnableControl(IDC_EXTERNAL_RESET, free);
    }
    EnableControl(IDC_ENABLE_MODIFY, free && !reloading);
    const PartInfo* row = SelectedPart();
    for (int k = 0; k < 8; ++k) {
        const bool used = row && std::u16string(row->option[k].optionName) != u"NA";
        EnableControl(IDC_OPTION_FIRST + k, free && used);
    }
    // No closing under a running job: it would free the controls the job reads.
    MenuEnableItem(IDM_CLOSE_RECIPE, enable && recipe_);
}

void CKelpie_APDlg::AppendMessage(const std::u16string& text) {
    // The caret goes to the end and the text replaces the empty selection there, so text always
    // appends whatever the user had selected.
    EditSetSel(IDC_MESSAGE, int(GetDlgItemText(IDC_MESSAGE).size()), -1);
    EditScrollCaret(IDC_MESSAGE);
    EditReplaceSel(IDC_MESSAGE, text);
    EditScrollToBottom(IDC_MESSAGE);
}

void CKelpie_APDlg::ClearMessages() { SetDlgItemText(IDC_MESSAGE, u""); }

std::u16string CKelpie_APDlg::NextHeader(int32_t operationEntry) {
    return NextHeaderText(UiTextOf(operationEntry, language_));
}

std::u16string CKelpie_APDlg::NextHeaderText(std::u16string_view operation) {
    char number[16];
    // Three digits, e.g. 7 gives "007 - "; Clear Message resets the counter to 0.
    std::snprintf(number, sizeof number, "%03u - ", messageCounter_++);
    return Ascii(number) + std::u16string(operation) + u" =>";
}

std::u16string CKelpie_APDlg::ElapsedText(uint32_t startTick) { return kelpie::ElapsedText(startTick); }

const PartInfo* CKelpie_APDlg::SelectedPart() const {
    // Null for any index outside the parts read, including -1 and every index when there are no
    // parts.
    return job_.partIndex >= 0 && uint32_t(job_.partIndex) < partCount_ ? &parts_[job_.partIndex] : nullptr;
}

bool CKelpie_APDlg::PartUsesLoader() const {
    const PartInfo* row = SelectedPart();
    // Loader parts are those whose updatePath is 2; every loader-dependent enable decision here
    // comes through this.
    return row && row->updatePath == 2;
}

uint32_t CKelpie_APDlg::SelectedIapAddress() const {
    const PartInfo* row = SelectedPart();
    return row ? row->iapAddress : 0;
}

void CKelpie_APDlg::SetInsertArea(uint32_t insertOffset, int clearBuffer) {
    // Read by OnBnClickedLoad once the area dialog returns OK.
    insertOffset_ = insertOffset;
    clearBuffer_ = clearBuffer;
}

void CKelpie_APDlg::ShowBufferInfo() {
    const BufferDisplay& d = buffer_.Display();
    SetDlgItemText(IDC_FILE_NAME, d.fileName);
    SetDlgItemText(IDC_FILE_SIZE, d.fileSize);
    SetDlgItemText(IDC_CHECK_SUM, d.checkSum);
}

// An edit in the hex view changes what Update programs: the sum shown is of
// the bytes as they are now.
void CKelpie_APDlg::ShowEditedSums() {
    // A null data pointer counts as zero bytes.
    const std::span<const uint8_t> bytes(hexView_.Data(), hexView_.Data() ? hexView_.Length() : 0);
    SetDlgItemText(IDC_FILE_SIZE, FileSizeText(uint32_t(bytes.size())));
    SetDlgItemText(IDC_CHECK_SUM, CheckSumText(CheckSum(bytes)));
}

void CKelpie_APDlg::ClearBufferInfo() {
    for (int id : {IDC_FILE_NAME, IDC_FILE_SIZE, IDC_CHECK_SUM}) SetDlgItemText(id, u"");
}

void CKelpie_APDlg::OnBnClickedExit() {
    // Sockets of the station view that still run are stopped there first.
    if (station_ && station_->Running()) return;
    // The view goes with the window; Setting.ini still says it was open.
    if (station_) {
        station_->Destroy();
        station_.reset();
    }
    // Part and load folder are saved on the way out; without a selected port the stored one stays.
    settings_.SetLastPartNo(job_.partIndex);
    settings_.SetLoadFilePath(loadFilePath_);
    if (ComboGetCurSel(IDC_PORT) >= 0) settings_.SetLastPort(ComboGetText(IDC_PORT, ComboGetCurSel(IDC_PORT)));
    EndDialog(ui::IDCANCEL);
}

void CKelpie_APDlg::OnCancel() {
    // While a job runs Exit is disabled, and so is closing the window.
    if (IsControlEnabled(IDC_EXIT)) OnBnClickedExit();
}

void CKelpie_APDlg::OpenStationView() {
    if (jobs_.Busy()) return;  // the window's own job has the port
    if (!station_) {
        station_ = std::make_unique<CStationDlg>(*this, this);
        // A view that fails to create leaves no station, so the window keeps its buttons.
        if (!station_->Create()) {
            station_.reset();
            return;
        }
    }
    settings_.SetStationViewShown(true);
    MenuEnableItem(IDM_STATION_VIEW, false);
    // One front end at a time drives the boards; what was off before stays off after.
    for (int id : {IDC_UPDATE, IDC_RE_UPDATE, IDC_DUMP_INFO}) {
        if (!IsControlEnabled(id)) continue;
        EnableControl(id, false);
        // Only buttons switched off here are remembered, so StationClosed turns on only those.
        heldForStation_.push_back(id);
    }
}

void CKelpie_APDlg::EnableJobButton(int id, bool enable) {
    // While the station view drives the boards the button stays off; it comes
    // back as the window would have it now.
    if (station_) {
        // Each id is held at most once: enabling adds it and disabling drops it. For example, a
        // part change while the view is open removes Update from the list.
        std::erase(heldForStation_, id);
        if (enable) heldForStation_.push_back(id);
        return;
    }
    EnableControl(id, enable);
}

void CKelpie_APDlg::StationClosed() {
    settings_.SetStationViewShown(false);
    MenuEnableItem(IDM_STATION_VIEW, true);
    // Buttons go back on before the view is destroyed, and only those still held.
    for (int id : heldForStation_) EnableControl(id, true);
    heldForStation_.clear();
    // Not from inside the view's own handler.
    ui::PostToUiThread([this, alive = alive_] {
        // Runs later on the UI thread; it is skipped when the window is going, the view is already
        // gone or a socket still runs.
        if (!alive->load() || !station_ || station_->Running()) return;
        station_->Destroy();
        station_.reset();
    });
}

std::shared_ptr<StationJob> CKelpie_APDlg::JobForStation(std::u16string& why) {
    // Hex view edits reach the buffer before anything reads it.
    TakeEdits();
    ShowRecipeImages();
    const PartInfo* part = SelectedPart();
    if (!part) {
        why = std::u16string(StationTextOf(station_text::NoPart, language_));
        return nullptr;
    }
    // A rebuilt firmware is picked up at each start, as Update does.
    if (autoReload_) {
        const LoadResult reloaded = ReloadCode();
        if (reloaded != LoadResult::Pass) {
            why = std::u16string(LoadResultText(reloaded, language_));
            return nullptr;
        }
    }
    // An empty buffer would erase every board and call it a pass.
    if (CodeBufferLength() == 0) {
        why = std::u16string(StationTextOf(station_text::NoImage, language_));
        return nullptr;
    }
    // Asked once for the run, not for each board.
    if (!MayProgramBuffer(station_ ? static_cast<ui::Dialog*>(station_.get()) : this)) {
        // An empty reason means the operator answered No, so there is nothing to report.
        why.clear();
        return nullptr;
    }
    auto job = std::make_shared<StationJob>();
    job->part = part;
    job->partIndex = job_.partIndex;
    for (int k = 0; k < 8; ++k) job->options[k] = job_.options[k];
    job->modeFlags = job_.modeFlags;
    // Rates are read from the combos now; changes made afterwards reach only the next run.
    job->baudRate = BaudFromText(ComboGetText(IDC_BAUD, ComboGetCurSel(IDC_BAUD)));
    job->checkRate = BaudFromText(ComboGetText(IDC_CHECK_RATE, ComboGetCurSel(IDC_CHECK_RATE)));
    // The image is the hex view's bytes, edits included.
    job->image = CodeBufferCopy();
    job->files = ImageFileNames();
    job->recipe = RunningRecipe();
    // The hooks hold the records object by shared pointer, so socket threads keep it alive for the
    // run even if records_ changes.
    if (std::shared_ptr<WindowRecords> records = records_) {
        job->beginRecord = [records](const JobPassFacts& facts) { return records->Begin(facts); };
        job->keepRecord = [records](const JobPassFacts& facts) { records->Keep(facts); };
    }
    return job;
}

std::optional<bool> CKelpie_APDlg::DecidedLock() const {
    // An open recipe decides the lock; without one the result is nullopt and the lock stays
    // undecided.
    if (recipe_) return recipe_->recipe.lock;
    return std::nullopt;
}

void CKelpie_APDlg::OnBnClickedLoad() {
    ui::OpenFileRequest request;
    request.filters = {{u"Inter Hex/Binary (*.hex; *.bin)", u"*.hex;*.bin"},
                       {u"All Files (*.*)", u"*.*"},
                       {std::u16string(RecipeWindowTextOf(recipe_text::FilterRecipes, language_)), u"*.json"},
                       {std::u16string(AddedTextOf(added::FilterElf, language_)), u"*.elf;*.axf;*.out"}};
    // Nothing loaded yet: the user's home, not the folder the program works in
    // (the settings folder, for the library's sake).
    request.initialFolder = loadFilePath_.empty() ? platform::Utf8ToUtf16(HomeFolder()) : loadFilePath_;
    const std::optional<std::u16string> chosen = ui::OpenFileDialog(request, this);
    if (!chosen) return;
    const std::string path = platform::Utf16ToUtf8(*chosen);
    loadFilePath_ = platform::Utf8ToUtf16(LoadDirectoryOf(path));
    // A .json file opens as a recipe; with a recipe open, any other file is refused.
    if (UpperExtension(path) == "JSON") return OpenRecipe(path);
    if (recipe_) return RefuseLoadUnderRecipe();

    const uint32_t start = platform::TickCount();
    AppendMessage(NextHeader(text::LoadFile));

    std::optional<InsertArea> area;
    CSelectAreaDlg dialog(*this, this);
    // Cancel in the area dialog loads with no insert area.
    if (dialog.DoModal() == ui::IDOK) area = InsertArea{insertOffset_, clearBuffer_ == 1};

    // Edits made in the hex view are part of what a merge keeps.
    TakeEdits();
    const PartInfo* row = SelectedPart();
    const LoadResult result =
        buffer_.Load(path, area, row ? row->flashSize : 0, row ? FlashBaseOf(row->updatePath) : 0);
    if (result == LoadResult::Pass) {
        hexView_.SetData(buffer_.Bytes().data(), buffer_.Length());
        ShowBufferInfo();
        EnableJobButton(IDC_UPDATE, true);
        // Re-Update is offered only for parts that do not use the loader.
        if (!PartUsesLoader()) EnableJobButton(IDC_RE_UPDATE, true);
    }
    AppendMessage(std::u16string(LoadResultText(result, language_)) + ElapsedText(start));
    ShowFileRefusal(result, path);
}

void CKelpie_APDlg::ShowFileRefusal(LoadResult result, const std::string& path) {
    // Only hex and ELF refusals have a detailed reason to show.
    if (result != LoadResult::BadHexFile && result != LoadResult::BadElfFile) return;
    const std::u16string why = result == LoadResult::BadHexFile ? HexRefusalText(buffer_.LastHexRefusal(), language_)
                                                                 : ElfRefusalText(buffer_.LastElfRefusal(), language_);
    ui::MessageBox(platform::Utf8ToUtf16(path) + u"\n" + why, ui::MB_OK,
                   std::u16string(LoadResultText(result, language_)), this);
}

}  // namespace kelpie

namespace kelpie {

void CKelpie_APDlg::TakeEdits() {
    // Copied only when the hex view holds exactly as many bytes as the buffer; otherwise nothing
    // is copied.
    if (hexView_.Length() == buffer_.Length() && hexView_.Data())
        std::copy(hexView_.Data(), hexView_.Data() + hexView_.Length(), buffer_.EditableBytes().begin());
}

void CKelpie_APDlg::StartOrStop(JobKind kind) {
    // While any job runs, no button starts another; the running one's stops it.
    if (jobs_.Busy()) {
        // Another kind's button does nothing while a job runs.
        if (jobs_.RunningButton() == JobButton(kind)) jobs_.RequestStop();
        return;
    }
    // Dump reads a board and programs nothing, so it needs neither the recipe images nor the
    // question.
    if (kind != JobKind::Dump) ShowRecipeImages();
    // With Auto Reload the job programs the file, whatever the buffer holds now.
    if (kind != JobKind::Dump && !autoReload_ && !MayProgramBuffer(this)) return;
    jobs_.Start(kind);
}

bool CKelpie_APDlg::MayProgramBuffer(ui::Dialog* parent) {
    // What Dump Info read is no firmware: it goes to a target only when the
    // operator says so, No being the answer at hand.
    return buffer_.State() != BufferState::DeviceData ||
           ui::MessageBox(std::u16string(AddedTextOf(added::ProgramDeviceData, language_)),
                          ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION, {}, parent) == ui::IDYES;
}

void CKelpie_APDlg::OnBnClickedDumpInfo() { StartOrStop(JobKind::Dump); }
void CKelpie_APDlg::OnBnClickedUpdate() { StartOrStop(JobKind::Update); }
void CKelpie_APDlg::OnBnClickedReUpdate() { StartOrStop(JobKind::RepeatUpdate); }

void CKelpie_APDlg::OnBnClickedClearMessage() {
    ClearMessages();
    messageCounter_ = 0;
}

std::vector<uint8_t> CKelpie_APDlg::CodeBufferCopy() const {
    // No data gives an empty image, which JobForStation refuses.
    if (!hexView_.Data()) return {};
    return {hexView_.Data(), hexView_.Data() + hexView_.Length()};
}

void CKelpie_APDlg::TakeDeviceData(std::span<const uint8_t> bytes) {
    hexView_.SetData(bytes.data(), uint32_t(bytes.size()));
    // The buffer is marked as device data, so MayProgramBuffer asks before it goes to a board.
    buffer_.SetDeviceData(bytes);
    // The labels say what the buffer holds now, not the file it held before.
    SetDlgItemText(IDC_FILE_NAME, std::u16string(AddedTextOf(added::DeviceDataName, language_)));
    // Size and sum come from the bytes just read.
    ShowEditedSums();
}

bool CKelpie_APDlg::ReloadLastFile() { return ReloadCode() == LoadResult::Pass; }

LoadResult CKelpie_APDlg::ReloadCode() {
    const uint32_t start = platform::TickCount();
    AppendMessage(NextHeader(LoadOperationTextEntry(LoadMode::Reload)));
    // Hex view edits reach the buffer before it reloads.
    TakeEdits();
    const PartInfo* row = SelectedPart();
    // Like a load, a reload is bounded by the part's flash size and base, both 0 without a part.
    const LoadResult result = buffer_.Reload(row ? row->flashSize : 0, row ? FlashBaseOf(row->updatePath) : 0);
    if (result == LoadResult::Pass) {
        hexView_.SetData(buffer_.Bytes().data(), buffer_.Length());
        ShowBufferInfo();
    }
    AppendMessage(std::u16string(LoadResultText(result, language_)) + ElapsedText(start));
    // A refusal names the file that was reloaded.
    ShowFileRefusal(result, buffer_.LastFilePath());
    return result;
}

}  // namespace kelpie
