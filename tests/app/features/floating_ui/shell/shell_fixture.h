// The fixture of the shell controller tests: the controller in a provider container on the fake
// window host and a scripted fake selection service, with the real preferences on a file in a
// fresh temporary folder and a real ApiClient talking HTTP to the stand-in backend on loopback.
// Every time limit runs at a hundredth of its product value (the 8 s capture limit passes after
// 80 ms, the 250 ms settling wait takes 2.5 ms). Every published state is recorded.
#pragma once

#include "app/core/api/api_client.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/core/window/fake_windows_host.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/features/text_capture/fake_selection_service.h"
#include "app/providers.h"
#include "tests/support/qt_test_support.h"
#include "tools/backend/stand_in_backend.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillon::test {

using backend::Delivery;
using backend::Response;
using backend::ScriptRule;
using backend::StandInBackend;

// waitFor under a name that argument-dependent lookup cannot confuse with QCoro's own.
template <typename T>
T settle(QCoro::Task<T> task) {
    return quillon::test::waitFor(std::move(task));
}

inline std::string text(const QString& value) { return value.toStdString(); }

inline std::string number(double value) { return QString::number(value).toStdString(); }

// The mode, visibility and selection session of a state in one line, e.g.
// "expanded captured ctx=Hello" or "hidden collapsed failed error=capture_timeout".
inline std::string sessionView(const FloatingShellState& s) {
    std::string out = std::string(floatingUiModeName(s.mode())) + " " + selectionPhaseName(s.session().phase());
    if (!s.visible()) out = "hidden " + out;
    const SelectionSession& session = s.session();
    if (session.context()) out += " ctx=" + text(session.context()->text());
    if (session.previewText()) out += " preview=" + text(*session.previewText());
    if (session.transformNote()) out += " note=" + text(*session.transformNote());
    if (session.errorCode()) out += " error=" + text(*session.errorCode());
    if (session.replaceMethod()) out += " via=" + text(*session.replaceMethod());
    return out;
}

// Where the orb is and whether it is being dragged, e.g. "orb=(1840,492) dragging".
inline std::string geometryView(const FloatingShellState& s) {
    std::string out = "orb=(" + number(s.orbScreen().x()) + "," + number(s.orbScreen().y()) + ")";
    if (s.dragging()) out += " dragging";
    return out;
}

// The shortcut recording, e.g. "recording error=Could not register ...".
inline std::string hotkeyView(const FloatingShellState& s) {
    std::string out = s.hotkeyCapture() ? "recording" : "not recording";
    if (s.hotkeyError()) out += " error=" + text(*s.hotkeyError());
    return out;
}

using StateView = std::string (*)(const FloatingShellState&);

class ShellTest : public ::testing::Test {
public:
    static constexpr double kTimeScale = 0.01;
    // How long a journey waits for an outcome before it counts as missing. A wait ends as soon as
    // its condition holds, so the limit costs a passing test nothing; it is generous because the
    // suite runs one test per core, where a loopback upload and reply can take seconds.
    static constexpr auto kWait = std::chrono::milliseconds(10000);

    void SetUp() override {
        setTimeLimitScale(kTimeScale);
        ASSERT_TRUE(folder.isValid());
        server = std::make_unique<StandInBackend>();
        ASSERT_TRUE(server->start(0)) << server->errorString().toStdString();
    }

    void TearDown() override {
        listener.reset();
        controller.reset();
        container.reset();
        processEventsFor(std::chrono::milliseconds(5));  // deferred deletions of the client
        server.reset();
        setTimeLimitScale(1.0);
    }

    // The preference file as it is before start-up, as JSON text.
    void storePreferences(const std::string& json) {
        QFile file(folder.filePath("preferences.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(json));
    }

    // Builds the container and the controller, and waits for the start-up to show the window.
    void start(MeetingRecorderState recorderState = {}) {
        store = std::make_shared<PreferenceStore>(folder.filePath("preferences.json"));
        keys = std::make_shared<InstallKeyStore>(store);
        container = std::make_unique<ProviderContainer>();
        container->overrideWithValue<WindowsHost>(windowsHostProvider, host);
        container->overrideWithValue<SelectionService>(selectionServiceProvider, selection);
        const std::string url = server->baseUrl().toString().toStdString();
        container->overrideWith<BrindlexApi>(
            apiClientProvider,
            [this, url](ProviderContainer&) -> std::shared_ptr<BrindlexApi> {
                return std::make_shared<ApiClient>(AppConfig(url, "quillon-test"), keys);
            },
            [](BrindlexApi& api) { static_cast<ApiClient&>(api).close(); });
        container->overrideWith<UiPreferencesController>(
            uiPreferencesProvider,
            [this](ProviderContainer&) { return std::make_shared<UiPreferencesController>(store); });
        container->overrideWith<MeetingRecorder>(meetingRecorderProvider, [recorderState](ProviderContainer&) {
            return std::make_shared<MeetingRecorder>(recorderState);
        });
        controller = container->get(floatingShellProvider);
        listener = controller->listen([this](const FloatingShellState& s) { states.push_back(s); });
        ASSERT_TRUE(waitUntil([&] { return host->showCount() >= 1; }, kWait)) << "start-up did not finish";
    }

    FloatingShellController& shell() { return *controller; }
    UiPreferencesController& preferences() { return container->read(uiPreferencesProvider); }
    MeetingRecorder& recorder() { return container->read(meetingRecorderProvider); }

    static SelectionContext context(const char* text, bool nativeReplace = true, const char* strategy = "uia") {
        return SelectionContext::fromMap({{"text", text},
                                          {"hwnd", "4242"},
                                          {"processName", "winword.exe"},
                                          {"canNativeReplace", nativeReplace},
                                          {"replaceStrategy", strategy}});
    }
    static SelectionOutcome captured(const char* text, bool nativeReplace = true, const char* strategy = "uia") {
        return SelectionOutcome::success(context(text, nativeReplace, strategy));
    }

    // A capture of `text` through the controller, after which the fake finds nothing again.
    void captureText(const char* text, bool nativeReplace = true, const char* strategy = "uia") {
        selection->setCaptureOutcome(captured(text, nativeReplace, strategy));
        settle(shell().captureFromForeground());
        selection->setCaptureOutcome(std::nullopt);
    }

    // The views of the states published from `from` on, each repeat of the one before left out.
    std::vector<std::string> viewsSince(std::size_t from, StateView view) const {
        std::vector<std::string> out;
        for (std::size_t i = from; i < states.size(); ++i) {
            std::string line = view(states[i]);
            if (out.empty() || out.back() != line) out.push_back(std::move(line));
        }
        return out;
    }

    bool eventually(const std::function<bool()>& condition) { return waitUntil(condition, kWait); }

    std::vector<backend::LoggedRequest> requestsTo(const char* path) const {
        return server->log().withPath(QString::fromUtf8(path));
    }

    QTemporaryDir folder;
    std::unique_ptr<StandInBackend> server;
    std::shared_ptr<PreferenceStore> store;
    std::shared_ptr<InstallKeyStore> keys;
    std::shared_ptr<FakeWindowsHost> host = std::make_shared<FakeWindowsHost>();
    std::shared_ptr<FakeSelectionService> selection = std::make_shared<FakeSelectionService>();
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<FloatingShellController> controller;
    ListenerHandle listener;
    std::vector<FloatingShellState> states;
};

}  // namespace quillon::test
