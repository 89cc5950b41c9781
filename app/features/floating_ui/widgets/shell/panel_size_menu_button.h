// PanelSizeMenuButton: the workspace-size menu in the drag bar of workspace panels (and in
// Settings): a small icon button, the aspect-ratio symbol, or the expand-to-full one while a
// custom size is set, tooltip "Workspace size". Its PanelMenu lists the four presets in order;
// the current one has "  ✓" appended unless a custom size is set. A choice sets the preset (which
// clears the custom size) and lays the window out again.
//
// Reads the preferences and the shell controller from the provider container, which outlives it;
// follows every change of the preferences. A child of the view that shows it. UI thread only.
#pragma once

#include "app/core/kit/observable.h"

#include <QPointer>
#include <QToolButton>

#include <memory>

namespace quillon {

class FloatingShellController;
class PanelMenu;
class ProviderContainer;
class UiPreferencesController;

class PanelSizeMenuButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr int kSize = 24;
    static constexpr int kIconSize = 18;

    explicit PanelSizeMenuButton(ProviderContainer& container, QWidget* parent = nullptr);
    ~PanelSizeMenuButton() override;

    PanelMenu* menu() const { return _menu; }
    // Whether the icon shows a custom size (expand-to-full) rather than a preset.
    bool showsCustomSize() const { return _custom; }

    QSize sizeHint() const override { return QSize(kSize, kSize); }

private:
    void _apply();

    QPointer<UiPreferencesController> _preferences;
    std::shared_ptr<FloatingShellController> _shell;
    PanelMenu* _menu = nullptr;
    bool _custom = false;
    ListenerHandle _themeListener;
};

}  // namespace quillon
