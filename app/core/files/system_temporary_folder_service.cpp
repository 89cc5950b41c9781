/*
 * Makes each folder under QDir::tempPath(), asked for anew on every call.
 */
#include "app/core/files/system_temporary_folder_service.h"

#include <QDir>

namespace quillon {

std::optional<QString> SystemTemporaryFolderService::create(const QString& prefix) {
    return createUniqueFolder(QDir::tempPath(), prefix);
}

}  // namespace quillon
