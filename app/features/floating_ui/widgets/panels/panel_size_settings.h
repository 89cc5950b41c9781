// PanelSizeSettings: the workspace size in Settings: the caption "Workspace size", the note of
// the current preset (or, while a custom size from the resize grip is set, the note that a
// preset resets it) and the four preset chips, the current one selected unless a custom size is
// set. A chip sets its preset (which clears the custom size) and lays the window out again.
//
// Reads the preferences and the shell controller from the provider container, which outlives
// it, and follows every change of the preferences. Owned by its parent widget; UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/panels/settings_section.h"
#include "app/features/preferences/ui_preferences.h"

#include <QString>

#include <vector>

namespace quillon {

class Chip;
class FloatingShellController;
class OverlayHint;
class OverlaySectionLabel;
class UiPreferencesController;

// The note Settings shows for a preset.
QString panelSizeNote(PanelSizePreset preset);
inline constexpr char kCustomPanelSizeNote[] = "Custom size. Choose a preset to reset.";

// Sets `preset` (clearing a custom size), then lays the window out for it; neither is awaited.
void choosePanelSize(UiPreferencesController& preferences, FloatingShellController& shell, PanelSizePreset preset);

class PanelSizeSettings : public SettingsSection {
    Q_OBJECT

public:
    static constexpr int kGap = 6;

    explicit PanelSizeSettings(ProviderContainer& container, QWidget* parent = nullptr);
    ~PanelSizeSettings() override;

    OverlaySectionLabel* caption() const { return _caption; }
    OverlayHint* note() const { return _note; }
    // In preset order.
    const std::vector<Chip*>& chips() const { return _chips; }

protected:
    void apply() override;

private:
    OverlaySectionLabel* _caption = nullptr;
    OverlayHint* _note = nullptr;
    std::vector<Chip*> _chips;
};

}  // namespace quillon
