/*
 * Shows the workspace size presets as a row of choice chips with a note about the current one. The
 * constructor makes one chip per preset, and apply() fills in labels, selection and handlers from
 * the preferences. A press goes through choosePanelSize(), which stores the preset and has the
 * shell lay itself out again.
 */
#include "app/features/floating_ui/widgets/panels/panel_size_settings.h"

#include "app/core/kit/async.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/preferences/ui_preferences_controller.h"

#include <QVBoxLayout>

namespace quillon {

namespace {

// The write's own result is not needed here: a failed write keeps the new value in memory.
QCoro::Task<> written(QCoro::Task<bool> write) { co_await std::move(write); }

}  // namespace

QString panelSizeNote(PanelSizePreset preset) {
    switch (preset) {
    case PanelSizePreset::compact:
        return QStringLiteral("Small overlay beside your document");
    case PanelSizePreset::comfortable:
        return QStringLiteral("More room for drafts");
    case PanelSizePreset::wide:
        return QStringLiteral("Wider reading and editing");
    case PanelSizePreset::large:
        return QStringLiteral("Large workspace for long documents");
    }
    return {};
}

// Both calls run detached, so this returns without waiting for the write or the layout to finish.
// Swapping them would let the layout pass start with the old preset.
void choosePanelSize(UiPreferencesController& preferences, FloatingShellController& shell, PanelSizePreset preset) {
    // The new preset is published before the first write, so the layout pass sees it.
    runDetached(written(preferences.setPanelSize(preset)));
    runDetached(shell.applyLayout());
}

PanelSizeSettings::PanelSizeSettings(ProviderContainer& container, QWidget* parent)
    : SettingsSection(container, parent) {
    QVBoxLayout* column = this->column();
    column->setSpacing(kGap);
    _caption = new OverlaySectionLabel({.text = QStringLiteral("Workspace size")}, this);
    column->addWidget(_caption);
    _note = new OverlayHint(this);
    _note->setObjectName(QStringLiteral("panel-size-note"));
    column->addWidget(_note);

    auto* row = new QWidget(this);
    auto* chips = new FlowLayout(row);
    chips->setContentsMargins(0, 0, 0, 0);
    // Chips are stored in the order of PanelSizePreset::all(), and apply() finds a chip's preset
    // by the same index. Adding or reordering chips outside this loop would pair them with the
    // wrong presets.
    for (const PanelSizePreset::Value value : PanelSizePreset::all()) {
        const PanelSizePreset preset(value);
        auto* chip = new Chip(Chip::Kind::choice, row);
        chip->setObjectName(QStringLiteral("panel-size-") + QString::fromStdString(preset.id()));
        chips->addWidget(chip);
        _chips.push_back(chip);
    }
    column->addWidget(row);
    // Until this call the chips have no label or handler and the note has no text.
    apply();
}

PanelSizeSettings::~PanelSizeSettings() = default;

// A custom size overrides the preset in what is shown. With wide stored and no custom size, the
// wide chip is selected and its note appears; once a custom size is set, the custom note replaces
// it and no chip is selected, though wide is still stored.
void PanelSizeSettings::apply() {
    const UiPreferences prefs = preferences();
    const bool custom = prefs.customPanelSize().has_value();
    _note->apply({.text = custom ? QString::fromUtf8(kCustomPanelSizeNote) : panelSizeNote(prefs.panelSize)});
    for (std::size_t i = 0; i < _chips.size(); ++i) {
        const PanelSizePreset preset(PanelSizePreset::all()[i]);
        _chips[i]->apply({.label = preset.label(),
                          .selected = !custom && prefs.panelSize == preset,
                          .onPressed = [this, preset] {
                              // The controller is looked up at the press, not when the handler is
                              // made, and a press does nothing if there is none. The preset is
                              // captured by value because it is local to the loop.
                              if (UiPreferencesController* controller = preferenceController()) {
                                  choosePanelSize(*controller, shell(), preset);
                              }
                          }});
    }
}

}  // namespace quillon
