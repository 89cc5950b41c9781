// SettingsSection: the base of the parts of Settings that show the preferences and act through
// the preference and shell controllers (appearance, workspace size, shortcut). It holds both,
// read from the provider container, and calls the part's apply() after every change of the
// preferences; each part applies once more at the end of its own construction.
//
// The container outlives the part. Owned by its parent widget; UI thread only.
#pragma once

#include "app/features/preferences/ui_preferences.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace quillon {

class FloatingShellController;
class ProviderContainer;
class UiPreferencesController;

class SettingsSection : public QWidget {
    Q_OBJECT

public:
    ~SettingsSection() override;

protected:
    SettingsSection(ProviderContainer& container, QWidget* parent);

    // Brings the children up to the current preferences (and whatever else the part shows).
    virtual void apply() = 0;

    // The current preferences; the defaults once the controller is gone.
    UiPreferences preferences() const;
    UiPreferencesController* preferenceController() const;
    FloatingShellController& shell() const { return *_shell; }
    // The part's column, without margins or spacing.
    QVBoxLayout* column() const { return _column; }

private:
    QPointer<UiPreferencesController> _preferences;
    std::shared_ptr<FloatingShellController> _shell;
    QVBoxLayout* _column = nullptr;
};

}  // namespace quillon
