// The base of the view tests that run a workspace or panel against the stand-in backend: a
// provider container whose backend client talks to the stand-in over loopback (with an install
// key kept in the test's folder), the fake file dialogs and fake selection the test scripts, and
// the assistant window's panel frame, shown at the size the view is tested at.
//
// Header only; a test that uses it links the stand-in backend and the application library. The
// frame goes before the container, so views never outlive the services they read. UI thread only.
#pragma once

#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/text_capture/fake_selection_service.h"
#include "app/providers.h"
#include "tests/support/stand_in_backend_test.h"

#include <QSize>

#include <memory>

namespace quillon::test {

class WorkspaceTestFixture : public StandInBackendTest {
public:
    explicit WorkspaceTestFixture(QSize frameSize = QSize(380, 720)) : _frameSize(frameSize) {}

    void SetUp() override {
        StandInBackendTest::SetUp();
        if (HasFatalFailure()) return;
        container = std::make_unique<ProviderContainer>();
        container->overrideWithValue(appConfigProvider, std::make_shared<AppConfig>(baseUrl(), "quillon-test"));
        auto prefs = std::make_shared<PreferenceStore>(folder.filePath("preferences.json"));
        container->overrideWithValue(installKeyStoreProvider, std::make_shared<InstallKeyStore>(prefs));
        dialogs = std::make_shared<FakeFileDialogService>();
        container->overrideWithValue<FileDialogService>(fileDialogProvider, dialogs);
        selection = std::make_shared<FakeSelectionService>();
        container->overrideWithValue<SelectionService>(selectionServiceProvider, selection);
        frame = std::make_unique<FloatingAssistantPanel>(FloatingAssistantPanel::Actions{});
        frame->resize(_frameSize);
        frame->show();
    }

    void TearDown() override {
        frame.reset();
        container.reset();
        StandInBackendTest::TearDown();
    }

    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<FakeFileDialogService> dialogs;
    std::shared_ptr<FakeSelectionService> selection;
    std::unique_ptr<FloatingAssistantPanel> frame;

private:
    QSize _frameSize;
};

}  // namespace quillon::test
