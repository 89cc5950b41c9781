/*
 * Defines the shared services as provider objects, each pairing a name with a function that makes
 * the value and, for some, one that disposes of it. The functions run when a container is read,
 * not when these constants are initialised, so one provider can draw on another. The two install
 * functions at the end replace the in-process defaults with implementations bound to the host's
 * messenger, the window or the system; start-up calls both before it creates the application's
 * root view.
 */
#include "app/providers.h"

#include "app/core/api/api_client.h"
#include "app/core/config/app_config.h"
#include "app/core/files/system_temporary_folder_service.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/window/fake_document_opener.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/core/window/fake_windows_host.h"
#include "app/core/window/method_channel_windows_host.h"
#include "app/core/window/qt_file_dialog_service.h"
#include "app/core/window/system_document_opener.h"
#include "app/features/floating_ui/notice_service.h"
#include "app/features/meeting_notetaker/channel_audio_capture.h"
#include "app/features/meeting_notetaker/fake_audio_capture.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/features/text_capture/channel_selection_service.h"
#include "app/features/text_capture/fake_selection_service.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace quillon {

const Provider<AppConfig> appConfigProvider(
    "appConfigProvider", [](ProviderContainer&) { return std::make_shared<AppConfig>(AppConfig::fromEnvironment()); });

const Provider<InstallKeyStore> installKeyStoreProvider(
    "installKeyStoreProvider", [](ProviderContainer&) { return std::make_shared<InstallKeyStore>(); });

const Provider<BrindlexApi> apiClientProvider(
    "apiClientProvider",
    [](ProviderContainer& container) -> std::shared_ptr<BrindlexApi> {
        // Reading the settings and the key store here makes both before the client exists, which
        // is what places them after it in the newest-first disposal. The key store is passed as a
        // shared pointer.
        return std::make_shared<ApiClient>(container.read(appConfigProvider), container.get(installKeyStoreProvider));
    },
    [](BrindlexApi& api) {
        // Overrides bring their own disposal; the default value is always an ApiClient.
        if (auto* client = dynamic_cast<ApiClient*>(&api)) {
            client->close();
        }
    });

// The stated return type turns the concrete pointer into one to the interface, and disposal also
// goes through the interface, so neither depends on which host class is in use.
const Provider<WindowsHost> windowsHostProvider(
    "windowsHostProvider",
    [](ProviderContainer&) -> std::shared_ptr<WindowsHost> { return std::make_shared<FakeWindowsHost>(); },
    [](WindowsHost& host) { host.dispose(); });

const Provider<SelectionService> selectionServiceProvider(
    "selectionServiceProvider",
    [](ProviderContainer&) -> std::shared_ptr<SelectionService> { return std::make_shared<FakeSelectionService>(); });

const Provider<UiPreferencesController> uiPreferencesProvider(
    "uiPreferencesProvider", [](ProviderContainer&) { return std::make_shared<UiPreferencesController>(); });

// What is shared is the Observable, not the number: a new ratio is written into the same object,
// so its holders see the change without the provider making another value. At 1.0, logical and
// physical lengths are equal; at 1.5, 100 logical pixels are 150 physical ones.
const Provider<Observable<double>> devicePixelRatioProvider(
    "devicePixelRatioProvider", [](ProviderContainer&) { return std::make_shared<Observable<double>>(1.0); });

const Provider<Observable<bool>> appExitRequestedProvider(
    "appExitRequestedProvider", [](ProviderContainer&) { return std::make_shared<Observable<bool>>(false); });

const Provider<FileDialogService> fileDialogProvider(
    "fileDialogProvider",
    [](ProviderContainer&) -> std::shared_ptr<FileDialogService> { return std::make_shared<FakeFileDialogService>(); });

const Provider<DocumentOpener> documentOpenerProvider(
    "documentOpenerProvider",
    [](ProviderContainer&) -> std::shared_ptr<DocumentOpener> { return std::make_shared<FakeDocumentOpener>(); });

// Unlike the dialogs and the document opener, this has the system implementation as its default,
// and neither install function overrides it.
const Provider<TemporaryFolderService> temporaryFolderProvider(
    "temporaryFolderProvider", [](ProviderContainer&) -> std::shared_ptr<TemporaryFolderService> {
        return std::make_shared<SystemTemporaryFolderService>();
    });

const Provider<NoticeService> noticeProvider(
    "noticeProvider", [](ProviderContainer&) { return std::make_shared<NoticeService>(); });

const Provider<AudioCapture> audioCaptureProvider(
    "audioCaptureProvider",
    [](ProviderContainer&) -> std::shared_ptr<AudioCapture> { return std::make_shared<FakeAudioCapture>(); });

void installHostOverrides(ProviderContainer& container, engine::BinaryMessenger& messenger) {
    // The factory keeps a reference to the messenger and uses it when the provider is read, after
    // this function has returned. The override passes its own disposer because the default's does
    // not carry over to it.
    container.overrideWith<WindowsHost>(
        windowsHostProvider,
        [&messenger](ProviderContainer&) -> std::shared_ptr<WindowsHost> {
            return std::make_shared<MethodChannelWindowsHost>(messenger);
        },
        [](WindowsHost& host) { host.dispose(); });
    // These two services are built at once, during this call, and are registered as finished
    // values without a disposer.
    container.overrideWithValue<SelectionService>(selectionServiceProvider,
                                                  std::make_shared<ChannelSelectionService>(messenger));
    container.overrideWithValue<AudioCapture>(audioCaptureProvider, std::make_shared<ChannelAudioCapture>(messenger));
}

void installWindowOverrides(ProviderContainer& container, QWidget* window) {
    // The service is made on first read, by which time the window may be gone; the QPointer then
    // yields null instead of a dangling pointer.
    container.overrideWith<FileDialogService>(fileDialogProvider,
                                              [window = QPointer<QWidget>(window)](ProviderContainer&) -> std::shared_ptr<FileDialogService> {
                                                  return std::make_shared<QtFileDialogService>(window.data());
                                              });
    container.overrideWithValue<DocumentOpener>(documentOpenerProvider, std::make_shared<SystemDocumentOpener>());
}

}  // namespace quillon
