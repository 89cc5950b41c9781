// QuillonAI on desktops other than Windows: the portable Qt host. It runs the application library
// so the application can be used and looked at; selection capture, the global shortcut and audio
// capture need the Windows host and are answered here as unavailable.
#include "host/portable/portable_host.h"

#include <QApplication>
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// An argument that is not valid UTF-8 becomes an empty string in its place, so the application
// receives only text it can read and every other argument keeps its position.
std::string utf8Argument(const char* raw) {
    const QByteArray bytes(raw);
    return QString::fromUtf8(bytes).toUtf8() == bytes ? bytes.toStdString() : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuillonAI"));
    // The process ends when the application asks for it or the window is closed, not when the
    // window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt has taken its own options out of argv by now; the rest goes to the application.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(utf8Argument(argv[i]));
    }

    quillon::host::PortableHost host(std::move(arguments));
    if (!host.start()) {
        std::fprintf(stderr, "QuillonAI: %s\n", host.errorString().toUtf8().constData());
        return 1;
    }
    return QApplication::exec();
}
