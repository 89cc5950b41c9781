/*
 * Shows the stored appearance preferences and sends the user's choices back to the preferences
 * controller. The constructor builds the widgets once, and apply() then writes the current
 * preferences into them. A tap on a chip or a move of the slider starts a detached write and
 * leaves the widgets alone; they show the new value when apply() runs again.
 */
#include "app/features/floating_ui/widgets/panels/appearance_settings.h"

#include "app/core/kit/async.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/panels/panel_size_settings.h"
#include "app/features/floating_ui/widgets/panels/text_size_slider.h"
#include "app/features/preferences/ui_preferences_controller.h"

#include <QVBoxLayout>

#include <array>
#include <utility>

namespace quillon {

namespace {

struct ThemeChoice {
    ThemeMode mode;
    const char* label;
};

// The order here is the order on screen, and it also ties the chips to their modes: the
// constructor adds one chip for each entry, and apply() takes the mode of chip i from entry i.
constexpr std::array<ThemeChoice, 3> kThemeChoices = {{
    {ThemeMode::system, "System"},
    {ThemeMode::light, "Light"},
    {ThemeMode::dark, "Dark"},
}};

// The write's own result is not needed here: a failed write keeps the new value in memory.
QCoro::Task<> written(QCoro::Task<bool> write) { co_await std::move(write); }

}  // namespace

AppearanceSettings::AppearanceSettings(ProviderContainer& container, QWidget* parent)
    : SettingsSection(container, parent) {
    auto* themes = new QWidget(this);
    auto* themeRow = new FlowLayout(themes);
    themeRow->setContentsMargins(0, 0, 0, 0);
    for (const ThemeChoice& choice : kThemeChoices) {
        auto* chip = new Chip(Chip::Kind::choice, themes);
        chip->setObjectName(QStringLiteral("theme-") + QString::fromStdString(themeModeName(choice.mode)));
        themeRow->addWidget(chip);
        _themeChips.push_back(chip);
    }

    _panelSize = new PanelSizeSettings(container, this);

    auto* text = new QWidget(this);
    auto* textColumn = new QVBoxLayout(text);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(kGap);
    textColumn->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Text size")}, text));
    textColumn->addWidget(new OverlayHint({.text = QStringLiteral("Scales type and chrome. Workspace size is separate.")}, text));
    _textSize = new TextSizeSlider(text);
    textColumn->addWidget(_textSize);

    _group = new OverlayFormGroup({.title = QStringLiteral("Appearance"), .children = {themes, _panelSize, text}}, this);
    _group->setObjectName(QStringLiteral("settings-appearance"));
    column()->addWidget(_group);
    // Needs the chips and the slider to exist already. A virtual call inside a constructor runs
    // this class's own version.
    apply();
}

AppearanceSettings::~AppearanceSettings() = default;

void AppearanceSettings::apply() {
    const UiPreferences prefs = preferences();
    for (std::size_t i = 0; i < _themeChips.size(); ++i) {
        const ThemeMode mode = kThemeChoices[i].mode;
        _themeChips[i]->apply({.label = QString::fromUtf8(kThemeChoices[i].label),
                               .selected = prefs.themeMode == mode,
                               .onPressed = [this, mode] {
                                   // The controller is looked up at each tap, not kept, and a tap
                                   // does nothing when there is none. The mode is captured by
                                   // value because the loop variable is gone by then.
                                   if (UiPreferencesController* controller = preferenceController()) {
                                       runDetached(written(controller->setThemeMode(mode)));
                                   }
                               }});
    }
    _textSize->apply({.scale = prefs.uiScale, .onChanged = [this](double scale) { _chooseScale(scale); }});
}

void AppearanceSettings::_chooseScale(double scale) {
    UiPreferencesController* controller = preferenceController();
    if (!controller) return;
    // The scale is handed over before the layout is asked for, so that the layout can work from
    // the new value. Both tasks are detached: the layout does not wait for the write to finish.
    runDetached(written(controller->setUiScale(scale)));
    runDetached(shell().applyLayout());
}

}  // namespace quillon
