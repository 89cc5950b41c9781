// The screen as the journey sees it: a rectangle of the desktop read through GDI, its pixels
// compared, and written as a PNG for people to look at.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillon::host::testing {

struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // How many distinct colours the image holds (a flat fill has one).
    std::size_t distinctColours() const;
};

ScreenImage captureScreen(const RECT& area);
// False when the file cannot be written.
bool writePng(const ScreenImage& image, const std::wstring& path);

}  // namespace quillon::host::testing
