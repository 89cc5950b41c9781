// FileDialogService: the system's open and save dialogs, for every view that lets the user pick
// a file to read or a place to save one.
//
// Each call is a task that ends when the user has answered: the chosen path(s), or nothing when
// the dialog was cancelled. The dialog never runs a nested event loop, so the rest of the
// application (streams, timers, the window host) runs on while it is open, and the caller must
// check that it still lives once the task ends. A group is one named file type ("Word" with
// "docx"); a save dialog takes one group, whose first extension is added to a name typed without
// one. Production: QtFileDialogService; tests and the default graph: FakeFileDialogService.
// Owned by the provider container (fileDialogProvider); UI thread only.
#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon {

struct FileTypeGroup {
    QString label;
    // Without the dot: "docx", "csv".
    QStringList extensions;

    bool operator==(const FileTypeGroup&) const = default;
};

// "Word (*.docx)": the filter line a dialog shows for the group (every file when it names no
// extension).
QString fileTypeFilter(const FileTypeGroup& group);
// `path` with "." and the group's first extension added when its file name has no extension.
QString withDefaultSuffix(const QString& path, const FileTypeGroup& group);

class FileDialogService {
public:
    virtual ~FileDialogService() = default;

    virtual QCoro::Task<std::optional<QString>> openFile(std::vector<FileTypeGroup> groups) = 0;
    virtual QCoro::Task<std::optional<QStringList>> openFiles(std::vector<FileTypeGroup> groups) = 0;
    // The place to save a file, offered as `suggestedName`; a name the user typed without an
    // extension gets the group's. An empty answer counts as cancelled.
    QCoro::Task<std::optional<QString>> saveLocation(QString suggestedName, FileTypeGroup group);

protected:
    // The dialog itself; saveLocation completes its answer.
    virtual QCoro::Task<std::optional<QString>> chooseSaveLocation(QString suggestedName, FileTypeGroup group) = 0;
};

}  // namespace quillon
