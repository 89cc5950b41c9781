// FloatingAssistantPanel: the frame round every panel of the floating window: a rounded card
// (kCornerRadius) of the size the shell's metrics give, with its border and a soft shadow, a drag
// bar along its top that moves the whole window (as the orb does), the panel's content below it
// and, for workspace-like panels, the size menu in the bar and a resize grip in the bottom-right
// corner. The content is clipped to the rounded shape, bottom corners too. The frame's box is
// what takes the pointer and what the root publishes; the shadow paints outside it, on a layer
// below the frame. Menus of the content (PanelMenu) are kept inside the frame.
//
// The root makes the frame when it first needs it (the first panel, or the first notice) and
// keeps it for the rest of its life; its content is replaced only when another panel opens, so
// a panel keeps its local state across shell states. Owned by FloatingAssistant, which wires
// the actions to the shell controller. UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/shell/panel_drag_handle.h"
#include "app/features/floating_ui/widgets/shell/panel_resize_grip.h"

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>

namespace quillon {

class OutsetPaintLayer;

class FloatingAssistantPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDragBarHeight = PanelDragHandle::kHeight;
    static constexpr double kDragThresholdPx = PanelDragHandle::kDragThresholdPx;
    static constexpr double kCornerRadius = 20.0;
    static constexpr QSizeF kGrabMarkSize = PanelDragHandle::kGrabMarkSize;
    // The grip's square and how far in from the right and bottom edges it lies.
    static constexpr int kGripSize = PanelResizeGrip::kSize;
    static constexpr int kGripInset = 2;
    // The card's shadow: opacity, offset down and blur; and how far beyond the box it reaches.
    static constexpr double kShadowOpacity = 0.18;
    static constexpr double kShadowOffsetY = 12;
    static constexpr double kShadowBlur = 28;
    static constexpr int kShadowMargin = 64;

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

    // Shows the size menu button (when one is set) and the resize grip.
    void setShowSizeControls(bool show);
    bool showsSizeControls() const { return _showSizeControls; }
    // The drag bar's trailing view with size controls (the frame takes it over).
    void setSizeMenuButton(QWidget* button);

    // Puts `content` below the drag bar (the frame takes it over); the one before is deleted on
    // the next turn of the event loop.
    void setContent(QWidget* content);
    QWidget* content() const { return _content.data(); }
    PanelResizeGrip* resizeGrip() const { return _grip; }
    PanelDragHandle* dragHandle() const { return _handle; }
    // The layer the shadow is drawn on.
    QWidget* shadowLayer() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _placeChildren();

    Actions _actions;
    PanelDragHandle* _handle = nullptr;
    QPointer<QWidget> _content;
    QPointer<QWidget> _sizeMenuButton;
    PanelResizeGrip* _grip = nullptr;
    QWidget* _border = nullptr;
    QPointer<OutsetPaintLayer> _shadow;
    bool _showSizeControls = false;
};

}  // namespace quillon
