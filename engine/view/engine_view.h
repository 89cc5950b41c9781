// EngineView: the surface the application's views live in: a frameless, translucent top-level
// window whose direct child widgets always fill it, so whatever the application builds on it covers
// the whole window and everything it leaves unpainted shows the desktop.
//
// Owned by the host, which decides how the window behaves on the screen (tool window, stays on
// top, no focus) and destroys it before the messenger the application talks through. The
// application sees it only as the QWidget* of its entry. UI thread only.
#pragma once

#include <QWidget>

#include <functional>

namespace quillon::engine {

class EngineView : public QWidget {
    Q_OBJECT

public:
    explicit EngineView(QWidget* parent = nullptr);
    ~EngineView() override;

    // Changes the window flags. On a window that exists already they go straight to the native
    // window, because QWidget::setWindowFlags would hide it (and a hidden tool window
    // reappearing would be shown with activation by some window managers).
    void setWindowFlagsLive(Qt::WindowFlags flags);
    void setWindowFlagLive(Qt::WindowType flag, bool on);

    void setAlwaysOnTop(bool onTop) { setWindowFlagLive(Qt::WindowStaysOnTopHint, onTop); }
    bool isAlwaysOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

    // Runs once, in the turn after the next frame of the window has been painted.
    void setNextFrameCallback(std::function<void()> callback);

Q_SIGNALS:
    // The user or the system closed the window.
    void closed();
    // A frame of the window has been painted.
    void framePainted();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void _fitChildren();

    std::function<void()> _nextFrame;
};

}  // namespace quillon::engine
