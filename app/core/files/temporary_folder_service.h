// TemporaryFolderService: makes a new, uniquely named folder for files handed to other programs
// (a document written for "Open"), one per request, named by the caller's prefix and a random
// suffix ("brindlex-doc-a1B2c3"). The folders are never removed: the program that opens the file
// may read it long after.
//
// Production: SystemTemporaryFolderService (the system's temporary folder); tests:
// FakeTemporaryFolderService. Owned by the provider container (temporaryFolderProvider); UI thread.
#pragma once

#include <QString>

#include <optional>

namespace quillon {

class TemporaryFolderService {
public:
    virtual ~TemporaryFolderService() = default;

    // The new folder's path, or none when it could not be made.
    virtual std::optional<QString> create(const QString& prefix) = 0;
};

// A new folder inside `parent` whose name is `prefix` and a random suffix; never removed.
std::optional<QString> createUniqueFolder(const QString& parent, const QString& prefix);

}  // namespace quillon
