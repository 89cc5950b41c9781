// The window both start-up peers show: frameless, translucent, always on top, with a painted
// disc the size of the orb in its top left corner and nothing else drawn.
#pragma once

#include <QColor>
#include <QPainter>
#include <QWidget>

namespace quillon::bench {

class RoundWindow : public QWidget {
public:
    static constexpr int kOrbSide = 56;

    explicit RoundWindow(QSize size = QSize(kOrbSide, kOrbSide)) {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        setAttribute(Qt::WA_TranslucentBackground);
        resize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x67, 0x50, 0xa4));
        painter.drawEllipse(QRect(0, 0, kOrbSide, kOrbSide));
    }
};

}  // namespace quillon::bench
