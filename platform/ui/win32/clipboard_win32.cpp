/*
 * Puts data on the system clipboard and reads it back, under named registered formats and as 8-bit
 * text. Every operation opens the clipboard through Open, which retries briefly while another
 * program holds it, and closes it before returning. SetClipboard allocates all its blocks before
 * it touches the clipboard, and the clipboard owns each block it accepts.
 */
#include "platform/ui/win32/win32_common.h"

#include <cstring>

#include "platform/ui/clipboard.h"

namespace ui {
namespace {

// Another program may hold the clipboard for a moment.
bool Open() {
    // Up to 20 tries 10 ms apart, about 200 ms in all, before giving up.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (OpenClipboard(win32::UiThreadWindow())) return true;
        Sleep(10);
    }
    return false;
}

UINT FormatOf(const std::string& name) { return RegisterClipboardFormatW(win32::Utf8ToWide(name).c_str()); }

HGLOBAL Block(const void* data, size_t size, size_t extra) {
    // A request for zero bytes is raised to one byte; the extra zero bytes follow the copied data.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size + extra > 0 ? size + extra : 1);
    if (!h) return nullptr;
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    if (size) memcpy(p, data, size);
    if (extra) memset(p + size, 0, extra);
    GlobalUnlock(h);
    return h;
}

}  // namespace

bool SetClipboard(const ClipboardContent& content) {
    // Every block first: when one cannot be had, the clipboard stays as it was.
    std::vector<std::pair<UINT, HGLOBAL>> blocks;
    bool complete = true;
    for (const auto& f : content.formats) {
        HGLOBAL h = Block(f.data.data(), f.data.size(), 0);
        complete = complete && h && FormatOf(f.name);
        blocks.push_back({FormatOf(f.name), h});
    }
    if (content.text) {
        HGLOBAL h = Block(content.text->data(), content.text->size(), 1);  // 8-bit text ends with a zero
        complete = complete && h;
        blocks.push_back({CF_TEXT, h});
    }
    if (!complete || !Open()) {
        for (auto& b : blocks)
            if (b.second) GlobalFree(b.second);
        return false;
    }
    EmptyClipboard();
    bool placed = false;
    for (auto& [format, h] : blocks) {
        // A block the clipboard accepted belongs to it from now on; a refused one is still ours,
        // so it is freed.
        if (SetClipboardData(format, h)) placed = true;
        else GlobalFree(h);
    }
    CloseClipboard();
    return placed;
}

std::optional<std::vector<uint8_t>> GetClipboardFormat(const std::string& name) {
    const UINT format = FormatOf(name);
    if (!format || !IsClipboardFormatAvailable(format) || !Open()) return std::nullopt;
    std::optional<std::vector<uint8_t>> out;
    if (HGLOBAL h = GetClipboardData(format)) {
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(h))) {
            // The whole block is copied, as large as GlobalSize reports it.
            out.emplace(p, p + GlobalSize(h));
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return out;
}

std::optional<std::string> GetClipboardText() {
    if (!IsClipboardFormatAvailable(CF_TEXT) || !Open()) return std::nullopt;
    std::optional<std::string> out;
    if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
        if (const auto* p = static_cast<const char*>(GlobalLock(h))) {
            // strnlen stops at the first zero but never reads past the block, even when the text
            // has no terminator.
            out.emplace(p, strnlen(p, GlobalSize(h)));
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return out;
}

void ClearClipboard() {
    if (!Open()) return;
    EmptyClipboard();
    CloseClipboard();
}

}  // namespace ui
