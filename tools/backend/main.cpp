// quillon-backend: the stand-in backend as a program, for the local run and for UI tests.
//
//   quillon-backend [--port N] [--host 127.0.0.1|::1|localhost]
//
// Serves until SIGTERM or SIGINT. Once listening it prints "listening on <host>:<port>" and
// flushes, so a parent process started with --port 0 learns the port from the first line.
#include "tools/backend/backend_settings.h"
#include "tools/backend/stand_in_backend.h"
#include "tools/backend/unix_signal_quitter.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {
constexpr quint16 kDefaultPort = 8765;

QHostAddress parseHost(const QString& text) {
    if (text.compare(u"localhost", Qt::CaseInsensitive) == 0) return QHostAddress(QHostAddress::LocalHost);
    return QHostAddress(text);
}
}  // namespace

int main(int argc, char** argv) {
    using namespace quillon::backend;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillon-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in backend for Quillon AI (loopback only)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one."),
                                        QStringLiteral("port"), QString::number(kDefaultPort));
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("Loopback address to listen on."),
                                        QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    parser.addOption(portOption);
    parser.addOption(hostOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "quillon-backend: invalid port %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    const QHostAddress host = parseHost(parser.value(hostOption));
    if (host.isNull()) {
        std::fprintf(stderr, "quillon-backend: invalid host %s\n", qPrintable(parser.value(hostOption)));
        return 2;
    }

    // Before the "listening" line: a parent may signal as soon as it has read it.
    UnixSignalQuitter quitter;
    StandInBackend backend(BackendSettings::fromEnvironment());
    if (!backend.start(static_cast<quint16>(port), host)) {
        std::fprintf(stderr, "quillon-backend: %s\n", qPrintable(backend.errorString()));
        return 1;
    }
    const QString shownHost = host.protocol() == QAbstractSocket::IPv6Protocol
                                  ? u'[' + host.toString() + u']'
                                  : host.toString();
    std::printf("listening on %s:%u\n", qPrintable(shownHost), static_cast<unsigned>(backend.port()));
    std::fflush(stdout);

    const int code = QCoreApplication::exec();
    backend.stop();
    return code;
}
