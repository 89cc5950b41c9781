// For tests that compare a widget's own paint with another way of painting it.
//
// renderedAt draws a widget over a flat colour at a device pixel ratio; PaintsReached counts the
// paint events that reach a widget itself (installed on the widget, it runs after the
// application's filters, so it sees only the paints they left to the widget's own paintEvent).
#pragma once

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QWidget>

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

}  // namespace quillon::test
