/*
 * Turns a studio's rendered bytes into a file and the result into a sentence for the user. Saving
 * is a single write with one line for either outcome. Opening runs folder, write, then open, and
 * returns at the first step that fails, so a later step can rely on the earlier ones.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/studio_file_export.h"

#include "app/core/files/save_bytes.h"
#include "app/core/files/temporary_folder_service.h"
#include "app/core/kit/provider_container.h"
#include "app/core/window/document_opener.h"
#include "app/providers.h"

#include <QDir>

#include <memory>

namespace quillon {

namespace {

QString couldNotSave(const QString& path) { return QStringLiteral("Could not save ") + path + u'.'; }

}  // namespace

QString saveChosenFile(const QString& path, const QByteArray& bytes) {
    return saveBytes(path, bytes) ? QStringLiteral("Saved ") + path : couldNotSave(path);
}

StudioOpenOutcome openInNewFolder(ProviderContainer& ref, const QString& folderPrefix, const QString& name,
                                  const QByteArray& bytes) {
    const std::shared_ptr<TemporaryFolderService> folders = ref.get(temporaryFolderProvider);
    const std::optional<QString> folder = folders->create(folderPrefix);
    // No file path exists yet, so the message names the temporary directory and path stays empty.
    if (!folder) return {.opened = false, .path = {}, .failure = couldNotSave(QDir::toNativeSeparators(QDir::tempPath()))};
    const QString path = QDir::toNativeSeparators(QDir(*folder).filePath(name));
    if (!saveBytes(path, bytes)) return {.opened = false, .path = path, .failure = couldNotSave(path)};
    // The file is already written here, so a refused open still returns its path.
    if (!ref.get(documentOpenerProvider)->open(path)) {
        return {.opened = false,
                .path = path,
                .failure = QStringLiteral("Could not open ") + path + QStringLiteral(" with its default application.")};
    }
    return {.opened = true, .path = path, .failure = {}};
}

}  // namespace quillon
