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

    // The code buffer as the hex view holds it, edits included.
    virtual std::vector<uint8_t> CodeBufferCopy() const = 0;
    virtual uint32_t CodeBufferLength() const = 0;
    // What a passing Dump Info read: the buffer becomes device data; the file
    // name, FileSize and CheckSum stay as they are.
    virtual void TakeDeviceData(std::span<const uint8_t> bytes) = 0;

    // "Auto Reload Code": whether it is ticked, and the reload itself, which
    // logs its own line as a load does. True when the file loaded.
    virtual bool AutoReloadTicked() const = 0;
    virtual bool ReloadLastFile() = 0;
};

}  // namespace kelpie
