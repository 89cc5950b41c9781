/*
 * Carries out the application's window calls on one Qt window and converts between the physical
 * pixels used in the calls and Qt's logical ones. _dispatch picks the action by method name.
 * Clickable rectangles pass through ClickThroughRegions, which hands a shape back to
 * _setWindowMask, where it becomes the window's mask. The event filter applies the last shape
 * again after a resize and places the tray icon after the first show. Tray commands and display
 * changes travel the other way, as calls to the application.
 */
#include "host/portable/portable_window_channel.h"

#include "engine/core/channels.h"
#include "engine/view/engine_view.h"
#include "host/logic/regions/click_through_regions.h"
#include "host/logic/window/move_clamp.h"
#include "host/logic/window/window_call_arguments.h"
#include "host/portable/portable_tray.h"
#include "host/portable/screen_geometry.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygon>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quillon::host {

namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// Any non-zero id: the window is the only one that gets a region here (the view has no child
// window of its own, as the Win32 host's engine view has).
constexpr WindowId kMainWindowId = 1;
// How far beyond the window a shape is kept before it becomes a mask: enough for any margin, and
// a published rectangle of absurd size cannot make the mask's scan conversion run for ever.
constexpr int kMaskSlackLogicalPx = 256;
// Qt removes the mask when it is given an empty region; a mask of one pixel outside the window
// makes the whole window let clicks through instead, as an empty Win32 region does.
const QRect kNoInputMask(-1, -1, 1, 1);

// Builds a reply map from name and value pairs; a name given twice keeps its last value.
EncodableValue entries(std::initializer_list<std::pair<const char*, EncodableValue>> items) {
    EncodableMap map;
    for (const auto& [key, value] : items) {
        map.insert_or_assign(EncodableValue(key), value);
    }
    return map;
}

// Physical box to logical, left fractional so that rounding waits for the mask. At ratio 1.5, (30,
// 60, 330, 210) becomes x 20, y 40, width 200, height 100. Subtracting as doubles keeps far-apart
// edges from overflowing 32 bits.
QRectF logicalBox(const HostRect& box, double ratio) {
    return QRectF(box.left / ratio, box.top / ratio, (static_cast<double>(box.right) - box.left) / ratio,
                  (static_cast<double>(box.bottom) - box.top) / ratio);
}

}  // namespace

// Order matters little to the caller but the window must outlive this call: its flags, attributes
// and event filter are set here, before the application can ask for it to be shown.
PortableWindowChannel::PortableWindowChannel(engine::EngineView& window, engine::BinaryMessenger& messenger)
    : _window(&window),
      _channel(std::make_unique<engine::MethodChannel>(messenger, kWindowsHostChannel)),
      _tray(std::make_unique<PortableTray>()) {
    _channel->setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        _dispatch(call, *result);
    });

    // Stands in for the system calls the region logic needs. The window is frameless, so its
    // client area starts at its own corner and no offset has to be worked out.
    RegionSystem system;
    system.firstChild = [] { return WindowId{0}; };
    system.windowDpi = [this] {
        const double ratio = _window ? _window->devicePixelRatioF() : 1.0;
        return static_cast<std::int32_t>(std::lround(ratio * kDefaultDpi));
    };
    system.clientOffsetInWindow = [] { return RegionOffset{}; };
    system.childOriginInClient = [](WindowId) { return RegionOffset{}; };
    system.setWindowRegion = [this](WindowId, const RegionShape* shape) { return _setWindowMask(shape); };
    _regions = std::make_unique<ClickThroughRegions>(kMainWindowId, std::move(system));

    // The window type is a field of several bits, so the old type is cleared first; adding
    // Qt::Tool alone would mix the two.
    Qt::WindowFlags flags = (window.windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool;
    flags |= Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    window.setWindowFlagsLive(flags);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.installEventFilter(this);

    QObject::connect(_tray.get(), &PortableTray::actionChosen, this,
                     [this](const QString& action) { notifyApp("onTrayAction", EncodableValue(action.toStdString())); });
    // Covers an application that does not show its window for a long time; if the icon was placed
    // after a show, this later call does nothing.
    QTimer::singleShot(kTrayIconAtTheLatest, this, [this] { _tray->placeIcon(); });

    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app != nullptr) {
        // A new screen must be watched as well, or later changes to its size or scale would go
        // unreported.
        QObject::connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            _watchScreen(screen);
            _displaysChanged();
        });
        QObject::connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen*) { _displaysChanged(); });
        QObject::connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { _displaysChanged(); });
        for (QScreen* screen : QGuiApplication::screens()) {
            _watchScreen(screen);
        }
    }
}

// Detached before the members are destroyed, so that a late window event cannot reach a
// half-destroyed object.
PortableWindowChannel::~PortableWindowChannel() {
    if (_window) {
        _window->removeEventFilter(this);
    }
}

