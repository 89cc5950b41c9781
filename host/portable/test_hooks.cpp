/*
 * Lets a test steer the running host over a file descriptor and follow it on standard output.
 * Bytes arrive through a socket notifier on the event loop, gather in _pending until a line is
 * complete, and go to handleCommand, which calls the application through the window channel or
 * takes a snapshot. In the other direction, the channel's signals are printed as report lines. The
 * channel is held by reference and must outlive this object.
 */
#include "host/portable/test_hooks.h"

#include "engine/core/encodable_value.h"
#include "host/portable/portable_window_channel.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>

#include <unistd.h>

namespace quillon::host {

namespace {
constexpr std::size_t kReadChunkBytes = 4096;
}  // namespace

bool TestHooks::enabled() { return qEnvironmentVariable(kTestHooksVariable) == QStringLiteral("1"); }

TestHooks::TestHooks(PortableWindowChannel& channel, int inputFd, QObject* parent)
    : QObject(parent), _channel(channel), _inputFd(inputFd) {
    // Passing this as the context ends the connection when the hooks are destroyed, even though
    // the lambda captures nothing.
    QObject::connect(&_channel, &PortableWindowChannel::windowShown, this, [](const QRect& g) {
        _report(QStringLiteral("shown %1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
    });
    QObject::connect(&_channel, &PortableWindowChannel::clickableRegionsChanged, this, [](const QList<QRect>& regions) {
        QStringList parts;
        for (const QRect& r : regions) {
            parts << QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        _report(QStringLiteral("regions ") + parts.join(u';'));
    });
    _notifier = std::make_unique<QSocketNotifier>(_inputFd, QSocketNotifier::Read);
    QObject::connect(_notifier.get(), &QSocketNotifier::activated, this, [this] { _readInput(); });
}

TestHooks::~TestHooks() = default;

// Does one read for each activation, since a second could block the UI thread. If more is waiting,
// the notifier fires again.
void TestHooks::_readInput() {
    char buffer[kReadChunkBytes];
    const ssize_t count = ::read(_inputFd, buffer, sizeof buffer);
    if (count <= 0) {
        // End of input (or an error): nothing more will come.
        _notifier->setEnabled(false);
        return;
    }
    _pending.append(buffer, static_cast<qsizetype>(count));
    qsizetype end = 0;
    // A read may end inside a line or hold several. "tray sh" followed by "ow\nhotkey\n" gives two
    // commands, "tray show" and "hotkey". Splitting the bytes before decoding also keeps a UTF-8
    // character intact when it spans two reads.
    while ((end = _pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(_pending.left(end)).trimmed();
        _pending.remove(0, end + 1);
        if (!line.isEmpty()) {
            handleCommand(line);
        }
    }
}

void TestHooks::handleCommand(const QString& line) {
    const qsizetype space = line.indexOf(u' ');
    const QString verb = space < 0 ? line : line.left(space);
    // Everything after the first space is one argument, so a snapshot path may contain spaces.
    const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
    if (verb == QStringLiteral("tray") && !rest.isEmpty()) {
        _channel.notifyApp("onTrayAction", engine::EncodableValue(rest.toStdString()));
    } else if (verb == QStringLiteral("hotkey")) {
        _channel.notifyApp("onHotkey");
    } else if (verb == QStringLiteral("displays")) {
        _channel.notifyApp("onDisplaysChanged");
    } else if (verb == QStringLiteral("snapshot") && !rest.isEmpty()) {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QPixmap shot = screen != nullptr ? screen->grabWindow(0) : QPixmap();
        const bool saved = !shot.isNull() && shot.save(rest, "PNG");
        _report((saved ? QStringLiteral("snapshot ") : QStringLiteral("snapshot-failed ")) + rest);
    } else {
        // Also reached by tray or snapshot without an argument.
        _report(QStringLiteral("unknown ") + line);
    }
}

void TestHooks::_report(const QString& line) {
    std::printf("quillon-test: %s\n", line.toUtf8().constData());
    // Standard output is fully buffered when it is a pipe, so without the flush a waiting test
    // would not see the line in time.
    std::fflush(stdout);
}

}  // namespace quillon::host
