#include "host/win/engine/qt/qt_engine.h"

#include "host/win/platform/monitor_dpi.h"

#include "engine/core/messenger.h"
#include "engine/view/app_library_loader.h"
#include "engine/view/engine_view.h"
#include "engine/view/qt_task_runner.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <string>

namespace quillon::host {

namespace {

class QtRegistrar : public PluginRegistrar {
public:
    QtRegistrar(quillon::engine::BinaryMessenger& messenger, HWND view) : _messenger(messenger), _view(view) {}
    quillon::engine::BinaryMessenger& messenger() override { return _messenger; }
    HWND viewWindow() const override { return _view; }

private:
    quillon::engine::BinaryMessenger& _messenger;
    HWND _view;
};

class QtViewController : public EngineViewController {
public:
    QtViewController(int width, int height, const EngineProject& project) {
        // The surface every host gives the application: its direct children always fill it, so
        // the application's root covers the whole host window.
        _view = std::make_unique<quillon::engine::EngineView>();
        // The host embeds the native window as its child and shapes it with its own region; a
        // translucent (layered) window cannot be a child, so this one paints an opaque
        // background, of which only what the host's region leaves shows.
        _view->setAttribute(Qt::WA_TranslucentBackground, false);
        _view->setAttribute(Qt::WA_NoSystemBackground, false);
        _view->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        _view->setAttribute(Qt::WA_NativeWindow);
        _view->resize(width, height);
        _window = reinterpret_cast<HWND>(_view->winId());
        // The host makes the native window its child; Qt must treat it as one from now on.
        SetWindowLongPtrW(_window, GWL_STYLE, (GetWindowLongPtrW(_window, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
        _registrar = std::make_unique<QtRegistrar>(_messengers.hostSide(), _window);

        // The project's paths are relative to the executable's folder, whatever the working folder.
        const QString library = QDir(QCoreApplication::applicationDirPath())
                                    .filePath(QDir::fromNativeSeparators(QString::fromStdWString(project.aotLibraryPath)));
        _loader = std::make_unique<quillon::engine::AppLibraryLoader>(library);
        _started = _loader->start(_messengers.appSide(), _view.get(), project.entryArguments);
        if (!_started) {
            std::fprintf(stderr, "QuillonAI: %s\n", qUtf8Printable(_loader->errorString()));
            return;
        }
        _view->show();
    }

    bool hasEngine() const override { return _started; }
    bool hasView() const override { return _window != nullptr; }
    HWND viewWindow() const override { return _window; }
    quillon::engine::BinaryMessenger& messenger() override { return _messengers.hostSide(); }
    PluginRegistrar* registrarForPlugin(const std::string& /*name*/) override { return _registrar.get(); }
    void setNextFrameCallback(std::function<void()> callback) override {
        _view->setNextFrameCallback(std::move(callback));
    }
    void forceRedraw() override { _view->update(); }
    std::optional<LRESULT> handleTopLevelWindowProc(HWND, UINT message, WPARAM, LPARAM lparam) override {
        // Qt answers its own window's messages and none of the host's; it only has to learn
        // when the host window hides or shows, which a child window is never told: the views
        // then see a hide (a gesture in progress ends, animations stop) and a show.
        if (message == WM_WINDOWPOSCHANGED && lparam != 0) {
            const UINT flags = reinterpret_cast<const WINDOWPOS*>(lparam)->flags;
            if ((flags & SWP_HIDEWINDOW) != 0) {
                _view->hide();
            } else if ((flags & SWP_SHOWWINDOW) != 0) {
                _view->show();
            }
        }
        return std::nullopt;
    }
    void reloadSystemFonts() override {
        // Qt follows WM_FONTCHANGE by itself.
    }
    bool paintsOpaque() const override { return true; }

private:
    quillon::engine::QtTaskRunner _runner{qApp};
    quillon::engine::InProcessMessengerPair _messengers{_runner};
    std::unique_ptr<quillon::engine::EngineView> _view;
    HWND _window = nullptr;
    std::unique_ptr<QtRegistrar> _registrar;
    std::unique_ptr<quillon::engine::AppLibraryLoader> _loader;
    bool _started = false;
};

int qtArgc = 1;
char qtProgramName[] = "QuillonAI";
char* qtArgv[] = {qtProgramName, nullptr};

}  // namespace

QtEngine::QtEngine() : _application(std::make_unique<QApplication>(qtArgc, qtArgv)) {
    // The host ends the process when its window is gone, not Qt when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
}

QtEngine::~QtEngine() = default;

std::unique_ptr<EngineViewController> QtEngine::createViewController(int width, int height,
                                                                     const EngineProject& project) {
    return std::make_unique<QtViewController>(width, height, project);
}

UINT QtEngine::monitorDpi(HMONITOR monitor) {
    return effectiveMonitorDpi(monitor);
}

void QtEngine::resyncOutputStreams() {
    // Qt writes through the C streams the entry reopened.
}

}  // namespace quillon::host
