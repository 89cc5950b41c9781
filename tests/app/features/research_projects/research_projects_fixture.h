// The fixture of the research projects tests: a provider container whose
// backend client talks to the stand-in over loopback, a scripted file dialog,
// and helpers that seed projects through the REST routes, script odd replies
// and read what the client sent.
#pragma once

#include "app/core/api/brindlex_api.h"
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/providers.h"
#include "tests/support/stand_in_backend_test.h"
#include "tools/backend/script_rule.h"

#include <QStringList>

#include <memory>
#include <string>

namespace quillon::test {

class ResearchProjectsTest : public StandInBackendTest {
protected:
    void SetUp() override {
        StandInBackendTest::SetUp();
        if (HasFatalFailure()) return;
        container = std::make_unique<ProviderContainer>();
        container->overrideWithValue(appConfigProvider, std::make_shared<AppConfig>(baseUrl(), "quillon-test"));
        auto prefs = std::make_shared<PreferenceStore>(folder.filePath("preferences.json"));
        container->overrideWithValue(installKeyStoreProvider, std::make_shared<InstallKeyStore>(prefs));
        dialogs = std::make_shared<FakeFileDialogService>();
        container->overrideWithValue<FileDialogService>(fileDialogProvider, dialogs);
    }

    void TearDown() override {
        container.reset();
        StandInBackendTest::TearDown();
    }

    BrindlexApi& api() { return container->read(apiClientProvider); }

    // A project made through the create route, with the framing given; its id.
    std::string seedProject(const std::string& title, const std::string& problem = {},
                            const std::string& discipline = {}) {
        Json body = {{"title", title}, {"discipline", discipline}, {"research_problem", problem}};
        const Json project = *test::waitFor(api().researchProjectsApi("/api/v1/research-projects", "POST", body));
        return project["id"].get<std::string>();
    }

    void answer(const QByteArray& method, const QString& path, backend::Response reply, int times = 1) {
        server->script(backend::ScriptRule::on(method, path).forNext(times).answer(std::move(reply)));
    }

    // Every logged request from index `from` on, as "METHOD target".
    QStringList logged(std::size_t from = 0) const {
        QStringList out;
        const auto& entries = server->log().entries();
        for (std::size_t i = from; i < entries.size(); ++i) {
            out.append(QString::fromLatin1(entries[i].request.method) + u' ' + entries[i].request.target());
        }
        return out;
    }
    // The body of the last logged request to `path` with `method`.
    Json lastBody(const QByteArray& method, const QString& path) const {
        const auto& entries = server->log().entries();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->request.method == method && it->request.path == path) return parseJson(it->request.body);
        }
        return nullptr;
    }
    std::size_t logSize() const { return server->log().size(); }

    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<FakeFileDialogService> dialogs;
};

}  // namespace quillon::test
