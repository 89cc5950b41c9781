// StartupGate: holds the backend client's requests while the application starts, until its
// window has been shown.
//
// The first requests (the saved meetings, among others) are made on the views' first turns,
// while the window is still being placed through the host, and the first of them opens the
// network library (network_on_demand.cpp): that made the orb wait for a library it did not need.
// So the application's entry closes the gate before it builds anything and the shell opens it
// once the window shows. A gate left closed opens by itself after kLongest (scaled), so a show
// that never comes cannot keep the application off the network. Open unless closed: tests and
// tools that make a client of their own never meet it.
//
// Process-wide; UI thread only.
#pragma once

#include <QObject>

#include <QCoroTask>

#include <chrono>

class QTimer;

namespace quillon {

class StartupGate : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kLongest{2'000};

    static void close();
    static void open();
    static bool isOpen();
    // Resumes once the gate is open; at once when it is.
    static QCoro::Task<> whenOpen();

Q_SIGNALS:
    void opened();

private:
    StartupGate() = default;
    static StartupGate& instance();

    bool _open = true;
    QTimer* _fallback = nullptr;
};

}  // namespace quillon
