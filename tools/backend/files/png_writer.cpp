/*
 * Draws into a pixel buffer and encodes it as PNG: the drawing methods write clipped 0xRRGGBB
 * values, and pngBytes packs them into scanlines, deflates these with zlib and wraps the result in
 * chunks.
 */
#include "tools/backend/files/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace quillon::backend {

namespace {

// PNG integers are most significant byte first: 300 becomes 00 00 01 2C.
void appendBigEndian(QByteArray& out, std::uint32_t value) {
    out.append(static_cast<char>(value >> 24));
    out.append(static_cast<char>(value >> 16));
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value));
}

// Length, type, data and the CRC-32 of type and data.
void appendChunk(QByteArray& out, const char* type, const QByteArray& data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out.append(typed);
    appendBigEndian(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()),
                                                          static_cast<uInt>(typed.size()))));
}

}  // namespace

// Sizes below 1 become 1, so the image is never empty. The buffer is sized from the clamped
// members, which relies on width and height being declared before pixels.
PixelImage::PixelImage(int w, int h, std::uint32_t background)
    : width(std::max(1, w)),
      height(std::max(1, h)),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background) {}

void PixelImage::set(int x, int y, std::uint32_t rgb) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = rgb;
}

void PixelImage::fill(int x0, int y0, int x1, int y1, std::uint32_t rgb) {
    // Sorting the corners and clamping them also covers a rectangle wholly outside: x from 12 to
    // 15 in a width of 10 gives left 12 and right 9, and the loop does not run.
    const int left = std::max(0, std::min(x0, x1));
    const int right = std::min(width - 1, std::max(x0, x1));
    const int top = std::max(0, std::min(y0, y1));
    const int bottom = std::min(height - 1, std::max(y0, y1));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) pixels[static_cast<std::size_t>(y) * width + x] = rgb;
    }
}

void PixelImage::line(int x0, int y0, int x1, int y1, std::uint32_t rgb) {
    // Bresenham, so diagonal whiskers and axes have no gaps.
    const int dx = std::abs(x1 - x0);
    // Kept negative so that one error term serves both axes. From (0,0) to (3,1) it starts at 3 -
    // 1 = 2 and the points are (0,0), (1,0), (2,1), (3,1).
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (true) {
        set(x0, y0, rgb);
        // Tested after drawing, so both end points are set and a line of zero length is one pixel.
        if (x0 == x1 && y0 == y1) return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

QByteArray pngBytes(const PixelImage& image) {
    // Each scanline is filter type 0 (none) followed by its RGB triples.
    QByteArray raw;
    raw.reserve(static_cast<qsizetype>(image.height) * (1 + 3 * image.width));
    for (int y = 0; y < image.height; ++y) {
        raw.append('\0');
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t rgb = image.at(x, y);
            raw.append(static_cast<char>(rgb >> 16));
            raw.append(static_cast<char>(rgb >> 8));
            raw.append(static_cast<char>(rgb));
        }
    }
    // The worst-case size, so the buffer is large enough for any input. compress2 takes packedSize
    // as the capacity and returns the length used in it.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    QByteArray packed(static_cast<qsizetype>(packedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("The chart could not be compressed.");
    }
    // Cuts off the uninitialised tail, which would otherwise end up in the IDAT chunk.
    packed.truncate(static_cast<qsizetype>(packedSize));

    QByteArray header;
    appendBigEndian(header, static_cast<std::uint32_t>(image.width));
    appendBigEndian(header, static_cast<std::uint32_t>(image.height));
    header.append(char(8));  // bit depth
    header.append(char(2));  // colour type: truecolour
    header.append(char(0));  // deflate
    header.append(char(0));  // adaptive filtering
    header.append(char(0));  // no interlace

    // The fixed PNG signature. IHDR must come first after it and IEND last.
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    appendChunk(out, "IHDR", header);
    appendChunk(out, "IDAT", packed);
    appendChunk(out, "IEND", {});
    return out;
}

}  // namespace quillon::backend
