// Samples of Settings: connected with a server echo, offline with the failure, recording a new
// shortcut after the host refused the last one, and a custom size with the size menu open. A
// loopback server answers every request with one reply that serves the health check, the status,
// the tool list and the echo at once (sample_backend.h); the offline sample points at a port
// nobody listens on.
#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/core/window/fake_windows_host.h"
#include "app/features/connectivity/connectivity_controller.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/panels/diagnostics_panel.h"
#include "app/features/floating_ui/widgets/panels/settings_panel.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/shell/panel_size_menu_button.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/providers.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <string>

namespace quillon::screenshot {

namespace {

constexpr char kBackendReply[] = R"({
  "status": "ok", "service": "quillon-backend", "version": "0.1.0", "environment": "local",
  "checks": {"api": "ok", "database": "ok"},
  "app": "quillon-backend", "modules": [],
  "dev_catalog_lab": {"enabled": true, "code_required": true},
  "usage_meter": {"enabled": true, "code_required": false},
  "apps": [],
  "echoed": true, "message": "Round trip from the lab laptop", "client": "quillon-screenshot",
  "server_time": "2026-12-16T14:05:00Z", "request_id": "req_sample"
})";

constexpr int kPanelHeight = 720;

// A loopback address where nothing listens: the check fails at once with the unreachable message.
std::string closedAddress() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, kSampleClosedPort)) probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + std::to_string(port);
}

// The sample's services: the backend at `baseUrl`, preferences in the sample's own folder and a
// window host the sample scripts.
struct SettingsSample {
    SampleServices* services = nullptr;
    std::shared_ptr<FakeWindowsHost> host;
    SettingsPanel* view = nullptr;
    FloatingAssistantPanel* frame = nullptr;
};

SettingsSample buildSettings(QWidget* panel, const std::string& baseUrl, bool hostRegisters = true,
                             bool withSizeMenu = false) {
    SettingsSample sample;
    sample.services = new SampleServices(baseUrl, panel);
    ProviderContainer& container = sample.services->container;
    auto store = std::make_shared<PreferenceStore>(sample.services->folder.filePath("settings.json"));
    container.overrideWith<UiPreferencesController>(
        uiPreferencesProvider, [store](ProviderContainer&) { return std::make_shared<UiPreferencesController>(store); });
    sample.host = std::make_shared<FakeWindowsHost>();
    sample.host->setRegisterHotkeyResult(hostRegisters);
    container.overrideWithValue<WindowsHost>(windowsHostProvider, sample.host);
    // The shell's start-up registers the stored shortcut and waits for the preferences.
    (void)container.get(floatingShellProvider);
    waitWhile([host = sample.host] { return host->hotkeyRequests().empty(); });

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    sample.view = new SettingsPanel(container, {.onBack = [] {}, .onFieldTap = {}});
    if (withSizeMenu) {
        // The frame of the assistant window, with the size menu in its drag bar.
        sample.frame = new FloatingAssistantPanel({}, panel);
        sample.frame->setContent(sample.view);
        sample.frame->setSizeMenuButton(new PanelSizeMenuButton(container));
        sample.frame->setShowSizeControls(true);
        layout->addWidget(sample.frame);
        sample.services->setParent(sample.frame);
    } else {
        layout->addWidget(sample.view);
        sample.services->setParent(sample.view);
    }
    // The first check starts on the next turn of the event loop.
    QCoreApplication::processEvents();
    ConnectivityController& connectivity = container.read(connectivityControllerProvider);
    waitWhile([&connectivity] { return connectivity.state().status() == ConnectionStatus::unknown; });
    return sample;
}

// Scrolls the settings column to its end once the panel is laid out.
void scrollToEnd(SettingsPanel* view) {
    QTimer::singleShot(0, view, [view] {
        QScrollBar* bar = view->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

void connectedWithEcho(QWidget* panel) {
    auto* backend = new SampleBackend(QByteArray(kBackendReply), panel);
    SettingsSample sample = buildSettings(panel, backend->baseUrl());
    DiagnosticsPanel* diagnostics = sample.view->diagnostics();
    diagnostics->echoField()->setPlainText(QStringLiteral("Round trip from the lab laptop"));
    diagnostics->sendEcho();
    ConnectivityController& connectivity = sample.services->container.read(connectivityControllerProvider);
    waitWhile([&connectivity] { return !connectivity.state().lastEcho(); });
}

void offlineWithError(QWidget* panel) { buildSettings(panel, closedAddress()); }

void recordingWithError(QWidget* panel) {
    auto* backend = new SampleBackend(QByteArray(kBackendReply), panel);
    SettingsSample sample = buildSettings(panel, backend->baseUrl(), false);
    auto& shell = sample.services->container.read(floatingShellProvider);
    waitWhile([&shell] { return !shell.state().hotkeyError(); });
    shell.setHotkeyCapture();
    scrollToEnd(sample.view);
}

void customSizeWithMenu(QWidget* panel) {
    auto* backend = new SampleBackend(QByteArray(kBackendReply), panel);
    SettingsSample sample = buildSettings(panel, backend->baseUrl(), true, true);
    sample.services->container.read(uiPreferencesProvider).setCustomPanelSizeLive(QSizeF(640, 760));
    scrollToEnd(sample.view);
    FloatingAssistantPanel* frame = sample.frame;
    QTimer::singleShot(0, frame, [frame] {
        if (auto* button = frame->findChild<PanelSizeMenuButton*>()) button->click();
    });
}

const SampleRegistrar registrar(
    "settings",
    {{"settings-connected-echo", "Settings, connected, with the backend's echo and both owner tiles",
      connectedWithEcho, 360, kPanelHeight},
     {"settings-offline-error", "Settings with the backend unreachable: the status line and the failure",
      offlineWithError, 360, kPanelHeight},
     {"settings-recording-error", "recording a new shortcut after the host refused the last one",
      recordingWithError, 360, kPanelHeight},
     {"settings-custom-size-menu", "a custom size: no chip selected, the note, the size menu open without a mark",
      customSizeWithMenu, 380, kPanelHeight}});

}  // namespace

}  // namespace quillon::screenshot
