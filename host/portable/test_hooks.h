// TestHooks: a test-only control line into the running portable host, so end-to-end tests can
// drive what a user would do at the desktop (choose a tray command, press the global shortcut,
// change the screens) and learn when the window is up, without any desktop tools.
//
// Off unless the environment holds QUILLON_TEST_HOOKS=1. Then the host reads commands from its
// standard input, one a line:
//     tray <show|hide|settings|exit>   the host calls onTrayAction with that text
//     hotkey                           the host calls onHotkey
//     displays                         the host calls onDisplaysChanged
//     snapshot <path>                  the whole screen as the display server has it, as PNG
// and reports on standard output, one line each, prefixed "quillon-test: ":
//     shown <x,y,w,h>                  the window was shown, with its geometry then (logical)
//     regions <x,y,w,h;...>            the application published its clickable rectangles
//     snapshot <path>                  the snapshot was written ("snapshot-failed <path>" if not)
//     unknown <line>                   a command it did not understand
// Owned by PortableHost; UI thread only.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace quillon::host {

class PortableWindowChannel;

inline constexpr char kTestHooksVariable[] = "QUILLON_TEST_HOOKS";

class TestHooks : public QObject {
    Q_OBJECT

public:
    static bool enabled();

    // Reads commands from `inputFd` (standard input in the host).
    TestHooks(PortableWindowChannel& channel, int inputFd, QObject* parent = nullptr);
    ~TestHooks() override;

    // One command line, as read from the input.
    void handleCommand(const QString& line);

private:
    void _readInput();
    static void _report(const QString& line);

    PortableWindowChannel& _channel;
    int _inputFd;
    std::unique_ptr<QSocketNotifier> _notifier;
    QByteArray _pending;
};

}  // namespace quillon::host
