/*
 * Delegates to createUniqueFolder under the fixed parent and records only successful results, in
 * creation order.
 */
#include "app/core/files/fake_temporary_folder_service.h"

namespace quillon {

std::optional<QString> FakeTemporaryFolderService::create(const QString& prefix) {
    std::optional<QString> folder = createUniqueFolder(_parent, prefix);
    if (folder) _created.append(*folder);
    return folder;
}

}  // namespace quillon
