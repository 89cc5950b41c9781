// PanelResizeGrip: the resize grip in the panel frame's bottom-right corner, the south-east
// arrow with kPadding round it, taking the pointer over that whole square with the diagonal
// resize cursor. Each move of a press is one resize step with that move's offset; the end of the
// press ends the resize, and so does a press cut short (hidden, grab lost, window deactivated),
// so the size shown is always the size stored. One gesture per press of any buttons.
//
// A child of FloatingAssistantPanel, which wires the actions. UI thread only.
#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillon {

class PanelResizeGrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIconSize = 14;
    static constexpr int kPadding = 4;
    static constexpr int kSize = kIconSize + 2 * kPadding;
    static constexpr double kIconOpacity = 0.70;

    PanelResizeGrip(std::function<void(QPointF)> onResize, std::function<void()> onResizeEnd, QWidget* parent = nullptr);
    ~PanelResizeGrip() override;

    bool resizing() const { return _last.has_value(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _end();

    std::function<void(QPointF)> _onResize;
    std::function<void()> _onResizeEnd;
    std::optional<QPointF> _last;
};

}  // namespace quillon
