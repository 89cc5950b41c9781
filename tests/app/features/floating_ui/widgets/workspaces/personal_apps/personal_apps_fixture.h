// The "My tools" panel's test fixture: the real panel inside the panel frame, the backend client
// against the stand-in over loopback, the real shell controller (its list refresh and its
// capture), the scripted selection service and the fake save dialog. Tools are seeded through
// the backend's own create route. Header only; UI thread only.
#pragma once

#include "app/core/kit/operation_runner.h"
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_apps_panel.h"
#include "app/features/text_capture/fake_selection_service.h"
#include "app/providers.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/workspace_test_fixture.h"
#include "tools/backend/request_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace quillon::test {

using namespace std::chrono_literals;

inline backend::Delivery slowHead(std::chrono::milliseconds delay) {
    backend::Delivery d;
    d.headDelay = delay;
    return d;
}

inline const QString kList = QStringLiteral("/api/v1/personal-apps");

inline SelectionContext contextWith(const char* text) {
    return SelectionContext::fromMap({{"hwnd", "100"}, {"text", text}, {"processName", "notepad.exe"}});
}

class PersonalAppsFixture : public WorkspaceTestFixture {
protected:
    static constexpr std::chrono::milliseconds kSeedLimit{600'000};

    FloatingShellController& shell() { return container->read(floatingShellProvider); }

    // A tool kept on the backend for this install; answers its id. Seeding is set-up, not the
    // behaviour under test: it waits far longer than the shortened call limit, so a loaded
    // machine does not fail it.
    QString seed(const char* definition) {
        const std::optional<Json> tool = test::waitFor(container->read(apiClientProvider).personalApi(
            "/api/v1/personal-apps?user_id=local", "POST", parseJson(definition), kSeedLimit));
        return toQString(tool->at("id").get<std::string>());
    }

    PersonalAppsPanel::Arguments arguments(const QString& toolId = {}, std::optional<SelectionContext> context = {}) {
        return {.onBack = [this] { ++backs; },
                .onAppsChanged = [this] { return shell().refreshPersonalApps(); },
                .onFieldTap = [this] { ++taps; },
                .initialToolId = toolId,
                .selection = std::move(context)};
    }

    PersonalAppsPanel* open(const QString& toolId = {}, std::optional<SelectionContext> context = {}) {
        server->log().clear();
        panel = new PersonalAppsPanel(*container, arguments(toolId, std::move(context)));
        frame->setContent(panel);
        settle();
        return panel;
    }

    void settle() {
        processEventsFor(5ms);
        ASSERT_TRUE(waitUntil([this] { return !panel->busy(); }));
    }

    std::size_t requestsTo(const QString& path) const { return server->log().withPath(path).size(); }
    PanelDialogHost* host() const { return workspaceDialogHost(panel); }
    QString hint() const { return panel->hintLine()->isVisible() ? panel->message() : QString(); }

    PersonalAppsPanel* panel = nullptr;
    int backs = 0;
    int taps = 0;
};

}  // namespace quillon::test
