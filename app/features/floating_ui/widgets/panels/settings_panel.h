// SettingsPanel: the panel of the settings mode (from the tray's Settings, the category menu, and
// Back from the catalog lab and the usage meter). Under the header a scrolling column holds the
// connection card (DiagnosticsPanel), the tiles to the catalog lab and the usage meter (each only
// while the backend's last status switches it on; no status known is off), the appearance
// choices (AppearanceSettings) and the global shortcut with its recorder (ShortcutSettings).
//
// Holds no state of its own: every part follows the preferences, the shell state or the
// connectivity state and acts through their controllers. The assistant window builds it without
// an identity key, so it keeps its children (and the echo text) while Settings stays shown and is
// made afresh each time Settings opens. Reads its services from the provider container, which
// outlives it. Owned by its parent widget (the panel frame); UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/connectivity/connectivity_state.h"

#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;

namespace quillon {

class AppearanceSettings;
class ConnectivityController;
class DiagnosticsPanel;
class FloatingShellController;
class OverlayCard;
class OverlayHeader;
class OverlayNavTile;
class ProviderContainer;
class ShortcutSettings;

class SettingsPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPaddingX = 12;
    static constexpr int kGap = 10;

    struct Arguments {
        // Back: the assistant passes the way to the category menu.
        std::function<void()> onBack = {};
        // The focus request of the echo field.
        std::function<void()> onFieldTap = {};
    };

    SettingsPanel(ProviderContainer& container, Arguments arguments, QWidget* parent = nullptr);
    ~SettingsPanel() override;

    OverlayHeader* header() const { return _header; }
    QScrollArea* scrollArea() const { return _scroll; }
    OverlayCard* diagnosticsCard() const { return _diagnosticsCard; }
    DiagnosticsPanel* diagnostics() const { return _diagnostics; }
    OverlayNavTile* catalogLabTile() const { return _catalogLab; }
    OverlayNavTile* usageMeterTile() const { return _usageMeter; }
    AppearanceSettings* appearance() const { return _appearance; }
    ShortcutSettings* shortcut() const { return _shortcut; }

private:
    void _applyConnectivity(const ConnectivityState& state);

    Arguments _arguments;
    std::shared_ptr<ConnectivityController> _connectivity;
    std::shared_ptr<FloatingShellController> _shell;
    OverlayHeader* _header = nullptr;
    QScrollArea* _scroll = nullptr;
    OverlayCard* _diagnosticsCard = nullptr;
    DiagnosticsPanel* _diagnostics = nullptr;
    OverlayNavTile* _catalogLab = nullptr;
    OverlayNavTile* _usageMeter = nullptr;
    AppearanceSettings* _appearance = nullptr;
    ShortcutSettings* _shortcut = nullptr;
    ListenerHandle _connectivityListener;
};

}  // namespace quillon
