// FloatingAssistant: the root view of the floating window. It draws the orb and, while the shell
// is not collapsed and a window layout exists, the panel frame beside it, at the places the
// shell's last layout gave (logical pixels of the window; sizes from the metrics at the UI scale),
// and chooses the panel's content from the shell state. After each of its rebuilds it reports a
// changed device pixel ratio to the shell (and has the window laid out again), and publishes the
// orb's and the panel's rectangles, in physical pixels, as the only parts of the transparent
// window that take mouse input.
//
// It owns no logic of its own: every action of the orb, the frame and the panels ends in the
// shell controller, which owns placement, showing and the tray. The orb and the frame are made
// once and updated on every change; the panel's content is made again only when another panel
// opens (see floating_assistant_panel_choice.h).
//
// Created by BrindlexApp, which outlives it; reads its services from the provider container (its
// construction is the first read of floatingShellProvider, which creates the shell controller).
// UI thread only.
#pragma once

#include "app/core/kit/observable.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace quillon {

class FloatingAssistantPanel;
class FloatingShellController;
class MeetingRecorder;
class OrbView;
class ProviderContainer;
class UiPreferencesController;

class FloatingAssistant : public QWidget {
    Q_OBJECT

public:
    // A ratio that moved by no more than this is the same ratio (rounding in the platform).
    static constexpr double kPixelRatioTolerance = 0.01;

    explicit FloatingAssistant(ProviderContainer& container, QWidget* parent = nullptr);
    ~FloatingAssistant() override;

    OrbView* orb() const { return _orb; }
    FloatingAssistantPanel* panel() const { return _panel; }
    // Where the orb and the panel belong for the current state, in this view's logical pixels;
    // no panel rectangle while no panel shows.
    QRectF orbRect() const { return _orbRect; }
    std::optional<QRectF> panelRect() const { return _panelRect; }

protected:
    bool event(QEvent* event) override;

private:
    // Every change of what the view shows goes through here, so the after-frame work follows.
    void _rebuild();
    void _afterFrame(double buildRatio);
    void _publishHitRegions(double ratio);

    ProviderContainer& _container;
    std::shared_ptr<FloatingShellController> _shell;
    std::shared_ptr<MeetingRecorder> _recorder;
    QPointer<UiPreferencesController> _preferences;
    OrbView* _orb = nullptr;
    FloatingAssistantPanel* _panel = nullptr;
    QString _panelKey;
    QRectF _orbRect;
    std::optional<QRectF> _panelRect;
    ListenerHandle _shellListener;
    ListenerHandle _recorderListener;
    ListenerHandle _themeListener;
    bool _afterFramePending = false;
};

}  // namespace quillon
