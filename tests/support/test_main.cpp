// The main of every Qt test: one QApplication on the offscreen platform for the whole run,
// created before any test so widgets, fonts and timers behave as in the application.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QUILLON_TEST_MODE", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName("QuillonAI-tests");
    QApplication::setOrganizationName("QuillonAI-tests");
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
