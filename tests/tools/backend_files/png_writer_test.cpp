// The stand-in's PNG writer, read back by Qt's own PNG decoder: size, exact colours, and drawing
// that clips at the edges instead of writing outside the buffer.
#include "tools/backend/files/png_writer.h"

#include <QImage>

#include <gtest/gtest.h>

namespace quillon::backend::test {
namespace {

QImage decoded(const PixelImage& image) {
    QImage out;
    EXPECT_TRUE(out.loadFromData(pngBytes(image), "PNG"));
    return out;
}

TEST(PngWriter, DecodesToTheSamePixels) {
    PixelImage image(7, 5, 0x102030);
    image.set(0, 0, 0xff0000);
    image.set(6, 4, 0x00ff00);
    image.fill(2, 1, 3, 2, 0x0000ff);
    const QImage back = decoded(image);
    ASSERT_EQ(back.size(), QSize(7, 5));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) EXPECT_EQ(back.pixel(x, y) & 0xffffff, image.at(x, y)) << x << "," << y;
    }
}

TEST(PngWriter, DrawingClipsToTheImage) {
    PixelImage image(10, 10);
    image.fill(-5, -5, 2, 2, 0x000000);
    image.fill(8, 8, 50, 50, 0x000000);
    image.line(-20, 5, 30, 5, 0xff0000);
    image.line(9, 0, 0, 9, 0x00ff00);
    const QImage back = decoded(image);
    EXPECT_EQ(back.pixel(0, 0) & 0xffffff, 0x000000u);
    EXPECT_EQ(back.pixel(9, 9) & 0xffffff, 0x000000u);
    EXPECT_EQ(back.pixel(3, 3) & 0xffffff, 0xffffffu);
    for (int x = 0; x < 10; ++x) {
        if (x != 4) {  // (4, 5) is on the diagonal drawn later
            EXPECT_EQ(back.pixel(x, 5) & 0xffffff, 0xff0000u) << x;
        }
        EXPECT_EQ(back.pixel(9 - x, x) & 0xffffff, 0x00ff00u) << x;
    }
}

TEST(PngWriter, LargeImageStaysSmallWhenPlain) {
    const QByteArray bytes = pngBytes(PixelImage(1000, 1000));
    EXPECT_LT(bytes.size(), 20000);
    QImage back;
    ASSERT_TRUE(back.loadFromData(bytes, "PNG"));
    EXPECT_EQ(back.size(), QSize(1000, 1000));
}

}  // namespace
}  // namespace quillon::backend::test
