// CKelpie_APDlg: the main window. Part, port and option choices feed the one
// JobRequest; Load fills the code buffer the hex view shows; the message pane
// logs every load and job.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/hexview/hex_edit_base.h"
#include "app/image/code_buffer.h"
#include "app/select_area/select_area_dlg.h"
#include "app/settings/settings_file.h"
#include "app/texts/ui_text.h"
#include "kelpie_api.h"
#include "platform/ui/dialog.h"

namespace kelpie {

class CKelpie_APDlg : public ui::Dialog, public InsertAreaOwner {
public:
    explicit CKelpie_APDlg(std::string settingsPath);
    ~CKelpie_APDlg() override;

    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code) override;
    void OnSysCommand(int id) override;
    void OnCancel() override;  // the close box and Esc: the Exit path

    // Handlers.
    void OnCbnSelchangeSeries();
    void OnCbnSelchangePart();
    void OnCbnSelchangePort();
    void OnBnClickedLoad();
    void OnBnClickedExit();

    // Window operations.
    void ApplyLanguage(int32_t lang);
    void SelectStoredPart();
    void EnableJobControls(bool enable);
    // Appends text at the end of the message pane (no line break added).
    void AppendMessage(const std::u16string& text);
    // Empties the pane.
    void ClearMessages();

    // Read by the insert-area dialog.
    int32_t InterfaceLanguage() const override { return language_; }
    uint32_t SelectedIapAddress() const override;
    void SetInsertArea(uint32_t insertOffset, int clearBuffer) override;

    // State others read (jobs, tests).
    const JobRequest& Job() const { return job_; }
    JobRequest& Job() { return job_; }
    BufferState State() const { return buffer_.State(); }
    const CodeBuffer& Buffer() const { return buffer_; }
    CHexEditBase& HexView() { return hexView_; }
    const SettingsFile& Settings() const { return settings_; }
    uint32_t MessageCounter() const { return messageCounter_; }
    bool AutoReload() const { return autoReload_; }
    const std::u16string& LoadFolder() const { return loadFilePath_; }
    // The selected part's catalogue row, or nullptr.
    const PartInfo* SelectedPart() const;

    // "%03d - %s =>" with the counter, which moves on.
    std::u16string NextHeader(int32_t operationEntry);
    // "   [%.3f\"]\r\n" of the time since startTick.
    static std::u16string ElapsedText(uint32_t startTick);

private:
    void BuildMenu();
    void ShowBufferInfo();
    void ClearBufferInfo();
    bool PartUsesLoader() const;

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
    std::u16string loadFilePath_;
    CHexEditBase hexView_;
};

}  // namespace kelpie
