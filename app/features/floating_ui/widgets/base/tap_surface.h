// TapSurface: a widget that reads a left press released inside it as a tap and runs its action,
// and knows whether it is pressed or under the mouse, for the hover and press layers its subclass
// paints. With no action it takes no taps, shows the arrow cursor and drops a press under way.
//
// The action may change or delete the widget: it runs from a copy, and nothing of the widget is
// touched after it. Owned by its parent widget; UI thread only.
#pragma once

#include <QWidget>

#include <functional>

namespace quillon {

class TapSurface : public QWidget {
public:
    explicit TapSurface(QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return static_cast<bool>(_onTap); }

protected:
    bool pressed() const { return _pressed; }
    bool hovered() const { return _hovered; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> _onTap;
    bool _pressed = false;
    bool _hovered = false;
};

}  // namespace quillon
