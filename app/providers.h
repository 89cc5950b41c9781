// The graph of shared services: every service the application's views and controllers share,
// as providers of the one ProviderContainer that owns them for the life of the application.
//
// Each provider makes its value on first read and disposes of it when the container is torn
// down (newest first, so the API client goes before the install key store it was built from).
// Without overrides the graph runs on in-process fakes (FakeWindowsHost, FakeSelectionService,
// FakeAudioCapture), so the application and its tests work without the host program; start-up
// binds the three host services to the host's channels with installHostOverrides. UI thread only.
//
// The rest of the graph is declared with the types it holds: floatingShellProvider with the shell
// controller (floating_shell_controller.h), connectivityControllerProvider with the connectivity
// check (connectivity_controller.h) and meetingRecorderProvider with the meeting recorder.
#pragma once

#include "app/core/kit/observable.h"
#include "app/core/kit/provider_container.h"

class QWidget;

namespace quillon {

namespace engine {
class BinaryMessenger;
}

class AppConfig;
class AudioCapture;
class BrindlexApi;
class DocumentOpener;
class FileDialogService;
class InstallKeyStore;
class NoticeService;
class SelectionService;
class TemporaryFolderService;
class UiPreferencesController;
class WindowsHost;

// The build-time backend settings (AppConfig::fromEnvironment).
extern const Provider<AppConfig> appConfigProvider;
// The installation's key to the backend, kept in the preference file.
extern const Provider<InstallKeyStore> installKeyStoreProvider;
// An ApiClient built from the two above; its HTTP client is closed on disposal.
extern const Provider<BrindlexApi> apiClientProvider;
// FakeWindowsHost unless overridden; disposed with the container.
extern const Provider<WindowsHost> windowsHostProvider;
// FakeSelectionService unless overridden.
extern const Provider<SelectionService> selectionServiceProvider;
// The UI preferences, loading from the preference file in the background once made.
extern const Provider<UiPreferencesController> uiPreferencesProvider;
// The view's device pixel ratio (1.0 until the assistant view reports its own); written only by
// the assistant view, read for every call that crosses into physical pixels.
extern const Provider<Observable<double>> devicePixelRatioProvider;
// False until the user chooses Exit; written only by the shell controller, observed only by
// BrindlexApp, which ends the process when it turns true.
extern const Provider<Observable<bool>> appExitRequestedProvider;

// The open and save dialogs: FakeFileDialogService (every dialog cancelled) unless overridden.
extern const Provider<FileDialogService> fileDialogProvider;

// Opening a file with its default application: FakeDocumentOpener (records, opens nothing) unless
// overridden; start-up binds the system's.
extern const Provider<DocumentOpener> documentOpenerProvider;
// New, uniquely named folders in the system's temporary folder, for files handed to other programs.
extern const Provider<TemporaryFolderService> temporaryFolderProvider;

// The window's short bottom notices: views post, the root's NoticeArea shows them.
extern const Provider<NoticeService> noticeProvider;

// The meeting note-taker's audio capture: FakeAudioCapture unless overridden; it holds no
// resource and disposes of nothing.
extern const Provider<AudioCapture> audioCaptureProvider;

// The application's start-up overrides, exactly these three: windowsHostProvider makes a new
// MethodChannelWindowsHost on `messenger` for each creation and disposes of it with the
// container; selectionServiceProvider is one ChannelSelectionService on "quillon/selection" and
// audioCaptureProvider one ChannelAudioCapture on "quillon/audio" and "quillon/audio_pcm", each
// given as a fixed value. `messenger` must outlive the container. Call before any of the three
// providers is first read.
void installHostOverrides(ProviderContainer& container, engine::BinaryMessenger& messenger);

// Start-up binds fileDialogProvider to QtFileDialogService, its dialogs owned by `window` (the
// floating window) so they stay above it, and documentOpenerProvider to SystemDocumentOpener.
// Call before the providers are first read.
void installWindowOverrides(ProviderContainer& container, QWidget* window);

}  // namespace quillon
