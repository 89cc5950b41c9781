// BrindlexApp: the application's root view and frame. It gives the window's views their theme
// (light or dark, generated from the one seed colour, following the preferences' theme mode),
// their text size (the preferences' UI scale, applied again whenever it changes, without a
// restart) and the English (United States) locale, and holds FloatingAssistant on a transparent
// page so that everything outside the orb and the panel shows the desktop.
//
// A change between light and dark fades every colour over kThemeAnimation, each colour role from
// what shows now to the new theme's: on every frame the in-between theme becomes the process-wide
// current theme (which custom-painted views read) and the window's palette, and the standard
// controls take its colours from the theme's look-alike controls (the window's own style sheet
// holds only geometry and changes with the UI scale alone), so standard controls and painted
// views move together; the end shows the new theme exactly. A new
// UI scale applies at once, also during a change. With the animation switch off (under tests) the
// new theme applies at once.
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

protected:
    void changeEvent(QEvent* event) override;

private:
    void _applyPreferences(const UiPreferences& preferences);
    void _stepTheme(double progress);
    void _showTheme(const Theme& theme);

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
};

}  // namespace quillon
