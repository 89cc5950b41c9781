// A label shaped once draws the pixels QPainter::drawText draws for the same text at the same
// origin, whatever the fraction of a pixel the origin falls on.
#include "app/features/floating_ui/widgets/base/shaped_label.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <string>

namespace quillon {
namespace {

struct LabelCase {
    const char* text;
    int pixelSize;
    QFont::Weight weight;
};

// Draws `text` at `origin` over a flat colour, by drawText or from `shaped`.
QImage drawn(const QString& text, const QFont& font, const QPointF& origin, int ratio, const QColor& ink,
             ShapedLabel* shaped) {
    QImage image(120 * ratio, 40 * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(30, 40, 50));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.setPen(ink);
    if (shaped) {
        shaped->set(text, font, &image);
        shaped->draw(painter, origin);
    } else {
        painter.drawText(origin, text);
    }
    return image;
}

TEST(ShapedLabelTest, DrawsExactlyWhatDrawTextDrawsAtTheSameOrigin) {
    const LabelCase cases[] = {
        {"chip 17", 14, QFont::Medium},
        {"Research notes", 13, QFont::Normal},
        {"Wafer ffi AV To", 18, QFont::Bold},
        {"R&D \u2026", 11, QFont::Medium},
        {"a", 9, QFont::Normal},
    };
    // Whole, half and odd fractions of a pixel in both directions, the chips' baselines among them.
    const QPointF origins[] = {{10, 20}, {10, 19.5}, {10.25, 20.3333}, {12, 21.0078125}, {3.7, 24.984375}, {0, 17.51}};
    const QColor inks[] = {QColor(230, 225, 229), QColor(20, 90, 100, 97)};
    for (const LabelCase& c : cases) {
        QFont font;
        font.setPixelSize(c.pixelSize);
        font.setWeight(c.weight);
        const QString text = QString::fromUtf8(c.text);
        ShapedLabel shaped;
        for (const int ratio : {1, 2}) {
            for (const QPointF& origin : origins) {
                for (const QColor& ink : inks) {
                    EXPECT_EQ(drawn(text, font, origin, ratio, ink, nullptr), drawn(text, font, origin, ratio, ink, &shaped))
                        << c.text << " at " << c.pixelSize << " px, ratio " << ratio << ", origin (" << origin.x() << ", "
                        << origin.y() << ")";
                }
            }
        }
    }
}

// A new text or font is shaped again rather than drawing the glyphs of the last one.
TEST(ShapedLabelTest, TakesANewTextOrFont) {
    QFont font;
    font.setPixelSize(14);
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    ShapedLabel shaped;
    const QPointF origin(8, 22.5);
    const QColor ink(Qt::white);
    drawn(QStringLiteral("first"), font, origin, 1, ink, &shaped);
    EXPECT_EQ(drawn(QStringLiteral("second"), font, origin, 1, ink, &shaped),
              drawn(QStringLiteral("second"), font, origin, 1, ink, nullptr));
    EXPECT_EQ(shaped.text(), QStringLiteral("second"));
    EXPECT_EQ(drawn(QStringLiteral("second"), bold, origin, 1, ink, &shaped),
              drawn(QStringLiteral("second"), bold, origin, 1, ink, nullptr));
}

}  // namespace
}  // namespace quillon
