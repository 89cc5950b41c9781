/*
 * Offers the panel size presets in a menu and keeps the icon and the entries in step with the
 * preferences and the theme. _apply() reads the current state and rebuilds both; it runs at
 * construction, on each stateChanged and on each theme change. Choosing an entry starts storing
 * the preset and then a new layout, and the tick moves when the preferences report the change.
 */
#include "app/features/floating_ui/widgets/shell/panel_size_menu_button.h"

#include "app/core/kit/async.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/providers.h"

namespace quillon {

PanelSizeMenuButton::PanelSizeMenuButton(ProviderContainer& container, QWidget* parent)
    : QToolButton(parent),
      _preferences(container.get(uiPreferencesProvider).get()),
      _shell(container.get(floatingShellProvider)) {
    setObjectName(QStringLiteral("panel-size-menu-button"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kIconSize, kIconSize));
    setFixedSize(kSize, kSize);
    setStyleSheet(QStringLiteral("QToolButton { padding: 0px; border: none; border-radius: 6px; }"));
    DelayedTooltip::attach(this, tr("Workspace size"));
    _menu = PanelMenu::attachTo(this);
    if (_preferences) {
        connect(_preferences.data(), &UiPreferencesController::stateChanged, this, [this] { _apply(); });
    }
    _themeListener = Theme::listen([this](const Theme&) { _apply(); });
    // Needs _menu, so it comes after attachTo().
    _apply();
}

PanelSizeMenuButton::~PanelSizeMenuButton() = default;

void PanelSizeMenuButton::_apply() {
    // Without a preferences controller the menu shows the defaults, and a choice does nothing.
    const UiPreferences prefs = _preferences ? _preferences->state() : UiPreferences();
    _custom = prefs.customPanelSize().has_value();
    setIcon(Icons::icon(_custom ? Icon::openInFull : Icon::aspectRatio, Theme::current().colors().onSurfaceVariant,
                        kIconSize));
    _menu->clearEntries();
    for (const PanelSizePreset::Value value : PanelSizePreset::all()) {
        const PanelSizePreset preset(value);
        // A custom size takes the tick from the stored preset too, as neither describes the size
        // then shown.
        const bool current = !_custom && prefs.panelSize == preset;
        QAction* entry = _menu->addEntry(current ? preset.label() + QStringLiteral("  \u2713") : preset.label());
        entry->setObjectName(QString::fromStdString(preset.id()));
        connect(entry, &QAction::triggered, this, [this, preset] {
            if (!_preferences) return;
            // The controller and the preset go in as parameters, which the coroutine copies into
            // its own frame. Captures would live in this temporary lambda and be gone when the
            // coroutine resumes.
            runDetached([](QPointer<UiPreferencesController> prefs, PanelSizePreset chosen) -> QCoro::Task<> {
                co_await prefs->setPanelSize(chosen);
            }(_preferences, preset));
            runDetached(_shell->applyLayout());
        });
    }
}

}  // namespace quillon
