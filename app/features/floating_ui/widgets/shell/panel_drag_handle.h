// PanelDragHandle: the panel frame's drag bar, a strip kHeight high across the frame's width.
// Its drag area (all the width the trailing view leaves) shows a grab mark and the grab cursor;
// a press there that moves kDragThresholdPx or more drags the whole window, as the orb does
// (DragGesture: one gesture per press of any buttons; a lost press ends the drag), and like the
// orb it keeps where the press took hold (grabPoint), so a drag can keep that point under the
// pointer from its first step. The bar has no tap. The trailing view (the size menu button for workspace panels) sits at the right end and
// takes its own presses.
//
// A child of FloatingAssistantPanel, which wires the actions. UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/shell/drag_gesture.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>

namespace quillon {

class PanelDragHandle : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 28;
    static constexpr double kDragThresholdPx = 6.0;
    static constexpr QSizeF kGrabMarkSize{36, 4};
    static constexpr int kTrailingPadding = 6;

    struct Actions {
        std::function<void()> onDragStart = {};
        std::function<void()> onDragUpdate = {};
        std::function<void()> onDragEnd = {};
    };

    explicit PanelDragHandle(Actions actions, QWidget* parent = nullptr);
    ~PanelDragHandle() override;

    // The view at the right end (the handle takes it over), or null for none.
    void setTrailing(QWidget* trailing);
    QWidget* trailing() const { return _trailing.data(); }
    // Where the bar drags, in its own coordinates.
    QRect dragArea() const;
    bool dragging() const { return _gesture.dragging(); }
    // Where the gesture's first press took hold, in the bar's own coordinates.
    QPointF grabPoint() const { return _grabPoint; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _place();

    Actions _actions;
    DragGesture _gesture;
    QPointer<QWidget> _trailing;
    QPointF _grabPoint;
};

}  // namespace quillon
