// FloatingAssistant: the root view of the floating window. It draws the orb at its place and
// holds the panel host beside it, and after each of its rebuilds it reports a changed device
// pixel ratio and publishes the screen rectangles of what it shows as the only parts of the
// transparent window that take mouse input.
//
// For now it is the orb alone, at the window padding (no overlay layout exists yet), with an
// empty panel host that stays hidden; it shows the window once at start and answers the tray's
// Show, Hide and Exit. The shell controller takes all of that over (placement, the panel, showing,
// the tray) when it joins. Created by BrindlexApp,
// which outlives it; reads its services from the provider container. UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/core/window/event_subscription.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

namespace quillon {

class ProviderContainer;
class UiPreferencesController;

class FloatingAssistant : public QWidget {
    Q_OBJECT

public:
    // Logical pixels at UI scale 1; both grow with the scale.
    static constexpr double kOrbDiameterPx = 56.0;
    static constexpr double kWindowPaddingPx = 18.0;
    // A ratio that moved by no more than this is the same ratio (rounding in the platform).
    static constexpr double kPixelRatioTolerance = 0.01;

    explicit FloatingAssistant(ProviderContainer& container, QWidget* parent = nullptr);
    ~FloatingAssistant() override;

    // Where the orb is drawn, in this view's logical pixels.
    QRectF orbRect() const;
    QWidget* panelHost() const { return _panelHost; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Every change of what the view shows goes through here, so the after-frame work follows.
    void _rebuild();
    void _afterFrame(double buildRatio);
    void _publishHitRegions(double ratio);
    void _onTray(const QString& action);

    ProviderContainer& _container;
    QPointer<UiPreferencesController> _preferences;
    QWidget* _panelHost = nullptr;
    ListenerHandle _themeListener;
    EventSubscription _traySubscription;
    double _uiScale = 1.0;
    bool _afterFramePending = false;
};

}  // namespace quillon
