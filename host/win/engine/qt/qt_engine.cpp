#include "host/win/engine/qt/qt_engine.h"

#include "host/win/platform/monitor_dpi.h"

#include "engine/core/messenger.h"
#include "engine/view/app_entry.h"

#include <QApplication>
#include <QEvent>
#include <QLibrary>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>


#include <string>
#include <vector>

namespace quillon::host {

namespace {


// Delivers the messengers' work on the Qt event loop (the platform thread).
class QtTaskRunner : public quillon::engine::TaskRunner {
public:
    void post(std::function<void()> task) override {
        QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
    }
};

class QtRegistrar : public PluginRegistrar {
public:
    QtRegistrar(quillon::engine::BinaryMessenger& messenger, HWND view) : _messenger(messenger), _view(view) {}
    quillon::engine::BinaryMessenger& messenger() override { return _messenger; }
    HWND viewWindow() const override { return _view; }

private:
    quillon::engine::BinaryMessenger& _messenger;
    HWND _view;
};

// Runs the next-frame callback once after the view's next paint.
class FramePainted : public QObject {
public:
    std::function<void()> callback;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && callback) {
            QMetaObject::invokeMethod(this, [this] {
                auto pending = std::move(callback);
                callback = nullptr;
                if (pending) {
                    pending();
                }
            }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

class QtViewController : public EngineViewController {
public:
    QtViewController(int width, int height, const EngineProject& project) {
        _view = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        _view->setAttribute(Qt::WA_NativeWindow);
        _view->resize(width, height);
        _view->installEventFilter(&_frames);
        _window = reinterpret_cast<HWND>(_view->winId());
        // The host makes the native window its child; Qt must treat it as one from now on.
        SetWindowLongPtrW(_window, GWL_STYLE, (GetWindowLongPtrW(_window, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
        _registrar = std::make_unique<QtRegistrar>(_messengers.hostSide(), _window);

        _library.setFileName(QString::fromStdWString(project.aotLibraryPath));
        using quillon::engine::QuillonAppEntry;
        auto entry = reinterpret_cast<QuillonAppEntry>(_library.resolve(quillon::engine::kAppEntrySymbol));
        if (entry == nullptr) {
            return;
        }
        // The entry gets the arguments without the program path; the strings only need to live
        // through the call.
        std::vector<const char*> argv;
        argv.reserve(project.entryArguments.size());
        for (const std::string& argument : project.entryArguments) {
            argv.push_back(argument.c_str());
        }
        quillon::engine::QuillonAppContext context;
        context.messenger = &_messengers.appSide();
        context.view = _view.get();
        context.argumentCount = static_cast<int>(argv.size());
        context.arguments = argv.empty() ? nullptr : argv.data();
        _started = entry(&context) == 0;
        _view->show();
    }

    bool hasEngine() const override { return _started; }
    bool hasView() const override { return _window != nullptr; }
    HWND viewWindow() const override { return _window; }
    quillon::engine::BinaryMessenger& messenger() override { return _messengers.hostSide(); }
    PluginRegistrar* registrarForPlugin(const std::string& /*name*/) override { return _registrar.get(); }
    void setNextFrameCallback(std::function<void()> callback) override { _frames.callback = std::move(callback); }
    void forceRedraw() override { _view->update(); }
    std::optional<LRESULT> handleTopLevelWindowProc(HWND, UINT, WPARAM, LPARAM) override {
        // Qt answers its own window's messages; the host's top-level messages are not its.
        return std::nullopt;
    }
    void reloadSystemFonts() override {
        // Qt follows WM_FONTCHANGE by itself.
    }

private:
    QtTaskRunner _runner;
    quillon::engine::InProcessMessengerPair _messengers{_runner};
    FramePainted _frames;
    std::unique_ptr<QWidget> _view;
    HWND _window = nullptr;
    std::unique_ptr<QtRegistrar> _registrar;
    QLibrary _library;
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
