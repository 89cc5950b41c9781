// A rounded card (radius 14, 1-pixel outline-variant border at 55 %) filled with the
// surface-container-low colour, or tinted with the primary container at 28 % when highlighted,
// holding one child view inside its padding. With `onTap` the whole card is tappable (hover and
// press layers clipped to its corners) and runs the action on a click released inside it.
//
// Stateless view: the owner applies new fields, passing the same child widget again (see
// OverlayChildList). Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/base/tap_surface.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"

#include <QMargins>

#include <functional>

class QVBoxLayout;

namespace quillon {

class OverlayCard : public TapSurface {
    Q_OBJECT

public:
    static constexpr int kRadius = 14;
    static constexpr double kBorderOpacity = 0.55;
    static constexpr double kHighlightOpacity = 0.28;

    struct Fields {
        QWidget* child = nullptr;
        QMargins padding = QMargins(10, 10, 10, 10);
        bool highlighted = false;
        std::function<void()> onTap = {};
    };

    explicit OverlayCard(QWidget* parent = nullptr);
    explicit OverlayCard(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyPadding();

    Fields _fields;
    QVBoxLayout* _layout = nullptr;
    OverlayChildList _child;
    ListenerHandle _themeListener;
};

}  // namespace quillon
