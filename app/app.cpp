#include "app/app.h"

#include "app/features/floating_ui/widgets/base/animation_switch.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/theme/theme_cross_fade.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/providers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quillon {

namespace {

// The desktop's own preference, read from the platform palette (this Qt has no colour-scheme
// query): a dark window colour means a dark desktop.
bool desktopIsDark() {
    constexpr int kDarkLightnessBelow = 128;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < kDarkLightnessBelow;
}

bool wantsDark(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return false;
    case ThemeMode::dark:
        return true;
    case ThemeMode::system:
        break;
    }
    return desktopIsDark();
}

}  // namespace

void BrindlexApp::exitProcess(int exitCode) {
    if (QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(exitCode);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

BrindlexApp::BrindlexApp(ProviderContainer& container, ExitAction exit, QWidget* parent)
    : QWidget(parent), _container(container), _exit(std::move(exit)) {
    setWindowTitle(QString::fromLatin1(kAppTitle));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // The page is transparent: only the orb and the panel paint anything.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);

    Observable<bool>& exitRequested = container.read(appExitRequestedProvider);
    _exitRequested = exitRequested.value();
    _exitListener = exitRequested.listen([this](bool requested) {
        const bool turnedTrue = requested && !_exitRequested;
        _exitRequested = requested;
        if (turnedTrue && _exit) {
            _exit(0);
        }
    });

    _themeTransition = new QVariantAnimation(this);
    _themeTransition->setStartValue(0.0);
    _themeTransition->setEndValue(1.0);
    _themeTransition->setDuration(static_cast<int>(kThemeAnimation.count()));
    QObject::connect(_themeTransition, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& value) { _stepTheme(value.toDouble()); });
    QObject::connect(_themeTransition, &QVariantAnimation::finished, this, [this] {
        _showTheme(_targetTheme);
        if (_crossFade && _crossFade->covering()) _revealCrossFade(_crossFadeTicket);
    });

    _preferences = container.get(uiPreferencesProvider).get();
    QObject::connect(_preferences.data(), &UiPreferencesController::stateChanged, this,
                     [this](const UiPreferences& preferences) { _applyPreferences(preferences); });
    _applyPreferences(_preferences->state());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _assistant = new FloatingAssistant(container, this);
    layout->addWidget(_assistant);
    // The window starts with the orb alone, which no sheet styles: the controls' geometry sheet
    // comes with the frame (parsing it and polishing the window under it were a good part of the
    // start before the first map).
    QObject::connect(_assistant, &FloatingAssistant::panelMade, this, [this] { _shownTheme.applyGeometrySheetTo(this); });
    if (_assistant->panel()) _shownTheme.applyGeometrySheetTo(this);
}

BrindlexApp::~BrindlexApp() {
    // The views go while the services they hold on to are still there.
    delete _assistant;
}

FloatingAssistant* BrindlexApp::assistant() const { return _assistant.data(); }

void BrindlexApp::_applyPreferences(const UiPreferences& preferences) {
    const bool dark = wantsDark(preferences.themeMode);
    const bool brightnessChanged = _themeShown && dark != _dark;
    _dark = dark;
    // The theme module is the one place the theme comes from: colours generated from the seed for
    // the brightness, and every text style at the UI scale, so a new scale resizes all text.
    const Theme previousTarget = _targetTheme;
    _targetTheme = Theme::forBrightness(_dark ? Brightness::dark : Brightness::light, preferences.uiScale);
    const bool changing = _themeTransition->state() != QAbstractAnimation::Stopped;
    if (brightnessChanged && AnimationSwitch::repeatingEnabled()) {
        _themeTransition->stop();
        const int ticket = ++_crossFadeTicket;
        // Made with the first change, not before the window first shows.
        if (!_crossFade) _crossFade = new ThemeCrossFade(this);
        // From what shows now (the blend included), so a change in the middle of a change does
        // not jump; beneath the cover the new theme costs a restyle and no repaint.
        if (_crossFade && _crossFade->begin()) {
            // Should the cover go (a resize), the animation's steps show the new theme alone.
            _transitionFrom = _targetTheme;
            _captureCrossFade(ticket);
            return;
        }
        // A window whose pixels cannot be read steps every colour through its views.
        _transitionFrom = _shownTheme;
        _themeTransition->start();
        _stepTheme(0.0);
        return;
    }
    if (_crossFade && _crossFade->active()) {
        // Another preference changes nothing of the blend.
        if (_targetTheme == previousTarget) return;
        // A new scale during a blend: the pictures hold the old text size, so the window shows
        // the new theme whole at once.
        ++_crossFadeTicket;
        _themeTransition->stop();
        _crossFade->cancel();
        _showTheme(_targetTheme);
        return;
    }
    if (!brightnessChanged && changing) {
        // A new scale during a change: the text now, the colours still on their way.
        _stepTheme(_themeTransition->currentValue().toDouble());
        return;
    }
    _themeTransition->stop();
    _showTheme(_targetTheme);
}

void BrindlexApp::_stepTheme(double progress) {
    // Only a change under way moves the colours (not the animation's own set-up).
    if (_themeTransition->state() == QAbstractAnimation::Stopped) return;
    if (_crossFade && _crossFade->covering()) {
        _crossFade->setBlend(progress);
        return;
    }
    _showTheme(Theme::lerp(_transitionFrom, _targetTheme, progress));
}

void BrindlexApp::_captureCrossFade(int ticket) {
    // A band a turn; once covered, the new theme goes beneath the cover (at once when a change
    // during a change is covered already).
    const auto step = [this, ticket] {
        if (ticket != _crossFadeTicket) return;
        if (!_crossFade->captureStep()) {
            if (_crossFade->active()) {
                _captureCrossFade(ticket);
            } else {
                // The window went from under the capture, or changed size: the new theme shows
                // at once.
                _showTheme(_targetTheme);
            }
            return;
        }
        // The cover's first paint and the restyle in turns of their own.
        QTimer::singleShot(0, this, [this, ticket] {
            if (ticket != _crossFadeTicket) return;
            _showTheme(_targetTheme);
            if (_crossFade->covering()) _prepareCrossFade(ticket);
        });
    };
    if (_crossFade->covering()) {
        step();
    } else {
        QTimer::singleShot(0, this, step);
    }
}

void BrindlexApp::_prepareCrossFade(int ticket) {
    // A band a turn, so input and other paints go on between them.
    QTimer::singleShot(0, this, [this, ticket] {
        if (ticket != _crossFadeTicket || !_crossFade->covering()) return;
        if (!_crossFade->prepareStep()) {
            _prepareCrossFade(ticket);
            return;
        }
        _themeTransition->start();
        _stepTheme(0.0);
    });
}

void BrindlexApp::_revealCrossFade(int ticket) {
    // Each band given back is repainted by the views: one a frame.
    constexpr int kFrameMs = 16;
    QTimer::singleShot(kFrameMs, this, [this, ticket] {
        if (ticket != _crossFadeTicket || !_crossFade->covering()) return;
        if (!_crossFade->revealStep()) _revealCrossFade(ticket);
    });
}

void BrindlexApp::_showTheme(const Theme& theme) {
    // The animation gives one value per frame; a value that changes nothing (the last frame and
    // the end, or a repeated time) costs nothing.
    if (_themeShown && theme == _shownTheme) return;
    _themeShown = true;
    _shownTheme = theme;
    // Custom-painted views read the current theme as they repaint; the palette and the font reach
    // the standard controls through the window, their colours through the theme's look-alikes, so
    // a step restyles no control of the window.
    Theme::setCurrent(theme);
    theme.applyTo(this, _assistant && _assistant->panel() ? Theme::GeometrySheet::applied : Theme::GeometrySheet::deferred);
}

void BrindlexApp::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The desktop switched between light and dark: follow it when the preferences say "system".
    if (event->type() == QEvent::ApplicationPaletteChange && _preferences &&
        _preferences->state().themeMode == ThemeMode::system) {
        _applyPreferences(_preferences->state());
    }
}

}  // namespace quillon
