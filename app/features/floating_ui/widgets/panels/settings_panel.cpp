/*
 * Lays out the settings page as a fixed header above one scrolling column of cards, tiles and
 * sections. The sections are built from the provider container and look after themselves; the
 * panel passes on the owner's callbacks and decides which of the two tiles is visible. That
 * decision is made once at the end of construction and again on each connectivity change, always
 * from the state handed in.
 */
#include "app/features/floating_ui/widgets/panels/settings_panel.h"

#include "app/features/connectivity/connectivity_controller.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/panels/appearance_settings.h"
#include "app/features/floating_ui/widgets/panels/diagnostics_panel.h"
#include "app/features/floating_ui/widgets/panels/shortcut_settings.h"
#include "app/providers.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace quillon {

namespace {

// A feature counts as on only when the last status said so.
bool switchedOn(const ConnectivityState& state, bool catalogLab) {
    // With no status the answer is false for both features; otherwise `catalogLab` selects which
    // of the two flags is read.
    const std::optional<BackendStatus>& status = state.backendStatus();
    if (!status) return false;
    return catalogLab ? status->devCatalogLab().enabled() : status->usageMeter().enabled();
}

}  // namespace

SettingsPanel::SettingsPanel(ProviderContainer& container, Arguments arguments, QWidget* parent)
    : QWidget(parent),
      _arguments(std::move(arguments)),
      _connectivity(container.get(connectivityControllerProvider)),
      _shell(container.get(floatingShellProvider)) {
    setObjectName(QStringLiteral("SettingsPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The callbacks are read from `_arguments`, because the parameter was moved from in the
    // initializer list.
    _header = new OverlayHeader({.title = QStringLiteral("Settings"),
                                 .icon = Icon::settingsOutlined,
                                 .onBack = _arguments.onBack,
                                 .subtitle = QStringLiteral("Appearance, workspace size, shortcut, and connection.")},
                                this);
    column->addWidget(_header);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("settings-scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the viewport. With the horizontal bar switched off, content
    // wider than that would be cut and could not be scrolled to.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    // Has no parent yet; setWidget() below hands it to the scroll area, which then owns it.
    auto* body = new QWidget;
    auto* items = new QVBoxLayout(body);
    items->setContentsMargins(kPaddingX, kGap, kPaddingX, kGap);
    items->setSpacing(kGap);

    _diagnostics = new DiagnosticsPanel(container, _arguments.onFieldTap);
    _diagnosticsCard = new OverlayCard({.child = _diagnostics}, body);
    _diagnosticsCard->setObjectName(QStringLiteral("settings-diagnostics"));
    items->addWidget(_diagnosticsCard);

    // The tile callbacks capture a plain pointer. The `_shell` member holds the share that keeps
    // the controller alive while the panel exists.
    FloatingShellController* shell = _shell.get();
    _catalogLab = new OverlayNavTile({.title = QStringLiteral("Catalog lab"),
                                      .subtitle = QStringLiteral("Fine-tune built-in tools before shipping"),
                                      .icon = Icon::scienceOutlined,
                                      .onTap = [shell] { shell->openCatalogLab(); }},
                                     body);
    _catalogLab->setObjectName(QStringLiteral("open-catalog-lab"));
    items->addWidget(_catalogLab);
    _usageMeter = new OverlayNavTile({.title = QStringLiteral("Usage meter"),
                                      .subtitle = QStringLiteral("Tool runs and token counts by install"),
                                      .icon = Icon::speedOutlined,
                                      .onTap = [shell] { shell->openUsageMeter(); }},
                                     body);
    _usageMeter->setObjectName(QStringLiteral("open-usage-meter"));
    items->addWidget(_usageMeter);

    _appearance = new AppearanceSettings(container, body);
    items->addWidget(_appearance);
    _shortcut = new ShortcutSettings(container, body);
    items->addWidget(_shortcut);
    // Takes up spare height, so the parts stay together at the top when the viewport is taller
    // than they are.
    items->addStretch(1);
    // This call also turns on the body's background fill, so switching the fill off has to come
    // after it.
    _scroll->setWidget(body);
    // The scroll area fills its widget by default; the panel's own background shows through.
    body->setAutoFillBackground(false);
    column->addWidget(_scroll, 1);

    // Both tiles must exist before this point, since the handler uses them. The direct call that
    // follows sets them from the present state instead of leaving them as built until the next
    // change.
    _connectivityListener = _connectivity->listen([this](const ConnectivityState& state) { _applyConnectivity(state); });
    _applyConnectivity(_connectivity->state());
}

SettingsPanel::~SettingsPanel() = default;

// If a status has the catalog lab on and the usage meter off, only the first tile shows; if the
// status is then lost, both are hidden.
void SettingsPanel::_applyConnectivity(const ConnectivityState& state) {
    OverlayChildList::setShown(_catalogLab, switchedOn(state, true));
    OverlayChildList::setShown(_usageMeter, switchedOn(state, false));
}

}  // namespace quillon
