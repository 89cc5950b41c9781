// PortableHost: the QuillonAI program where there is no Win32 host: it makes the engine's view,
// the messenger pair between host and application, the window-management plug-in and the three
// channel components, then loads the application library (data/app.so beside the executable)
// and hands it the view, the application's end of the messenger and the arguments.
//
// The window is made at (80, 80), 420 x 700 logical pixels and stays hidden until the
// application shows it where its first layout puts it; closing it ends the event loop. Teardown first delivers the channel messages still
// under way, then runs in the reverse order of creation: the components, then the view (which
// takes the application's objects with it while the messenger still works), then the messenger
// pair. Owned by main() for the life of the process; UI thread only.
#pragma once

#include "engine/core/messenger.h"
#include "engine/view/app_library_loader.h"
#include "engine/view/qt_task_runner.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace quillon::engine {
class EngineView;
class WindowManagerPlugin;
}  // namespace quillon::engine

namespace quillon::host {

class PortableAudioChannel;
class PortableSelectionChannel;
class PortableWindowChannel;
class TestHooks;

inline constexpr QPoint kInitialWindowOrigin{80, 80};
inline constexpr QSize kInitialWindowSize{420, 700};
inline constexpr char kWindowTitle[] = "Quillon AI";

class PortableHost {
public:
    explicit PortableHost(std::vector<std::string> arguments,
                          QString libraryPath = engine::AppLibraryLoader::defaultLibraryPath());
    ~PortableHost();
    PortableHost(const PortableHost&) = delete;
    PortableHost& operator=(const PortableHost&) = delete;

    // Builds everything and starts the application; false (with errorString) when the
    // application library could not be started, and then no window has been shown.
    bool start();
    QString errorString() const { return _error; }

    engine::EngineView* view() const { return _view.get(); }
    PortableWindowChannel* windowChannel() const { return _windowChannel.get(); }

private:
    void _tearDown();

    std::vector<std::string> _arguments;
    QObject _runnerContext;
    engine::QtTaskRunner _runner{&_runnerContext};
    engine::InProcessMessengerPair _messengers{_runner};
    engine::AppLibraryLoader _loader;
    std::unique_ptr<engine::EngineView> _view;
    std::unique_ptr<engine::WindowManagerPlugin> _windowManager;
    std::unique_ptr<PortableWindowChannel> _windowChannel;
    std::unique_ptr<PortableSelectionChannel> _selection;
    std::unique_ptr<PortableAudioChannel> _audio;
    std::unique_ptr<TestHooks> _hooks;
    QString _error;
};

}  // namespace quillon::host
