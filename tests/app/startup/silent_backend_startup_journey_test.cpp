// A first start while the backend is silent: every request reaches the stand-in backend and stalls
// before its reply head for as long as the client waits. The window must be shown with the orb
// published while every request the application has made is still waiting for its reply: a
// start-up that awaited a reply would never show the orb, and one that awaited it with a time
// limit would have given the request up by the time it shows. The user then opens the panel and
// leaves from the tray, neither of which waits on the backend either.
#include "app/app.h"
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/preferences/preference_store.h"
#include "app/core/window/fake_windows_host.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "tests/app/startup/startup_fixture.h"
#include "tools/backend/stand_in_backend.h"

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

using backend::Delivery;
using backend::ExchangeEnd;
using backend::LoggedRequest;
using backend::ScriptRule;

// Script rules match a path segment by segment: one rule per depth up to this covers every path
// the application asks for.
constexpr int kStalledPathDepth = 10;

// The fake host, noting what has happened at the moment the window is first shown.
class ShowWatchingHost : public FakeWindowsHost {
public:
    std::function<void()> onFirstShow;

    QCoro::Task<> showNoActivate() override {
        if (showCount() == 0 && onFirstShow) onFirstShow();
        return FakeWindowsHost::showNoActivate();
    }
};

class SilentBackendStartupJourney : public StartupFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start(0)) << server.errorString().toStdString();
        QString path;
        for (int depth = 1; depth <= kStalledPathDepth; ++depth) {
            path += QStringLiteral("/{s%1}").arg(depth);
            server.script(ScriptRule::on("*", path).deliver(Delivery().stallBeforeHead()));
        }
        // The application's own provider graph, with its address pointed at the stand-in and its
        // files in this test's folder.
        const auto store = std::make_shared<PreferenceStore>(_files.filePath(QStringLiteral("preferences.json")));
        container.overrideWithValue<AppConfig>(
            appConfigProvider,
            std::make_shared<AppConfig>(server.baseUrl().toString().toStdString(), AppConfig::platformClientId()));
        container.overrideWithValue<InstallKeyStore>(installKeyStoreProvider, std::make_shared<InstallKeyStore>(store));
        container.overrideWith<UiPreferencesController>(
            uiPreferencesProvider, [store](ProviderContainer&) { return std::make_shared<UiPreferencesController>(store); });
        container.overrideWithValue<WindowsHost>(windowsHostProvider, host);
        host->onFirstShow = [this] {
            requestsAtShow = server.log().entries();
            regionsAtShow = host->regionUpdates();
        };
    }

    void TearDown() override {
        app.reset();
        container.dispose();
        // The client's aborts of the stalled requests, before the backend goes.
        processEventsFor(std::chrono::milliseconds(5));
        server.stop();
    }

    static std::vector<std::string> answered(const std::vector<LoggedRequest>& requests) {
        std::vector<std::string> out;
        for (const LoggedRequest& r : requests) {
            if (r.end != ExchangeEnd::open) out.push_back(r.request.path.toStdString() + " " + exchangeEndName(r.end));
        }
        return out;
    }

    bool asked(const char* path) const { return !server.log().withPath(QString::fromUtf8(path)).empty(); }

    backend::StandInBackend server;
    std::shared_ptr<ShowWatchingHost> host = std::make_shared<ShowWatchingHost>();
    std::vector<LoggedRequest> requestsAtShow;
    std::vector<std::vector<ClickableRegion>> regionsAtShow;
    std::vector<int> exitCodes;
    std::unique_ptr<BrindlexApp> app;  // goes before the container

private:
    QTemporaryDir _files;
};

TEST_F(SilentBackendStartupJourney, ShowsTheOrbOpensThePanelAndExitsWithNoReplyFromTheBackend) {
    app = std::make_unique<BrindlexApp>(container, [this](int code) { exitCodes.push_back(code); });
    app->resize(420, 700);
    app->show();
    FloatingShellController& shell = container.read(floatingShellProvider);
    FloatingAssistant& assistant = *app->assistant();

    ASSERT_TRUE(waitUntil([&] { return host->showCount() >= 1; })) << "start-up never showed the window";
    ASSERT_FALSE(regionsAtShow.empty()) << "the orb is published before the window shows";
    ASSERT_EQ(regionsAtShow.back().size(), 1u) << "the orb alone";
    ASSERT_TRUE(shell.state().layout().has_value());
    const double ratio = app->devicePixelRatioF();
    const QPointF orbAt = shell.state().layout()->orbOffset * ratio;
    EXPECT_EQ(regionsAtShow.back().front().rect.topLeft(), orbAt) << "at the place the layout gave it";
    EXPECT_EQ(answered(requestsAtShow), std::vector<std::string>{}) << "every request still waiting at the show";

    // The start-up did ask the backend (the saved meetings), and that request is still waiting:
    // the stall was in force, so the show above owed nothing to an answer.
    ASSERT_TRUE(waitUntil([&] { return asked("/api/v1/meetings"); }));
    EXPECT_EQ(answered(server.log().entries()), std::vector<std::string>{});

    // A tap on the orb opens the panel with the start-up's request still unanswered.
    runDetached(shell.toggleExpanded());
    ASSERT_TRUE(waitUntil(
        [&] { return assistant.panel() && assistant.panel()->isVisible() && assistant.panel()->content(); }));
    ASSERT_TRUE(waitUntil([&] { return host->regionUpdates().back().size() == 2; })) << "the orb and the panel";
    EXPECT_EQ(answered(server.log().entries()), std::vector<std::string>{});

    host->emitTrayAction(QStringLiteral("exit"));
    ASSERT_TRUE(waitUntil([&] { return !exitCodes.empty(); }));
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_EQ(answered(server.log().entries()), std::vector<std::string>{}) << "the exit waited for no reply";
}

}  // namespace
}  // namespace quillon::test
