// PixelImage and pngBytes: the stand-in's charts, drawn into an RGB pixel buffer and written as a
// real PNG (8-bit truecolour, one zlib stream in one IDAT chunk), so the client decodes what a real
// backend would send. Drawing clips to the image. Plain value and pure function; any thread.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace quillon::backend {

struct PixelImage {
    PixelImage(int width, int height, std::uint32_t background = 0xffffff);

    int width;
    int height;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row from the top

    void set(int x, int y, std::uint32_t rgb);
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The rectangle with corners (x0, y0) and (x1, y1), both included, in either order.
    void fill(int x0, int y0, int x1, int y1, std::uint32_t rgb);
    void line(int x0, int y0, int x1, int y1, std::uint32_t rgb);
};

QByteArray pngBytes(const PixelImage& image);

}  // namespace quillon::backend
