/*
 * Carries a termination signal from the handler into the Qt event loop through one process-wide
 * socket pair: the handler writes to end 0 and the notifier watches end 1. The pair exists before
 * the handlers are installed, and it is closed only after the default actions are back, so the
 * handler does not write to a closed descriptor.
 */
#include "tools/backend/unix_signal_quitter.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace quillon::backend {

#ifdef Q_OS_UNIX
namespace {
int gSignalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Nothing to do on failure: the pipe is full, so a quit is already on its way.
    [[maybe_unused]] const auto written = ::write(gSignalPipe[0], &byte, 1);
}
}  // namespace
#endif

UnixSignalQuitter::UnixSignalQuitter(QObject* parent) : QObject(parent) {
#ifdef Q_OS_UNIX
    // When no pair can be made, the descriptors stay at -1 and no handler is installed; the
    // destructor tests for that.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0) return;
    _notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, [] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(gSignalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
#endif
}

UnixSignalQuitter::~UnixSignalQuitter() {
#ifdef Q_OS_UNIX
    if (gSignalPipe[0] < 0) return;
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    delete _notifier;
    _notifier = nullptr;
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
#endif
}

}  // namespace quillon::backend
