// BrindlexApp: the application's root view and frame. It gives the window's views their theme
// (light or dark, generated from the one seed colour, following the preferences' theme mode),
// their text size (the preferences' UI scale, applied again whenever it changes, without a
// restart) and the English (United States) locale, and holds FloatingAssistant on a transparent
// page so that everything outside the orb and the panel shows the desktop.
//
// A change between light and dark fades over kThemeAnimation from what shows now to the new
// theme. On a shown window it is a blend of two pictures (ThemeCrossFade): the old picture is
// copied from the window a band a turn of the event loop, the new theme reaches the views beneath
// a cover that shows it, the new picture is painted a band a turn, the animation blends them and
// the window is given back a band a frame; the views repaint no more than once for the change.
// Where the window's pixels cannot be read, every
// frame makes the in-between theme the process-wide current theme (which custom-painted views
// read) and the window's palette, and the standard controls take its colours from the theme's
// look-alike controls (the window's own style sheet holds only geometry and changes with the UI
// scale alone), so standard controls and painted views move together. Either way the end shows
// the new theme exactly. A new UI scale applies at once, also during a change (during a blend,
// the colours with it). With the animation switch off (under tests) the new theme applies at once.
//
// It also ends the process: when appExitRequestedProvider changes to true it runs its exit
// action once with code 0. The value it finds at creation ends nothing, and neither does a value
// set again without a change.
//
// Created by the application's entry on the engine's view, inside the provider container, which
// outlives it; its services come from the container. UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QVariantAnimation;

namespace quillon {

class FloatingAssistant;
class ThemeCrossFade;
class ProviderContainer;
class UiPreferencesController;
struct UiPreferences;

inline constexpr char kAppTitle[] = "Quillon AI";

class BrindlexApp : public QWidget {
    Q_OBJECT

public:
    using ExitAction = std::function<void(int exitCode)>;

    static constexpr std::chrono::milliseconds kThemeAnimation{200};

    // Leaves the event loop with the code (the host then returns it from main and tears down in
    // order); with no event loop running, as in a host that pumps its own messages, the process
    // ends at once.
    static void exitProcess(int exitCode);

    explicit BrindlexApp(ProviderContainer& container, ExitAction exit = exitProcess, QWidget* parent = nullptr);
    ~BrindlexApp() override;

    FloatingAssistant* assistant() const;
    // Whether the dark theme is applied now (or being moved to).
    bool isDark() const { return _dark; }
    // The running change between light and dark (stopped when none runs); tests step its time.
    QVariantAnimation* themeTransition() const { return _themeTransition; }
    // The cover that blends a change on a shown window (hidden when none runs; none before the
    // first change between light and dark).
    ThemeCrossFade* themeCrossFade() const { return _crossFade; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _applyPreferences(const UiPreferences& preferences);
    void _stepTheme(double progress);
    void _showTheme(const Theme& theme);
    // The change as a blend of two pictures of the window (see ThemeCrossFade): one step a turn
    // of the event loop while the old picture is copied and the new one painted, the blend on
    // the animation, then the window given back a band a frame.
    void _captureCrossFade(int ticket);
    void _prepareCrossFade(int ticket);
    void _revealCrossFade(int ticket);

    ProviderContainer& _container;
    ExitAction _exit;
    QPointer<UiPreferencesController> _preferences;
    QPointer<FloatingAssistant> _assistant;
    ListenerHandle _exitListener;
    bool _exitRequested = false;
    bool _dark = false;
    bool _themeShown = false;
    Theme _targetTheme;
    Theme _shownTheme;
    Theme _transitionFrom;
    QVariantAnimation* _themeTransition = nullptr;
    ThemeCrossFade* _crossFade = nullptr;
    // A new change or a cancel drops the steps the last one scheduled.
    int _crossFadeTicket = 0;
};

}  // namespace quillon
