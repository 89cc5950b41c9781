#include "app/core/window/fake_file_dialog_service.h"

#include <QCoroTimer>

#include <chrono>
#include <utility>

namespace quillon {

namespace {

// Takes everything by value: the fake may be gone by the time the answer is delivered.
QCoro::Task<std::optional<QStringList>> answerLater(std::optional<QStringList> answer) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return answer;
}

}  // namespace

std::optional<QStringList> FakeFileDialogService::record(Request request) {
    _requests.push_back(std::move(request));
    if (onRequest) {
        // A copy: the callback may script further answers or replace itself.
        auto callback = onRequest;
        callback(_requests.back());
    }
    if (_answers.empty()) return std::nullopt;
    // Taken out as a plain list (a cancel reads as empty): moving the optional itself trips GCC's
    // maybe-uninitialized warning at -O3.
    QStringList files = std::move(_answers.front()).value_or(QStringList{});
    _answers.pop_front();
    if (files.isEmpty()) return std::nullopt;
    return files;
}

QCoro::Task<std::optional<QString>> FakeFileDialogService::openFile(std::vector<FileTypeGroup> groups) {
    Request request;
    request.groups = std::move(groups);
    const std::optional<QStringList> files = co_await answerLater(record(std::move(request)));
    if (!files) co_return std::nullopt;
    QString first = files->first();
    co_return first;
}

QCoro::Task<std::optional<QStringList>> FakeFileDialogService::openFiles(std::vector<FileTypeGroup> groups) {
    Request request;
    request.kind = RequestKind::openFiles;
    request.groups = std::move(groups);
    co_return co_await answerLater(record(std::move(request)));
}

QCoro::Task<std::optional<QString>> FakeFileDialogService::chooseSaveLocation(QString suggestedName, FileTypeGroup group) {
    Request request;
    request.kind = RequestKind::saveLocation;
    request.groups.push_back(std::move(group));
    request.suggestedName = std::move(suggestedName);
    const std::optional<QStringList> files = co_await answerLater(record(std::move(request)));
    if (!files) co_return std::nullopt;
    QString first = files->first();
    co_return first;
}

}  // namespace quillon
