// The last step of a studio's Save and Open: writing the rendered file and, for Open, handing it
// to the default application, with the line the studio shows for it.
//
// Save writes where the user chose, through saveBytes, so "Saved" is said only once the file is
// on disk. Open writes into a new folder of its own for each request (TemporaryFolderService,
// named by the caller's prefix): a file still open from an earlier Open may be locked by its
// application, two files of one title must not overwrite each other, and a shared temporary
// folder must not hold a predictable name. UI thread (the provider container's services).
#pragma once

#include <QByteArray>
#include <QString>

namespace quillon {

class ProviderContainer;

// "Saved <path>", or "Could not save <path>." when the file could not be written.
QString saveChosenFile(const QString& path, const QByteArray& bytes);

struct StudioOpenOutcome {
    bool opened = false;
    // The file written (native separators); empty when no folder could be made.
    QString path;
    // Why it did not open; empty when it did.
    QString failure;
};

// Writes `bytes` as `name` into a new folder and asks the opener to open it.
StudioOpenOutcome openInNewFolder(ProviderContainer& ref, const QString& folderPrefix, const QString& name,
                                  const QByteArray& bytes);

}  // namespace quillon
