// Image files in and out through the Windows Imaging Component: PNG, BMP and
// the rest decoded to pixels; screenshots written as PNG.
#pragma once

#include "platform/ui/win32/win32_common.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui::win32 {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> bgra;  // straight alpha, top row first
};

bool DecodeImage(const std::vector<uint8_t>& bytes, Pixels& out);
// The image laid over a plain colour, as a bitmap a static control shows.
HBITMAP BitmapOver(const Pixels& pixels, COLORREF back);
HICON IconOf(const Pixels& pixels);
// A bitmap (any DDB or DIB section) written as a PNG file.
bool SavePng(HBITMAP bitmap, const std::string& utf8Path);

}  // namespace ui::win32
