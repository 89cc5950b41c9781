// SystemTemporaryFolderService: the production TemporaryFolderService, in the system's
// temporary folder (TEMP on Windows, TMPDIR or /tmp elsewhere). UI thread.
#pragma once

#include "app/core/files/temporary_folder_service.h"

namespace quillon {

class SystemTemporaryFolderService : public TemporaryFolderService {
public:
    std::optional<QString> create(const QString& prefix) override;
};

}  // namespace quillon
