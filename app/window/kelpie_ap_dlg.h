// CKelpie_APDlg: the main window. Part, port and option choices feed the one
// JobRequest; Load fills the code buffer the hex view shows, or opens a
// recipe, which sets all of it and holds it until it is closed; Dump Info,
// Update Target and Repeat Update run as jobs on worker threads; the message
// pane logs every load and job.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/about/about_dlg.h"
#include "app/hexview/hex_edit_base.h"
#include "host/image/code_buffer.h"
#include "app/jobs/job_host.h"
#include "app/jobs/job_runner.h"
#include "app/jobs/library_questions.h"
#include "app/records/window_records.h"
#include "app/select_area/select_area_dlg.h"
#include "app/station/station_dlg.h"
#include "app/window/recipe_plan.h"
#include "host/ports/port_list.h"
#include "host/settings/settings_file.h"
#include "host/texts/ui_text.h"
#include "kelpie_api.h"
#include "platform/ui/dialog.h"

namespace kelpie {

class CKelpie_APDlg : public ui::Dialog,
                      public InsertAreaOwner,
                      public JobHost,
                      public AboutOwner,
                      public StationHost {
public:
    explicit CKelpie_APDlg(std::string settingsPath);
    ~CKelpie_APDlg() override;

    bool OnInitDialog() override;
    // The records go where `log` says from now on.
    void OpenRecords(const LogSettings& log);
    bool OnCommand(int id, uint16_t code) override;
    void OnSysCommand(int id) override;
    void OnCancel() override;  // the close box and Esc: the Exit path

    // Handlers.
    void OnCbnSelchangeSeries();
    void OnCbnSelchangePart();
    void OnCbnSelchangePort();
    void OnCbnDropdownPort();
    void OnBnClickedLoad();
    void OnBnClickedExit();
    // Start a job, or stop the one this button runs.
    void OnBnClickedDumpInfo();
    void OnBnClickedUpdate();
    void OnBnClickedReUpdate();
    void OnBnClickedClearMessage();

    // Recipes. A refused one is said in the pane and in a box, and changes nothing else.
    void OpenRecipe(const std::string& path);
    // "Close Recipe" of the window menu: the controls are free again, the buffer stays.
    void CloseRecipe();
    // The open recipe as checked and applied; nullptr when none is.
    const RecipePlan* OpenedRecipe() const { return recipe_ ? &*recipe_ : nullptr; }
    RecipeStamp RunningRecipe() const override;

    // The station view ("Station View" in the window menu), opened again at
    // start when the program was last left in it.
    void OpenStationView();
    // Null while the view is closed.
    CStationDlg* StationView() { return station_.get(); }
    std::shared_ptr<StationJob> JobForStation(std::u16string& why) override;
    std::optional<bool> DecidedLock() const override;
    void StationClosed() override;

    // Window operations.
    void ApplyLanguage(int32_t lang);
    void SelectStoredPart();
    void EnableJobControls(bool enable) override;
    // Appends text at the end of the message pane (no line break added).
    void AppendMessage(const std::u16string& text) override;
    // Empties the pane.
    void ClearMessages() override;

    // Read by the insert-area dialog, the jobs and the about box.
    int32_t InterfaceLanguage() const override { return language_; }
    uint32_t SelectedIapAddress() const override;
    void SetInsertArea(uint32_t insertOffset, int clearBuffer) override;

    // State others read (jobs, tests).
    const JobRequest& Job() const { return job_; }
    JobRequest& Job() override { return job_; }
    BufferState State() const { return buffer_.State(); }
    const CodeBuffer& Buffer() const { return buffer_; }
    CHexEditBase& HexView() { return hexView_; }
    const SettingsFile& Settings() const override { return settings_; }
    uint32_t MessageCounter() const override { return messageCounter_; }
    bool AutoReload() const { return autoReload_; }
    const std::u16string& LoadFolder() const { return loadFilePath_; }
    // The selected part's catalogue row, or nullptr.
    const PartInfo* SelectedPart() const override;
    // The jobs: whether one runs, and which button stops it.
    const JobRunner& Jobs() const { return jobs_; }
    int32_t UpdateTips() const { return updateTips_; }

    // "%03d - %s =>" with the counter, which moves on.
    std::u16string NextHeader(int32_t operationEntry) override;
    // "   [%.3f\"]\r\n" of the time since startTick.
    static std::u16string ElapsedText(uint32_t startTick);

    // For the jobs (UI thread).
    ui::Dialog& Window() override { return *this; }
    void ResetMessageCounter() override { messageCounter_ = 0; }
    std::vector<uint8_t> CodeBufferCopy() const override;
    uint32_t CodeBufferLength() const override { return hexView_.Length(); }
    void TakeDeviceData(std::span<const uint8_t> bytes) override;
    bool AutoReloadTicked() const override { return autoReload_; }
    bool ReloadLastFile() override;
    std::vector<std::string> ImageFileNames() const override;
    void KeepRecord(const JobPassFacts& facts) override;
    std::string BeginRecord(const JobPassFacts& facts) override;
    bool LibraryQuestionOpen() const override { return libraryQuestions_ && libraryQuestions_->Open(); }
    void RememberLockAnswer(bool remember) override {
        if (libraryQuestions_) libraryQuestions_->RememberAnswers(remember);
    }
    // Where the records go; empty when Setting.ini turns them off.
    std::string RecordStoreName() const { return records_ ? records_->StoreName() : std::string(); }

    // For the about box.
    void SetUpdateTips(int32_t value) override { updateTips_ = value; }
    std::u16string& DownloadUrl() override { return downloadUrl_; }

private:
    // The last file again, no dialogs; what the pane says of it.
    LoadResult ReloadCode();
    // False when the buffer holds what Dump Info read and the operator
    // would rather not program it.
    bool MayProgramBuffer(ui::Dialog* parent);
    // Update, Re-Update, Dump Info: held off while the station view is open.
    void EnableJobButton(int id, bool enable);
    void BuildMenu();
    // The product, the version, and the recipe that runs.
    std::u16string WindowTitle(int32_t lang) const;
    std::u16string NextHeaderText(std::u16string_view operation);
    // In window_recipe.cpp: the checked recipe onto the controls; its images back into the buffer.
    void TakeRecipe(RecipePlan plan);
    void ShowRecipeImages();
    void RefuseLoadUnderRecipe();
    void ShowBufferInfo();
    void ShowEditedSums();
    // A broken HEX file: where and why, in a box the user must answer.
    // A HEX or ELF file refused as a whole: where and why, in a box of its own.
    void ShowFileRefusal(LoadResult result, const std::string& path);
    void ClearBufferInfo();
    bool PartUsesLoader() const;
    void StartOrStop(JobKind kind);
    // The edits made in the hex view, into the code buffer.
    void TakeEdits();
    // The port list read afresh, each entry with what it is.
    void FillPortList();
    // A chosen port this user may not open: why, in the message pane.
    void SayWhyThePortCannotBeOpened();

    SettingsFile settings_;
    PartInfo* parts_ = nullptr;
    uint32_t partCount_ = 0;
    uint32_t seriesUnion_ = 0;
    JobRequest job_{};
    std::unique_ptr<int16_t> progressCell_;
    std::unique_ptr<int32_t> stopCell_;
    CodeBuffer buffer_;
    bool autoReload_ = false;
    uint32_t insertOffset_ = 0;
    int clearBuffer_ = 1;
    int32_t language_ = LangEnglish;
    uint32_t messageCounter_ = 0;
    int32_t updateTips_ = 0;
    std::u16string downloadUrl_;
    std::u16string loadFilePath_;
    std::vector<PortChoice> ports_;  // the entries of the port list, in its order
    CHexEditBase hexView_;
    std::unique_ptr<LibraryQuestions> libraryQuestions_;
    // Cleared when the window goes, so that a sentence of the records posted
    // from another thread finds no window rather than a dead one.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    // Shared with the station's sockets, which may still write when a recipe
    // changes where the window's records go.
    std::shared_ptr<WindowRecords> records_;
    std::optional<RecipePlan> recipe_;
    // Its sockets' threads write records through records_.
    std::unique_ptr<CStationDlg> station_;
    std::vector<int> heldForStation_;  // the job buttons the station view turned off
    // Last: its worker uses everything above, so it goes first.
    JobRunner jobs_{*this};
};

}  // namespace kelpie
