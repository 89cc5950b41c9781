// For tests that compare a widget's own paint with another way of painting it.
//
// renderedAt draws a widget over a flat colour at a device pixel ratio; PaintsReached counts the
// paint events that reach a widget itself (installed on the widget, it runs after the
// application's filters, so it sees only the paints they left to the widget's own paintEvent);
// frameDifference says where two frames differ, for a readable failure.
#pragma once

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace quillon::test {

inline QImage renderedAt(QWidget& widget, int ratio, const QColor& background) {
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    widget.render(&image);
    return image;
}

class PaintsReached : public QObject {
public:
    int paints = 0;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// "same", or how many pixels differ by more than `tolerance` in a channel (alpha included) and
// the first of them.
inline std::string frameDifference(const QImage& a, const QImage& b, int tolerance = 0) {
    if (a.size() != b.size()) return "sizes differ";
    int count = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const bool same = std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance &&
                              std::abs(qBlue(p) - qBlue(q)) <= tolerance && std::abs(qAlpha(p) - qAlpha(q)) <= tolerance;
            if (!same && count++ == 0) first = QPoint(x, y);
        }
    }
    if (count == 0) return "same";
    return std::to_string(count) + " pixels differ, the first at (" + std::to_string(first.x()) + ", " +
           std::to_string(first.y()) + "): " + QColor::fromRgba(a.pixel(first)).name(QColor::HexArgb).toStdString() +
           " against " + QColor::fromRgba(b.pixel(first)).name(QColor::HexArgb).toStdString();
}

}  // namespace quillon::test
