/*
 * Gives a settings part its empty column, its access to the two controllers and the signal that
 * makes it redraw.
 */
#include "app/features/floating_ui/widgets/panels/settings_section.h"

#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/providers.h"

#include <QVBoxLayout>

namespace quillon {

SettingsSection::SettingsSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      _preferences(container.get(uiPreferencesProvider).get()),
      _shell(container.get(floatingShellProvider)) {
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    // Nothing a part builds writes the preferences, so the first call comes once it is built.
    if (_preferences) {
        // The lambda reaches the derived apply() by virtual call, which works only once the
        // derived object is built. With `this` as context, the connection ends with the part.
        connect(_preferences.data(), &UiPreferencesController::stateChanged, this, [this] { apply(); });
    }
}

SettingsSection::~SettingsSection() = default;

UiPreferencesController* SettingsSection::preferenceController() const { return _preferences.data(); }

UiPreferences SettingsSection::preferences() const { return _preferences ? _preferences->state() : UiPreferences(); }

}  // namespace quillon
