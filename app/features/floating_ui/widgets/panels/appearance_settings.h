// AppearanceSettings: the "Appearance" group of Settings: the theme chips "System", "Light" and
// "Dark" (the current one selected; a tap sets its theme, the selected one's too), the workspace
// size (PanelSizeSettings) and the text size: the caption, the note and the slider, whose every
// move sets the new scale and then lays the window out again.
//
// Reads the preferences and the shell controller from the provider container, which outlives
// it, and follows every change of the preferences; showing them writes nothing. Owned by its
// parent widget; UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/panels/settings_section.h"

#include <vector>

namespace quillon {

class Chip;
class OverlayFormGroup;
class OverlayHint;
class PanelSizeSettings;
class TextSizeSlider;

class AppearanceSettings : public SettingsSection {
    Q_OBJECT

public:
    static constexpr int kGap = 6;

    explicit AppearanceSettings(ProviderContainer& container, QWidget* parent = nullptr);
    ~AppearanceSettings() override;

    OverlayFormGroup* group() const { return _group; }
    // System, Light, Dark.
    const std::vector<Chip*>& themeChips() const { return _themeChips; }
    PanelSizeSettings* panelSize() const { return _panelSize; }
    TextSizeSlider* textSize() const { return _textSize; }

protected:
    void apply() override;

private:
    void _chooseScale(double scale);

    OverlayFormGroup* _group = nullptr;
    std::vector<Chip*> _themeChips;
    PanelSizeSettings* _panelSize = nullptr;
    TextSizeSlider* _textSize = nullptr;
};

}  // namespace quillon
