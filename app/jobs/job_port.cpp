#include "app/jobs/job_port.h"

#include "host/texts/records_text.h"
#include "kelpie_api.h"
#include "platform/serial_port.h"
#include "platform/utf.h"

namespace kelpie {

// "VB60" and "VB40" pick those links, and any other text is taken as a serial port.
int32_t LinkKindOf(const std::u16string& portText) {
    if (portText == u"VB60") return LinkVB60;
    if (portText == u"VB40") return LinkVB40;
    return LinkCom;
}

// Open first closes any port it holds. On failure it keeps the open result and the path, so that
// Reason can rebuild the text in any interface language. An empty reason_ marks the last open as a
// success.
bool JobPort::Open(const std::u16string& portText) {
    Close();
    // The whole path: a name cut to some length could name another device.
    const std::string path = platform::Utf16ToUtf8(portText);
    const platform::SerialOpenResult opened = platform::SerialOpen(path);
    if (opened.fd < 0) {
        failed_ = opened;
        // An empty path appears as "(no port)" in the failure texts.
        failedPath_ = path.empty() ? std::string("(no port)") : path;
        reason_ = platform::SerialOpenErrorText(opened, failedPath_);
        return false;
    }
    fd_ = opened.fd;
    reason_.clear();
    return true;
}

std::string JobPort::Reason(int32_t language) const {
    return reason_.empty() ? reason_ : SerialOpenText(failed_, failedPath_, language);
}

void JobPort::Close() {
    if (fd_ >= 0) platform::SerialClose(fd_);
    // -1 marks no port, so Close can run again without effect.
    fd_ = -1;
}

}  // namespace kelpie
