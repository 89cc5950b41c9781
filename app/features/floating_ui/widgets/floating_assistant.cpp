/*
 * Draws the orb and keeps the window's clickable regions in step with it. A preference or theme
 * change only sets a flag and asks for a repaint; that paint queues the after-frame work for a
 * later turn of the event loop, where the shared pixel ratio is brought up to date and the regions
 * are published. Tray actions skip this path and go straight to the windows host.
 */
#include "app/features/floating_ui/widgets/floating_assistant.h"

#include "app/core/kit/async.h"
#include "app/core/window/windows_host.h"
#include "app/features/floating_ui/widgets/theme.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/providers.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <vector>

namespace quillon {

FloatingAssistant::FloatingAssistant(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _panelHost(new QWidget(this)) {
    // paintEvent fills only the ellipse, so the pixels around it must stay transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    _panelHost->hide();

    _preferences = container.get(uiPreferencesProvider).get();
    // Read once here, because the signal below brings only later changes.
    _uiScale = _preferences->state().uiScale;
    QObject::connect(_preferences.data(), &UiPreferencesController::stateChanged, this,
                     [this](const UiPreferences& preferences) {
                         _uiScale = preferences.uiScale;
                         _rebuild();
                     });
    _themeListener = Theme::listen([this](const Theme&) { _rebuild(); });

    // Until the shell controller places and shows the window and owns the tray, the view shows it
    // where the host put it (on the next turn, once the view is in its window) and answers the
    // tray itself.
    QTimer::singleShot(0, this, [this] { runDetached(_container.read(windowsHostProvider).showNoActivate()); });
    _traySubscription =
        _container.read(windowsHostProvider).trayActions().subscribe([this](const QString& action) { _onTray(action); });
    // Marks the first frame as pending, so its paint publishes the regions without waiting for a
    // change.
    _rebuild();
}

FloatingAssistant::~FloatingAssistant() = default;

QRectF FloatingAssistant::orbRect() const {
    // At scale 1.5 the orb starts 27 pixels from the left and top and is 84 wide.
    const double padding = kWindowPaddingPx * _uiScale;
    const double diameter = kOrbDiameterPx * _uiScale;
    return QRectF(padding, padding, diameter, diameter);
}

void FloatingAssistant::_rebuild() {
    // Several calls before the next paint share this flag and end in one after-frame pass.
    _afterFramePending = true;
    update();
}

void FloatingAssistant::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::current().colors().primary);
    painter.drawEllipse(orbRect());

    // Cleared before the work is queued, so a repaint that no _rebuild asked for publishes
    // nothing.
    if (_afterFramePending) {
        _afterFramePending = false;
        const double ratio = devicePixelRatioF();
        // The ratio is captured while painting, so the regions match the frame just drawn. With
        // this view as the context object, Qt drops the call if the view is destroyed first.
        QTimer::singleShot(0, this, [this, ratio] { _afterFrame(ratio); });
    }
}

void FloatingAssistant::_afterFrame(double buildRatio) {
    auto& sharedRatio = _container.read(devicePixelRatioProvider);
    // A difference that is not a number compares false and changes nothing.
    if (std::abs(sharedRatio.value() - buildRatio) > kPixelRatioTolerance) {
        sharedRatio.set(buildRatio);
        // The shell controller lays the window out again here once it exists.
    }
    _publishHitRegions(buildRatio);
}

void FloatingAssistant::_publishHitRegions(double ratio) {
    std::vector<ClickableRegion> regions;
    // Takes a box in this view's logical pixels to window coordinates times the ratio: at ratio
    // 1.5, with the view at the window's top left, the orb's 18, 18, 56, 56 becomes 27, 27, 84,
    // 84.
    const auto add = [&](const QRectF& box) {
        if (box.isEmpty()) {
            return;
        }
        const QPointF topLeft = mapTo(window(), box.topLeft());
        regions.push_back(ClickableRegion{QRectF(topLeft.x() * ratio, topLeft.y() * ratio, box.width() * ratio,
                                                 box.height() * ratio)});
    };
    add(orbRect());
    if (_panelHost->isVisible()) {
        // geometry() is relative to the parent, which is this view, so it needs the same mapping
        // as orbRect().
        add(QRectF(_panelHost->geometry()));
    }
    runDetached(_container.read(windowsHostProvider).setClickableRegions(std::move(regions)));
}

void FloatingAssistant::_onTray(const QString& action) {
    WindowsHost& host = _container.read(windowsHostProvider);
    // An action other than these three is ignored.
    if (action == QStringLiteral("show")) {
        runDetached(host.showNoActivate());
    } else if (action == QStringLiteral("hide")) {
        runDetached(host.hide());
    } else if (action == QStringLiteral("exit")) {
        runDetached(host.hide());
        // Only raises the request; nothing here ends the application.
        _container.read(appExitRequestedProvider).set(true);
    }
}

}  // namespace quillon
