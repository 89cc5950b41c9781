// FloatingAssistantPanel: the frame round every panel of the floating window: a rounded card of
// the size the shell's metrics give, a drag bar along its top that moves the whole window (as
// the orb does), the panel's content below it and, for workspace-like panels, a resize grip in
// the bottom-right corner. A press on the bar that moves kDragThresholdPx or more is a drag; the
// bar has no tap.
//
// The frame lives as long as the root; its content is replaced only when another panel opens,
// so a panel keeps its local state across shell states. Owned by FloatingAssistant, which wires
// the actions to the shell controller. UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/shell/drag_gesture.h"

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillon {

class FloatingAssistantPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDragBarHeight = 28;
    static constexpr double kDragThresholdPx = 6.0;
    static constexpr double kCornerRadius = 20.0;
    // The grab mark in the middle of the drag bar.
    static constexpr QSizeF kGrabMarkSize{36, 4};
    // The grip's square and how far in from the right and bottom edges it lies.
    static constexpr int kGripSize = 22;
    static constexpr int kGripInset = 2;

    struct Actions {
        std::function<void()> onDragStart = {};
        std::function<void()> onDragUpdate = {};
        std::function<void()> onDragEnd = {};
        // One resize step with that step's movement, logical pixels.
        std::function<void(QPointF)> onResize = {};
        std::function<void()> onResizeEnd = {};
    };

    explicit FloatingAssistantPanel(Actions actions, QWidget* parent = nullptr);
    ~FloatingAssistantPanel() override;

    void setShowSizeControls(bool show);
    bool showsSizeControls() const { return _showSizeControls; }

    // Puts `content` below the drag bar (the frame takes it over); the one before is deleted on
    // the next turn of the event loop.
    void setContent(QWidget* content);
    QWidget* content() const { return _content.data(); }
    QWidget* resizeGrip() const { return _grip; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _placeChildren();
    void _endDrag();

    Actions _actions;
    QPointer<QWidget> _content;
    QWidget* _grip = nullptr;
    bool _showSizeControls = false;
    DragGesture _gesture{kDragThresholdPx};
};

}  // namespace quillon
