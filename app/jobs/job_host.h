// What a dump or update job needs from the window it runs for. Every
// operation here belongs to the UI thread: a job's worker reaches them only
// through ui::CallOnUiThread, one blocking call after another, in order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kelpie_api.h"
#include "platform/ui/dialog.h"

namespace kelpie {

// The recipe a pass runs under, as its record names it; empty when none is open.
struct RecipeStamp {
    std::string name;
    std::string version;
    std::string sha256;  // of the recipe's canonical form
    // KelpieUpdate's flags the recipe asks for (verify, blank blocks left
    // out); 0 without a recipe, when an update is UpdateMCU as it always was.
    uint32_t updateFlags = 0;
};

// One pass of a job, as its production record needs it.
struct JobPassFacts {
    const char* command = "update";  // "update" or "dump"
    std::u16string portText;
    int32_t linkKind = 0;
    const PartInfo* part = nullptr;
    int32_t checkRate = 0;
    int32_t baudRate = 0;
    int32_t options[8] = {};
    uint8_t modeFlags = 0;
    std::span<const uint8_t> image;  // what an update programmed; empty for a dump
    std::vector<std::string> files;  // the image files it came from
    int64_t startedMs = 0;           // UTC
    uint32_t elapsedMs = 0;
    int32_t result = 0;
    KelpieIdentity identity{};
    std::string stoppedIn;  // the operator's stop: the step the pass was in
    std::string recordId;   // the pass's begun record, which its end completes; empty for none
    RecipeStamp recipe;
};

class JobHost {
public:
    virtual ~JobHost() = default;

    // The window's controls, by id.
    virtual ui::Dialog& Window() = 0;
    // The window's one request block. Its two cells are shared with the
    // library and read and written atomically.
    virtual JobRequest& Job() = 0;
    virtual int32_t InterfaceLanguage() const = 0;
    // The selected part's catalogue row, or nullptr.
    virtual const PartInfo* SelectedPart() const = 0;

    // The message pane.
    virtual void AppendMessage(const std::u16string& text) = 0;
    virtual void ClearMessages() = 0;
    virtual uint32_t MessageCounter() const = 0;
    virtual void ResetMessageCounter() = 0;
    // "%03d - %s =>" with the counter, which moves on.
    virtual std::u16string NextHeader(int32_t operationEntry) = 0;

    virtual void EnableJobControls(bool enable) = 0;
    // The recipe open in the window; empty when none is.
    virtual RecipeStamp RunningRecipe() const { return {}; }

    // The code buffer as the hex view holds it, edits included.
    virtual std::vector<uint8_t> CodeBufferCopy() const = 0;
    virtual uint32_t CodeBufferLength() const = 0;
    // What a passing Dump Info read: the buffer becomes device data, and the
    // labels say so.
    virtual void TakeDeviceData(std::span<const uint8_t> bytes) = 0;

    // "Auto Reload Code": whether it is ticked, and the reload itself, which
    // logs its own line as a load does. True when the file loaded.
    virtual bool AutoReloadTicked() const = 0;
    virtual bool ReloadLastFile() = 0;

    // The files the code buffer was loaded from (UI thread).
    virtual std::vector<std::string> ImageFileNames() const = 0;
    // Keeps the production record of a pass. Any thread; returns at once
    // whatever becomes of the record.
    virtual void KeepRecord(const JobPassFacts& facts) = 0;
    // Before an update's first frame: the pass kept as begun, so that one
    // never completed leaves a trace. The record's id; empty when none is kept.
    virtual std::string BeginRecord(const JobPassFacts& facts) = 0;

    // The library's questions: whether one is on screen now, and whether the
    // lock question's first answer holds for every board until told otherwise.
    virtual bool LibraryQuestionOpen() const = 0;
    virtual void RememberLockAnswer(bool remember) = 0;
};

}  // namespace kelpie
