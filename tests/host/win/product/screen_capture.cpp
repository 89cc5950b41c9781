/*
 * Copies a rectangle of the desktop into memory through GDI and encodes such a copy as a PNG
 * without an image library. captureScreen leaves plain colour values, which distinctColours counts
 * and writePng packs as three bytes a pixel. The encoder builds the whole file in memory: rows go
 * through storedZlib, putChunk frames and checksums each part, and the result is written in one
 * call.
 */
#include "screen_capture.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

namespace quillon::host::testing {

namespace {

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    // Inverted on entry and again on return, so passing an earlier result as crc continues that
    // checksum over further data.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putChunk(std::vector<std::uint8_t>& out, const char* kind, const std::vector<std::uint8_t>& data) {
    // The length counts the data alone, while the checksum below also covers the four letters of
    // the kind.
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(kind, kind + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBigEndian(out, crc32(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) blocks: no compressor needed, and screenshots are small.
std::vector<std::uint8_t> storedZlib(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out{0x78, 0x01};
    // The largest size a stored block's 16-bit length can hold: 70000 bytes become blocks of 65535
    // and 4465.
    constexpr std::size_t kBlock = 65535;
    std::size_t offset = 0;
    // Testing at the end gives empty input its one final block of size 0, which the stream still
    // needs.
    do {
        const std::size_t size = std::min(kBlock, raw.size() - offset);
        const bool last = offset + size == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(size));
        out.push_back(static_cast<std::uint8_t>(size >> 8));
        // The length is repeated with its bits inverted, low byte first, as the stored block
        // format requires.
        out.push_back(static_cast<std::uint8_t>(~size));
        out.push_back(static_cast<std::uint8_t>(~size >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                   raw.begin() + static_cast<std::ptrdiff_t>(offset + size));
        offset += size;
    } while (offset < raw.size());
    // Adler-32 of the uncompressed bytes closes the stream. Reducing at every byte keeps both sums
    // below 65521, so neither overflows and b fits the upper half.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(out, (b << 16) | a);
    return out;
}

}  // namespace

std::size_t ScreenImage::distinctColours() const {
    return std::set<std::uint32_t>(pixels.begin(), pixels.end()).size();
}

ScreenImage captureScreen(const RECT& area) {
    ScreenImage image;
    image.width = area.right - area.left;
    image.height = area.bottom - area.top;
    // An empty or inverted rectangle returns without pixels, so its colour count is 0.
    if (image.width <= 0 || image.height <= 0) return image;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.width;
    // A negative height asks for rows from top to bottom; a positive one would store the picture
    // upside down.
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, image.width, image.height, screen, area.left, area.top, SRCCOPY);
    // GDI may batch drawing calls, so they are flushed before the bitmap's memory is read
    // directly.
    GdiFlush();
    const auto* source = static_cast<const std::uint32_t*>(bits);
    image.pixels.assign(source, source + static_cast<std::size_t>(image.width) * image.height);
    // The top byte carries no colour; left in, it could make equal colours count as different.
    for (std::uint32_t& pixel : image.pixels) pixel &= 0x00FFFFFFu;
    // The bitmap has to be out of the device context before it can be deleted.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

bool writePng(const ScreenImage& image, const std::wstring& path) {
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(image.height) * (image.width * 3 + 1));
    for (int y = 0; y < image.height; ++y) {
        // Each row starts with its filter type; 0 means the bytes follow unfiltered.
        raw.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t pixel = image.at(x, y);
            raw.push_back(static_cast<std::uint8_t>(pixel >> 16));
            raw.push_back(static_cast<std::uint8_t>(pixel >> 8));
            raw.push_back(static_cast<std::uint8_t>(pixel));
        }
    }
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(image.width));
    putBigEndian(header, static_cast<std::uint32_t>(image.height));
    // Eight bits a channel, colour type 2 (RGB), then the standard compression and filter methods
    // and no interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", storedZlib(raw));
    putChunk(png, "IEND", {});
    std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(path.c_str(), L"wb"), &std::fclose);
    return file && std::fwrite(png.data(), 1, png.size(), file.get()) == png.size();
}

}  // namespace quillon::host::testing
