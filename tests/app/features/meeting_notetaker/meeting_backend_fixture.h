// The fixture of the saved-meeting tests: a provider container whose backend client talks to the
// stand-in over loopback, the application's meeting recorder from it, and helpers that seed
// meetings through the REST routes and read the request log.
#pragma once

#include "app/core/api/brindlex_api.h"
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "app/providers.h"
#include "tests/support/stand_in_backend_test.h"

#include <QStringList>

#include <memory>
#include <string>

namespace quillon::test {

class MeetingBackendTest : public StandInBackendTest {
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

    MeetingRecorder& recorder() { return container->read(meetingRecorderProvider); }
    BrindlexApi& api() { return container->read(apiClientProvider); }

    // A meeting with `lines` transcript lines ("Line 1.", …, spoken by "Ana"); its id.
    QString seedMeeting(const std::string& title, int lines = 0) {
        Json body = {{"title", title}, {"participants", "Ana, Ben"}, {"consent_acknowledged", true}};
        const Json meeting = *test::waitFor(api().meetingsApi("/api/v1/meetings", "POST", body));
        const std::string id = meeting["id"];
        for (int i = 0; i < lines; ++i) {
            Json segment = {{"text", "Line " + std::to_string(i + 1) + "."},
                            {"speaker_label", "Ana"},
                            {"start_ms", 1000 * (i + 1)}};
            test::waitFor(api().meetingsApi("/api/v1/meetings/" + id + "/transcript", "POST", segment));
        }
        return QString::fromStdString(id);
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
    std::size_t logSize() const { return server->log().size(); }
    // A load of the saved list ("GET /api/v1/meetings", with or without a query), which the
    // recorder also makes on its own: right after its creation, after a delete, on showSetup.
    static bool isListLoad(const QString& line) {
        return line == QLatin1String("GET /api/v1/meetings") || line.startsWith(QLatin1String("GET /api/v1/meetings?"));
    }
    // The logged requests from `from` on but the list loads: what a test's own operation sent.
    QStringList loggedWithoutListLoads(std::size_t from = 0) const {
        QStringList out;
        for (const QString& line : logged(from)) {
            if (!isListLoad(line)) out.append(line);
        }
        return out;
    }
    // The list loads from `from` on.
    QStringList listLoads(std::size_t from = 0) const {
        QStringList out;
        for (const QString& line : logged(from)) {
            if (isListLoad(line)) out.append(line);
        }
        return out;
    }

    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<FakeFileDialogService> dialogs;
};

}  // namespace quillon::test
