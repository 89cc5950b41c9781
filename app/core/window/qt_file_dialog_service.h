// QtFileDialogService: the production FileDialogService on QFileDialog.
//
// Every dialog is a child of the owner window (the floating window), so it stays above that
// always-on-top window, and is shown with open(): window-modal, answered through its signals,
// never exec() or the static getters, whose nested event loop would run the application's other
// work re-entrantly. Windows gets the system's own dialog; elsewhere Qt's. A dialog whose owner
// goes while it is open ends as cancelled. Owned by the provider container; UI thread only.
#pragma once

#include "app/core/window/file_dialog_service.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

namespace quillon {

class QtFileDialogService : public FileDialogService {
public:
    explicit QtFileDialogService(QWidget* owner);

    QCoro::Task<std::optional<QString>> openFile(std::vector<FileTypeGroup> groups) override;
    QCoro::Task<std::optional<QStringList>> openFiles(std::vector<FileTypeGroup> groups) override;

    // The dialog open now, or null (tests answer it).
    QFileDialog* openDialog() const { return _open.data(); }

protected:
    QCoro::Task<std::optional<QString>> chooseSaveLocation(QString suggestedName, FileTypeGroup group) override;

private:
    QFileDialog* makeDialog(const std::vector<FileTypeGroup>& groups);
    // Shows `dialog` and ends with its chosen files, or nothing when it was cancelled or lost.
    QCoro::Task<std::optional<QStringList>> run(QFileDialog* dialog);

    QPointer<QWidget> _owner;
    QPointer<QFileDialog> _open;
};

}  // namespace quillon
