/*
 * Shows a QFileDialog and turns its signals into the result of a coroutine. Each public operation
 * gets a dialog from makeDialog, sets its mode and awaits run, which opens it and suspends until
 * the finished or destroyed signal settles a shared DialogAnswer. The first signal wins, and the
 * coroutine resumes from the event loop, not inside the signal. run then schedules the dialog's
 * deletion and gives back at least one file, or nothing.
 */
#include "app/core/window/qt_file_dialog_service.h"

#include <QFileDialog>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>

namespace quillon {

namespace {

struct DialogAnswer {
    // Empty both before the answer and after a cancel; `done` tells the two apart.
    std::optional<QStringList> files;
    bool done = false;
    std::coroutine_handle<> waiter;

    // Can be called twice: after `finished`, the deletion run schedules emits `destroyed`, and
    // `done` makes that second call a no-op.
    void settle(std::optional<QStringList> answer) {
        if (done) return;
        done = true;
        files = std::move(answer);
        // From the event loop, so the dialog finishes its own signal (or its destruction) first.
        QTimer::singleShot(0, [h = std::exchange(waiter, nullptr)] {
            if (h) h.resume();
        });
    }
};

// Holds a plain pointer: the awaiting frame keeps the state alive (see app/core/kit/async.h).
struct DialogAnswerAwaiter {
    DialogAnswer* state;
    // An answer that came before the await had no waiter to resume, so the coroutine must not
    // suspend then.
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    void await_resume() const noexcept {}
};

}  // namespace

QtFileDialogService::QtFileDialogService(QWidget* owner) : _owner(owner) {}

QFileDialog* QtFileDialogService::makeDialog(const std::vector<FileTypeGroup>& groups) {
    auto* dialog = new QFileDialog(_owner.data());
    // The dialog must outlive its closing: run deletes it with deleteLater once the answer is in.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
#ifndef Q_OS_WIN
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
#endif
    QStringList filters;
    for (const FileTypeGroup& group : groups) filters.append(fileTypeFilter(group));
    if (!filters.isEmpty()) dialog->setNameFilters(filters);
    return dialog;
}

QCoro::Task<std::optional<QStringList>> QtFileDialogService::run(QFileDialog* dialog) {
    auto state = std::make_shared<DialogAnswer>();
    // Becomes null if the dialog is destroyed while run waits, so neither the handler nor the
    // cleanup below touches a dead dialog.
    QPointer<QFileDialog> guard(dialog);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [state, guard](int result) {
        if (result == QDialog::Accepted && guard) {
            state->settle(guard->selectedFiles());
        } else {
            state->settle(std::nullopt);
        }
    });
    // The owner went (and took the dialog with it): cancelled.
    QObject::connect(dialog, &QObject::destroyed, [state] { state->settle(std::nullopt); });
    _open = dialog;
    dialog->open();
    co_await DialogAnswerAwaiter{state.get()};
    if (guard) guard->deleteLater();
    std::optional<QStringList> files = state->files;
    // An accepted dialog with no files counts as cancelled; openFile and chooseSaveLocation rely
    // on this when they call first().
    if (files && files->isEmpty()) files.reset();
    co_return files;
}

QCoro::Task<std::optional<QString>> QtFileDialogService::openFile(std::vector<FileTypeGroup> groups) {
    QFileDialog* dialog = makeDialog(groups);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    const std::optional<QStringList> files = co_await run(dialog);
    if (!files) co_return std::nullopt;
    QString first = files->first();
    co_return first;
}

QCoro::Task<std::optional<QStringList>> QtFileDialogService::openFiles(std::vector<FileTypeGroup> groups) {
    QFileDialog* dialog = makeDialog(groups);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    co_return co_await run(dialog);
}

QCoro::Task<std::optional<QString>> QtFileDialogService::chooseSaveLocation(QString suggestedName, FileTypeGroup group) {
    QFileDialog* dialog = makeDialog({group});
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Completes a typed name without a suffix: with "docx" first in the list, "report" is returned
    // as "report.docx".
    if (!group.extensions.isEmpty()) dialog->setDefaultSuffix(group.extensions.first());
    dialog->selectFile(suggestedName);
    const std::optional<QStringList> files = co_await run(dialog);
    if (!files) co_return std::nullopt;
    QString path = files->first();
    co_return path;
}

}  // namespace quillon
