// The application library's entry: the one symbol the engine resolves in data/app.so.
//
// It prepares the window through the engine's window-management service (always on top; a
// failure there is ignored), then runs BrindlexApp inside a provider container whose two host
// services are bound to the host's channels. The host's arguments arrive here and are not read.
#include "app/app.h"
#include "app/core/kit/async.h"
#include "app/core/kit/channel_call.h"
#include "app/core/kit/provider_container.h"
#include "app/core/kit/startup_gate.h"
#include "app/providers.h"
#include "engine/core/channels.h"
#include "engine/view/app_entry.h"
#include "engine/view/window_manager_plugin.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <type_traits>

namespace {

using namespace quillon;

QCoro::Task<> configureFloatingWindow(engine::BinaryMessenger& messenger) {
    engine::MethodChannel channel(messenger, engine::kWindowManagerChannelName);
    // Both calls are awaited in order; an error reply, or an engine without the service, only
    // means the window lacks this setting (showing it without activation still puts it on top).
    try {
        co_await invokeChannelMethod(channel, "ensureInitialized");
        co_await invokeChannelMethod(channel, "setAlwaysOnTop", engine::EncodableValue(true));
    } catch (...) {
    }
}

// What the application is while the engine's view lives: the provider container and the root
// view. A child of the view, made before anything the application puts on it, so the engine's
// teardown of the view deletes it first; it then removes the views before it disposes of the
// services they use.
class ApplicationScope : public QObject {
public:
    ApplicationScope(engine::BinaryMessenger& messenger, QWidget* view) : QObject(view), _messenger(messenger), _view(view) {}

    ~ApplicationScope() override {
        delete _app;
        if (_container) {
            _container->dispose();
        }
    }

    void start() { runDetached(run(QPointer<ApplicationScope>(this))); }

private:
    static QCoro::Task<> run(QPointer<ApplicationScope> self) {
        co_await configureFloatingWindow(self->_messenger);
        if (!self || !self->_view) {
            co_return;
        }
        self->_container = std::make_unique<ProviderContainer>();
        installHostOverrides(*self->_container, self->_messenger);
        installWindowOverrides(*self->_container, self->_view);
        self->_app = new BrindlexApp(*self->_container, BrindlexApp::exitProcess, self->_view);
        self->_app->show();
    }

    engine::BinaryMessenger& _messenger;
    QPointer<QWidget> _view;
    std::unique_ptr<ProviderContainer> _container;
    QPointer<BrindlexApp> _app;
};

}  // namespace

extern "C" QUILLON_APP_ENTRY_EXPORT int quillon_app_main(const engine::QuillonAppContext* context) {
    static_assert(std::is_same_v<decltype(&quillon_app_main), engine::QuillonAppEntry>);
    // An engine older than this library hands over a shorter context: refuse it rather than read
    // past its end.
    if (context == nullptr || context->structSize < sizeof(engine::QuillonAppContext) ||
        context->messenger == nullptr || context->view == nullptr) {
        return 2;
    }
    try {
        // Backend calls wait until the shell has shown the window (the shell opens the gate).
        StartupGate::close();
        auto* scope = new ApplicationScope(*context->messenger, context->view);
        scope->start();
        return 0;
    } catch (...) {
        return 1;
    }
}
