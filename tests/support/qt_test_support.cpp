/*
 * Runs the Qt event loop in short slices, until a condition holds or a set time is over.
 */
#include "tests/support/qt_test_support.h"

namespace quillon::test {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // With a limit of 0 the condition is asked twice and no events run.
        if (clock.elapsed() >= limit.count()) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void processEventsFor(std::chrono::milliseconds duration) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

}  // namespace quillon::test
