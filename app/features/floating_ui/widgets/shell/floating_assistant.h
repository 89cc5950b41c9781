// FloatingAssistant: the root view of the floating window. It draws the orb and, while the shell
// is not collapsed and a window layout exists, the panel frame beside it, at the places the
// shell's last layout gave (logical pixels of the window; sizes from the metrics at the UI scale),
// and chooses the panel's content from the shell state. After each of its rebuilds it reports a
// changed device pixel ratio to the shell (and has the window laid out again), and publishes the
// orb's and the panel's rectangles, in physical pixels, as the only parts of the transparent
// window that take mouse input.
//
// It owns no logic of its own: every action of the orb, the frame and the panels ends in the
// shell controller, which owns placement, showing and the tray. The orb is made with the view and
// the frame when the first panel opens or the first notice arrives (the window starts with the
// orb alone, and nothing of a hidden frame shows before then); each is made once and updated on
// every change. The panel's content is made again only when another panel opens (see
// floating_assistant_panel_choice.h), and otherwise gets the newest arguments.
//
// It keeps the workbench's Ask text for its whole life (AskTextHolder), records a new shortcut
// while the shell waits for one (HotkeyCaptureScope), and gives every panel the same focus
// request for its text fields (requestFieldFocus). The window's notices (NoticeArea) show at the
// bottom of the panel frame, inside the region that takes clicks; the area is made with the frame,
// so a notice that arrives while the orb shows alone is there when the panel opens.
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

class AskTextHolder;
class FloatingAssistantPanel;
class HotkeyCaptureScope;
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
    // The frame, null until the first panel opens or the first notice arrives.
    FloatingAssistantPanel* panel() const { return _panel; }
    // Where the orb and the panel belong for the current state, in this view's logical pixels;
    // no panel rectangle while no panel shows.
    QRectF orbRect() const { return _orbRect; }
    std::optional<QRectF> panelRect() const { return _panelRect; }
    AskTextHolder* askText() const { return _askText; }
    HotkeyCaptureScope* hotkeyCaptureScope() const { return _hotkeyScope; }

Q_SIGNALS:
    // Just before the frame is made: the first standard controls of the window are on their way.
    void panelMade();

public:
    // The focus request of the panels' text fields: lets the window take the keyboard (not
    // awaited; a host failure is dropped), then gives the focus to the field last pressed.
    void requestFieldFocus();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Every change of what the view shows goes through here, so the after-frame work follows.
    void _rebuild();
    void _afterFrame(double buildRatio);
    void _publishHitRegions(double ratio);
    // Makes the frame, hidden, with its notice area, the first time it is needed.
    void _makePanel();

    ProviderContainer& _container;
    std::shared_ptr<FloatingShellController> _shell;
    std::shared_ptr<MeetingRecorder> _recorder;
    QPointer<UiPreferencesController> _preferences;
    OrbView* _orb = nullptr;
    FloatingAssistantPanel* _panel = nullptr;
    // The identity of the panel's content (row and key), empty while none is shown.
    QString _panelKey;
    AskTextHolder* _askText = nullptr;
    HotkeyCaptureScope* _hotkeyScope = nullptr;
    // The widget of this window that took the last mouse press: the field a focus request is for.
    QPointer<QWidget> _lastPressed;
    QRectF _orbRect;
    std::optional<QRectF> _panelRect;
    // What the regions last published were made from.
    QRectF _publishedOrbRect;
    std::optional<QRectF> _publishedPanelRect;
    ListenerHandle _shellListener;
    ListenerHandle _recorderListener;
    ListenerHandle _themeListener;
    // Waits for the first notice while no frame exists; the frame's notice area takes over.
    ListenerHandle _noticeListener;
    bool _afterFramePending = false;
    // Whether the panel has been given its size menu (with the first panel that opened).
    bool _sizeMenuMade = false;
};

}  // namespace quillon