void PortableWindowChannel::notifyApp(const std::string& method) { _channel->invokeMethod(method); }

void PortableWindowChannel::notifyApp(const std::string& method, const EncodableValue& argument) {
    _channel->invokeMethod(method, argument);
}

// Each branch replies exactly once, also when the window is gone, so a caller is not left waiting.
// An unknown name is answered as not implemented.
void PortableWindowChannel::_dispatch(const engine::MethodCall& call, engine::MethodResult& result) {
    const std::string& method = call.method;
    if (method == "setClickableRegions") {
        _setClickableRegions(call.arguments);
        result.success();
    } else if (method == "registerHotkey") {
        // No global shortcuts on this host: the application is told the shortcut is not there.
        result.success(false);
    } else if (method == "unregisterHotkey") {
        result.success();
    } else if (method == "showNoActivate") {
        _showNoActivate();
        result.success();
    } else if (method == "hide") {
        if (_window) _window->hide();
        result.success();
    } else if (method == "moveNoActivate") {
        // Passes the result on, because this call can also end in an error.
        _moveNoActivate(call.arguments, result);
    } else if (method == "setAcceptsActivation") {
        _setAcceptsActivation(readAcceptsActivation(call.arguments));
        result.success();
    } else if (method == "focusForTextInput") {
        // Focus must be allowed before activation is asked for; a window still flagged as not
        // accepting focus would not get the keyboard.
        _setAcceptsActivation(true);
        if (_window) {
            _window->raise();
            _window->activateWindow();
        }
        result.success();
    } else if (method == "restoreNoActivate") {
        _setAcceptsActivation(false);
        result.success();
    } else if (method == "getWorkAreas") {
        result.success(_workAreas());
    } else if (method == "getCursorPosition") {
        result.success(_cursorPosition());
    } else {
        result.notImplemented();
    }
}

// Showing also withdraws any focus permission left from text input, so the window comes up without
// taking the keyboard from the program in use.
void PortableWindowChannel::_showNoActivate() {
    _setAcceptsActivation(false);
    if (!_window) {
        return;
    }
    _window->setAttribute(Qt::WA_ShowWithoutActivating);
    _window->show();
    _window->raise();
}

void PortableWindowChannel::_setAcceptsActivation(bool accepts) {
    _acceptsActivation = accepts;
    if (_window) {
        _window->setWindowFlagLive(Qt::WindowDoesNotAcceptFocus, !accepts);
    }
}

// Clamps the request in physical pixels, finds the screen holding the clamped origin and converts
// with that screen's ratio. At ratio 1.5 a width of 630 becomes 420 logical pixels.
void PortableWindowChannel::_moveNoActivate(const EncodableValue& arguments, engine::MethodResult& result) {
    const std::optional<MoveRequest> request = readMoveRequest(arguments);
    if (!request) {
        result.error("bad_args", std::string("moveNoActivate expects a map"));
        return;
    }
    if (!_window) {
        result.success();
        return;
    }
    const std::vector<ScreenGeometry> screens = currentScreens();
    // Without a screen there is nothing to clamp against or to index below; the window stays where
    // it is and the call still succeeds.
    if (screens.empty()) {
        result.success();
        return;
    }
    // Clamped before the screen is looked up, so the ratio belongs to the place the window really
    // goes to.
    const MoveRequest placed = clampMoveRequest(*request, virtualScreen(screens));
    const QPoint physicalOrigin(placed.x, placed.y);
    const ScreenGeometry& screen = screens[static_cast<std::size_t>(screenAtPhysical(physicalOrigin, screens))];
    const QPointF origin = toLogical(physicalOrigin, screen);
    const double ratio = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1.0;
    // Sizes are at least 1: a width of 1 at ratio 3 would otherwise round to 0.
    const QRect target(QPoint(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(origin.y()))),
                       QSize(std::max(1, static_cast<int>(std::lround(placed.width / ratio))),
                             std::max(1, static_cast<int>(std::lround(placed.height / ratio)))));
    if (_window->geometry() != target) {
        _window->setGeometry(target);
        if (!_window->isVisible()) {
            _showNoActivate();
        }
    }
    result.success();
}

// Areas are reported in physical pixels, the unit moveNoActivate takes, with the scale beside
// them. Without screens the list is empty.
EncodableValue PortableWindowChannel::_workAreas() const {
    EncodableList areas;
    for (const ScreenGeometry& screen : currentScreens()) {
        const QRect area = toPhysical(screen.available, screen);
        areas.push_back(entries({{"left", area.x()},
                                 {"top", area.y()},
                                 {"width", area.width()},
                                 {"height", area.height()},
                                 {"scale", screen.devicePixelRatio},
                                 {"primary", screen.primary}}));
    }
    return areas;
}

