// OutsetPaintLayer: what a view draws beyond its own box (the orb's halo and glow, the panel
// frame's shadow) while the view's box stays what takes the pointer. The layer is a sibling of
// its owner, just below it, covering the owner's box grown by `margin` on every side; it follows
// the owner's place, size, visibility and stacking, and never takes input.
//
// Created by the owner with the owner's parent and owned by that parent; it stops following when
// the owner goes. UI thread only.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace quillon {

class OutsetPaintLayer : public QWidget {
    Q_OBJECT

public:
    // Paints with the owner's box in the layer's coordinates.
    using Paint = std::function<void(QPainter& painter, QRect ownerBox)>;

    OutsetPaintLayer(QWidget* owner, int margin, Paint paint);
    ~OutsetPaintLayer() override;

    void setMargin(int margin);
    int margin() const { return _margin; }
    // The owner's box in the layer's coordinates.
    QRect ownerBox() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _follow();

    QPointer<QWidget> _owner;
    int _margin;
    Paint _paint;
};

}  // namespace quillon
