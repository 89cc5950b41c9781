#include "app/core/files/temporary_folder_service.h"

#include <QDir>
#include <QTemporaryDir>

namespace quillon {

std::optional<QString> createUniqueFolder(const QString& parent, const QString& prefix) {
    if (parent.isEmpty()) return std::nullopt;
    // QTemporaryDir makes the name unique and creates the folder (owner-only) in one step.
    QTemporaryDir folder(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!folder.isValid()) return std::nullopt;
    folder.setAutoRemove(false);
    return folder.path();
}

}  // namespace quillon
