// The clipboard: named binary formats next to 8-bit text, offered together.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ui {

struct ClipboardFormat {
    std::string name;           // "BinaryData"
    std::vector<uint8_t> data;
};

struct ClipboardContent {
    std::vector<ClipboardFormat> formats;  // offered in this order
    std::optional<std::string> text;       // 8-bit text, without its terminating zero
};

// Replaces the clipboard's content with everything given; false if nothing was placed.
bool SetClipboard(const ClipboardContent& content);
std::optional<std::vector<uint8_t>> GetClipboardFormat(const std::string& name);
std::optional<std::string> GetClipboardText();
void ClearClipboard();

}  // namespace ui
