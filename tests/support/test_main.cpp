// The main of every Qt test: one QApplication on the offscreen platform for the whole run,
// created before any test so widgets, fonts and timers behave as in the application.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>

namespace {

// A test ends the way the application's turns end: deferred deletes run, and a wait that a
// closing view resumes from the event loop (a dialog, a cancelled operation) finishes, instead of
// staying suspended until the process exits and reading as a leak.
class DrainEventsAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 50) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QUILLON_TEST_MODE", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName("QuillonAI-tests");
    QApplication::setOrganizationName("QuillonAI-tests");
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DrainEventsAfterEachTest);
    return RUN_ALL_TESTS();
}
