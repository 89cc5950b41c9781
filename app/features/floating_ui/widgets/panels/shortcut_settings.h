// ShortcutSettings: the "Shortcut" group of Settings: the global shortcut as the user sees it
// ("Press a shortcut…" while the shell records a new one) with a "Change" button that starts the
// recording, and under it, when the host refused the last shortcut, why.
//
// The recording itself is the assistant window's (HotkeyCaptureScope): the first whole chord
// pressed becomes the shortcut, and leaving Settings ends it. Reads the shell controller and the
// preferences from the provider container, which outlives it, and follows both. Owned by its
// parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/panels/settings_section.h"

class QPushButton;

namespace quillon {

class ElidedLabel;
class OverlayFormGroup;
class OverlayHint;

inline constexpr char kShortcutRecordingText[] = "Press a shortcut\u2026";

class ShortcutSettings : public SettingsSection {
    Q_OBJECT

public:
    static constexpr int kGap = 6;

    explicit ShortcutSettings(ProviderContainer& container, QWidget* parent = nullptr);
    ~ShortcutSettings() override;

    OverlayFormGroup* group() const { return _group; }
    ElidedLabel* shortcutText() const { return _text; }
    QPushButton* changeButton() const { return _change; }
    OverlayHint* errorHint() const { return _error; }

protected:
    void apply() override;

private:
    OverlayFormGroup* _group = nullptr;
    ElidedLabel* _text = nullptr;
    QPushButton* _change = nullptr;
    OverlayHint* _error = nullptr;
    ListenerHandle _shellListener;
};

}  // namespace quillon
