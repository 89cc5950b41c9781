/*
 * One shared flag, timer and signal: close() clears the flag and arms the timer, open() undoes
 * both and wakes coroutines suspended in whenOpen().
 */
#include "app/core/kit/startup_gate.h"

#include "app/core/kit/async.h"

#include <QCoroSignal>
#include <QTimer>

namespace quillon {

StartupGate& StartupGate::instance() {
    // Never destroyed: a request may still wait on it while the process ends.
    static StartupGate* const gate = new StartupGate();
    return *gate;
}

void StartupGate::close() {
    StartupGate& gate = instance();
    gate._open = false;
    if (!gate._fallback) {
        gate._fallback = new QTimer(&gate);
        gate._fallback->setSingleShot(true);
        QObject::connect(gate._fallback, &QTimer::timeout, &gate, [] { open(); });
    }
    // Starting a running timer restarts it, so a repeated close() waits the full limit again.
    gate._fallback->start(scaledLimit(kLongest));
}

void StartupGate::open() {
    StartupGate& gate = instance();
    if (gate._fallback) gate._fallback->stop();
    if (gate._open) return;
    // Set before the signal, so a waiter resumed by it finds isOpen() true.
    gate._open = true;
    Q_EMIT gate.opened();
}

bool StartupGate::isOpen() { return instance()._open; }

QCoro::Task<> StartupGate::whenOpen() {
    if (isOpen()) co_return;
    co_await qCoro(&instance(), &StartupGate::opened);
}

}  // namespace quillon
