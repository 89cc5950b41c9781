// The application's start-up parts on the real provider graph, with the preference file in a
// folder of the test's own and, where a test needs the host, a real messenger pair whose host
// end the test scripts.
#pragma once

#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/providers.h"
#include "engine/core/channels.h"
#include "engine/core/messenger.h"
#include "engine/view/qt_task_runner.h"
#include "tests/support/qt_test_support.h"

#include <QObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace quillon::test {

class StartupFixture : public testing::Test {
protected:
    StartupFixture() {
        // Providers left as they are open the default preference file: keep it out of the user's.
        QStandardPaths::setTestModeEnabled(true);
    }

    // The preferences on a file of this test.
    void usePreferencesFile() {
        auto store = std::make_shared<PreferenceStore>(_dir.filePath(QStringLiteral("preferences.json")));
        container.overrideWith<UiPreferencesController>(
            uiPreferencesProvider, [store](ProviderContainer&) { return std::make_shared<UiPreferencesController>(store); });
    }

    engine::BinaryMessenger& hostSide() { return _pair.hostSide(); }
    engine::BinaryMessenger& appSide() { return _pair.appSide(); }

private:
    QTemporaryDir _dir;
    QObject _context;
    engine::QtTaskRunner _runner{&_context};
    engine::InProcessMessengerPair _pair{_runner};

protected:
    // Declared after the messenger pair, so the services go before the channels they use.
    ProviderContainer container;
};

}  // namespace quillon::test
