#include "app/core/window/system_document_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace quillon {

bool SystemDocumentOpener::open(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
#ifdef Q_OS_WIN
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#else
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty()) return false;
    // The absolute path: a name that begins with "-" must not read as an option.
    return QProcess::startDetached(program, {QFileInfo(path).absoluteFilePath()});
#endif
}

}  // namespace quillon
