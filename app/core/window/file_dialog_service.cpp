#include "app/core/window/file_dialog_service.h"

#include <QFileInfo>

#include <utility>

namespace quillon {

QString fileTypeFilter(const FileTypeGroup& group) {
    QStringList patterns;
    for (const QString& extension : group.extensions) patterns.append(QStringLiteral("*.") + extension);
    if (patterns.isEmpty()) patterns.append(QStringLiteral("*"));
    return group.label + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

QString withDefaultSuffix(const QString& path, const FileTypeGroup& group) {
    if (path.isEmpty() || group.extensions.isEmpty()) return path;
    if (!QFileInfo(path).suffix().isEmpty()) return path;
    // "report." has an empty suffix too: one dot is enough.
    return path.endsWith(u'.') ? path + group.extensions.first() : path + u'.' + group.extensions.first();
}

QCoro::Task<std::optional<QString>> FileDialogService::saveLocation(QString suggestedName, FileTypeGroup group) {
    // Native dialogs do not all honour a default suffix: the answer is completed here, once.
    std::optional<QString> path = co_await chooseSaveLocation(std::move(suggestedName), group);
    if (!path || path->isEmpty()) co_return std::nullopt;
    QString completed = withDefaultSuffix(*path, group);
    co_return completed;
}

}  // namespace quillon
