// FakeFileDialogService: the in-process FileDialogService of tests and of the default graph.
//
// Answers each request with the next scripted answer (a path, several paths, or a cancel) and
// cancels when nothing is scripted. Like a real dialog it answers in a later turn of the event
// loop, so a caller that goes away while "the dialog is open" is seen to go. Every request is
// recorded, and `onRequest` runs as each arrives (before its answer), for tests that act while
// the dialog is open. UI thread; owned by the provider container or the test.
#pragma once

#include "app/core/window/file_dialog_service.h"

#include <deque>
#include <functional>

namespace quillon {

class FakeFileDialogService : public FileDialogService {
public:
    enum class RequestKind { openFile, openFiles, saveLocation };

    struct Request {
        RequestKind kind = RequestKind::openFile;
        std::vector<FileTypeGroup> groups;
        // Save requests only.
        QString suggestedName;
    };

    QCoro::Task<std::optional<QString>> openFile(std::vector<FileTypeGroup> groups) override;
    QCoro::Task<std::optional<QStringList>> openFiles(std::vector<FileTypeGroup> groups) override;

    // Scripting: answers for the next requests, in order.
    void answerWith(QString path) { _answers.push_back(QStringList{std::move(path)}); }
    void answerWithFiles(QStringList paths) { _answers.push_back(std::move(paths)); }
    void answerCancel() { _answers.push_back(std::nullopt); }

    const std::vector<Request>& requests() const { return _requests; }
    std::function<void(const Request&)> onRequest;

protected:
    QCoro::Task<std::optional<QString>> chooseSaveLocation(QString suggestedName, FileTypeGroup group) override;

private:
    std::optional<QStringList> record(Request request);

    std::deque<std::optional<QStringList>> _answers;
    std::vector<Request> _requests;
};

}  // namespace quillon
