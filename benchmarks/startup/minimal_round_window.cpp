// The peer the start-up and idle-memory figures are measured against: the least a Qt Widgets
// program does to show one round window like the orb (frameless, translucent, always on top,
// a painted disc). It links only Qt Widgets and takes no arguments.
#include "benchmarks/startup/round_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    quillon::bench::RoundWindow window;
    window.show();
    return QApplication::exec();
}
