// PortableWindowChannel: the host's side of "quillon/windows_host" on Qt. It turns the engine's
// view into a frameless, translucent, always-on-top tool window that does not take the focus,
// and answers the application's calls with Qt window operations; it also owns the tray and calls
// the application when a tray command is chosen or the screens change.
//
// The contract is the one the Win32 host serves: placement, work areas and the cursor in
// physical pixels (converted with the device pixel ratio of the screen concerned), hit regions
// as the window's mask (the same ellipse and rounded shapes, in logical pixels), "bad_args" only
// for a moveNoActivate without a map. What Qt cannot do here is answered as a host without the
// feature would: registerHotkey answers false (no global shortcuts on this host).
//
// Owned by PortableHost, created after the view and destroyed before it; the window is the
// view, which it never reads the application's widgets from. UI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>

#include <chrono>
#include <memory>
#include <string>

class QScreen;

// Only declared here: moc cannot parse the standard headers that the channel layer includes.
namespace quillon::engine {
class BinaryMessenger;
class EncodableValue;
class EngineView;
class MethodChannel;
class MethodResult;
struct MethodCall;
}  // namespace quillon::engine

namespace quillon::host {

class ClickThroughRegions;
class PortableTray;
struct RegionShape;

inline constexpr char kWindowsHostChannel[] = "quillon/windows_host";

class PortableWindowChannel : public QObject {
    Q_OBJECT

public:
    // The tray icon comes once the window has been shown (see PortableTray), or after this long
    // without a show: the icon is the way back to a window that never appeared.
    static constexpr std::chrono::milliseconds kTrayIconAtTheLatest{2000};

    PortableWindowChannel(engine::EngineView& window, engine::BinaryMessenger& messenger);
    ~PortableWindowChannel() override;

    // Calls a method of the application (with a null argument unless one is given); its answer
    // is ignored.
    void notifyApp(const std::string& method);
    void notifyApp(const std::string& method, const engine::EncodableValue& argument);

    bool acceptsActivation() const { return _acceptsActivation; }
    // The mask as it was last set on the window (logical pixels); empty when there is none.
    QRegion appliedMask() const { return _appliedMask; }
    PortableTray& tray() { return *_tray; }

Q_SIGNALS:
    // The window was shown, with its geometry at that moment (logical pixels).
    void windowShown(const QRect& geometry);
    // The rectangles the application published (physical pixels, client coordinates).
    void clickableRegionsChanged(const QList<QRect>& regions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _dispatch(const engine::MethodCall& call, engine::MethodResult& result);
    void _showNoActivate();
    void _setAcceptsActivation(bool accepts);
    void _moveNoActivate(const engine::EncodableValue& arguments, engine::MethodResult& result);
    engine::EncodableValue _workAreas() const;
    engine::EncodableValue _cursorPosition() const;
    void _setClickableRegions(const engine::EncodableValue& arguments);
    bool _setWindowMask(const RegionShape* shape);
    void _watchScreen(QScreen* screen);
    void _displaysChanged();

    QPointer<engine::EngineView> _window;
    std::unique_ptr<engine::MethodChannel> _channel;
    std::unique_ptr<ClickThroughRegions> _regions;
    std::unique_ptr<PortableTray> _tray;
    bool _acceptsActivation = false;
    QRegion _appliedMask;
    // The shape the mask was last made from: the mask is cut to the window's size, so a resized
    // window makes it again.
    std::unique_ptr<RegionShape> _maskShape;
};

}  // namespace quillon::host
