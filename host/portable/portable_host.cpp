#include "host/portable/portable_host.h"

#include "engine/view/engine_view.h"
#include "engine/view/window_manager_plugin.h"
#include "host/portable/portable_audio_channel.h"
#include "host/portable/portable_selection_channel.h"
#include "host/portable/portable_window_channel.h"
#include "host/portable/test_hooks.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QRect>

#include <unistd.h>

#include <utility>

namespace quillon::host {

namespace {
// A call and its reply take two deliveries each way; a few more rounds cover calls that the
// delivered replies make in turn.
constexpr int kShutdownDeliveryRounds = 8;
}  // namespace

PortableHost::PortableHost(std::vector<std::string> arguments, QString libraryPath)
    : _arguments(std::move(arguments)), _loader(std::move(libraryPath)) {}

PortableHost::~PortableHost() { _tearDown(); }

bool PortableHost::start() {
    _view = std::make_unique<engine::EngineView>();
    _view->setWindowTitle(QString::fromLatin1(kWindowTitle));
    _view->setGeometry(QRect(kInitialWindowOrigin, kInitialWindowSize));
    QObject::connect(_view.get(), &engine::EngineView::closed, [] { QCoreApplication::exit(0); });

    engine::BinaryMessenger& hostSide = _messengers.hostSide();
    _windowManager = std::make_unique<engine::WindowManagerPlugin>(hostSide, *_view);
    // Before the application starts, so its first calls find every handler in place.
    _windowChannel = std::make_unique<PortableWindowChannel>(*_view, hostSide);
    _selection = std::make_unique<PortableSelectionChannel>(hostSide);
    _audio = std::make_unique<PortableAudioChannel>(hostSide);
    if (TestHooks::enabled()) {
        _hooks = std::make_unique<TestHooks>(*_windowChannel, STDIN_FILENO);
    }

    if (!_loader.start(_messengers.appSide(), _view.get(), _arguments)) {
        _error = _loader.errorString();
        _tearDown();
        return false;
    }
    // The application shows the window once it has laid it out and published its regions; a
    // window shown here would appear first at the placeholder place and size, take clicks over
    // all of it, and jump when the first layout arrives.
    return true;
}

void PortableHost::_tearDown() {
    if (_view) {
        // Replies already on their way (the application hides the window as it asks to end) are
        // delivered first: a call whose reply never comes would leave its caller suspended.
        for (int round = 0; round < kShutdownDeliveryRounds; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
    _hooks.reset();
    _audio.reset();
    _selection.reset();
    _windowChannel.reset();
    _windowManager.reset();
    _view.reset();
}

}  // namespace quillon::host