EncodableValue PortableWindowChannel::_cursorPosition() const {
    const QPoint logical = QCursor::pos();
    const std::vector<ScreenGeometry> screens = currentScreens();
    QPoint physical = logical;
    // A position on none of the screens has no ratio to convert with and is returned in logical
    // pixels.
    if (const int index = screenAtLogical(QPointF(logical), screens); index >= 0) {
        physical = toPhysical(QPointF(logical), screens[static_cast<std::size_t>(index)]);
    }
    return entries({{"x", physical.x()}, {"y", physical.y()}});
}

void PortableWindowChannel::_setClickableRegions(const EncodableValue& arguments) {
    std::vector<HostRect> rects = readClickableRegions(arguments);
    QList<QRect> published;
    for (const HostRect& rect : rects) {
        // HostRect excludes its right and bottom edges, while a QRect made from two corners
        // includes them. So (10, 20, 110, 70) ends at (109, 69), which keeps the width at 100 and
        // the height at 50.
        published.append(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)));
    }
    // The list is moved away here, so the copy for the signal has to be made first; listeners hear
    // of it after the regions are set.
    _regions->setRegions(std::move(rects));
    Q_EMIT clickableRegionsChanged(published);
}

// Null means no region at all: the whole window is drawn and takes clicks. A shape without boxes
// is the opposite and lets all clicks through. Returns false only when the window is gone.
bool PortableWindowChannel::_setWindowMask(const RegionShape* shape) {
    if (!_window) {
        return false;
    }
    if (shape == nullptr) {
        _maskShape.reset();
        _window->clearMask();
        _appliedMask = QRegion();
        return true;
    }
    // On a resize the argument is the stored shape itself. Replacing it then would free the boxes
    // that the loop below still reads.
    if (shape != _maskShape.get()) _maskShape = std::make_unique<RegionShape>(*shape);
    const double ratio = _window->devicePixelRatioF() > 0 ? _window->devicePixelRatioF() : 1.0;
    QPainterPath path;
    // With the winding rule overlapping boxes stay filled; Qt's default odd-even rule would punch
    // a hole where two of them meet.
    path.setFillRule(Qt::WindingFill);
    for (const HostRect& box : shape->boxes) {
        const QRectF logical = logicalBox(box, ratio);
        if (shape->kind == RegionShape::Kind::ellipse) {
            path.addEllipse(logical);
        } else {
            // A Win32 round-rect region takes the corner ellipse's width and height.
            const double radius = shape->corner / 2.0 / ratio;
            // A corner of 24 at ratio 1.5 gives a radius of 24 / 2 / 1.5 = 8 logical pixels.
            path.addRoundedRect(logical, radius, radius);
        }
    }
    QPainterPath bounds;
    bounds.addRect(QRectF(_window->rect()).adjusted(-kMaskSlackLogicalPx, -kMaskSlackLogicalPx, kMaskSlackLogicalPx,
                                                     kMaskSlackLogicalPx));
    const QRegion mask(path.intersected(bounds).toFillPolygon().toPolygon(), Qt::WindingFill);
    // An empty _appliedMask stands for no mask, when the whole window was visible. That reading
    // holds because an empty result is stored as kNoInputMask, not as an empty region.
    const QRegion before = _appliedMask.isEmpty() ? QRegion(_window->rect()) : _appliedMask;
    _appliedMask = mask.isEmpty() ? QRegion(kNoInputMask) : mask;
    _window->setMask(_appliedMask);
    // Qt paints a masked window only inside its mask and does not repaint what a grown mask
    // uncovers: the display server's expose then shows the old, empty backing store there. A
    // panel that appeared before its region did would stay invisible while taking the clicks.
    const QRegion uncovered = _appliedMask.subtracted(before);
    if (!uncovered.isEmpty()) _window->update(uncovered);
    return true;
}

// Only observes: the base class's answer is returned, so the window still handles these events
// itself.
bool PortableWindowChannel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::ScreenChangeInternal) {
        _displaysChanged();
    } else if (watched == _window && event->type() == QEvent::Resize && _maskShape) {
        // Regions that came before the window grew to hold them were cut to its old size.
        _setWindowMask(_maskShape.get());
    } else if (watched == _window && event->type() == QEvent::Show) {
        Q_EMIT windowShown(_window->geometry());
        // Qt sends this event before it maps the window; the next turn of the event loop comes
        // after the map.
        if (!_tray->iconPlaced()) QTimer::singleShot(0, this, [this] { _tray->placeIcon(); });
    }
    return QObject::eventFilter(watched, event);
}

// These three signals cover what _workAreas reports: position and size, the part left free by
// panels, and scale.
void PortableWindowChannel::_watchScreen(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, this, [this] { _displaysChanged(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, this, [this] { _displaysChanged(); });
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { _displaysChanged(); });
}

// Carries no data; the current areas are had through getWorkAreas. One change of the display setup
// can raise several signals and so send this more than once.
void PortableWindowChannel::_displaysChanged() { notifyApp("onDisplaysChanged"); }

}  // namespace quillon::host
