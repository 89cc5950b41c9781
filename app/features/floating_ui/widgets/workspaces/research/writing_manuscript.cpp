#include "app/features/floating_ui/widgets/workspaces/research/writing_manuscript.h"

#include "app/core/api/api_client.h"
#include "app/core/api/api_exception.h"
#include "app/core/kit/provider_container.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_frame.h"
#include "app/providers.h"

#include <memory>
#include <utility>

namespace quillon {

namespace {

const char* const kReaderArea = "reader";

}  // namespace

WritingManuscript::WritingManuscript(ProviderContainer& ref) : _ref(ref) {}

void WritingManuscript::drop() {
    _fileName.reset();
    _text.clear();
    _sections.clear();
    _scope = QString::fromLatin1(kWholeScope);
}

WritingManuscript::Outcome WritingManuscript::choose(const QString& scope) {
    _scope = scope;
    if (_text.isEmpty()) return {};
    Outcome outcome{.original = textForScope(_text, _sections, scope), .note = QString()};
    const qsizetype length = _text.size();
    if (scope == QLatin1String(kWholeScope) && length >= kLongManuscriptLength) {
        outcome.note = QStringLiteral("Whole document is long (") + QString::number(length) +
                       QStringLiteral(" characters). Consider a section for faster, safer edits.");
    } else if (_fileName) {
        outcome.note = QStringLiteral("Working on ") + scopeLabel(scope) + QStringLiteral(" from ") + *_fileName + u'.';
    }
    return outcome;
}

QCoro::Task<std::optional<QString>> WritingManuscript::pick() {
    // Held for the whole dialog, so a container torn down meanwhile cannot free it under it.
    const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
    std::vector<FileTypeGroup> groups;
    groups.push_back({.label = QStringLiteral("Manuscript"),
                      .extensions = {QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("txt")}});
    std::optional<QString> path;
    try {
        path = co_await dialogs->openFile(std::move(groups));
    } catch (...) {
        path.reset();
    }
    co_return path;
}

QString WritingManuscript::beginReading(const QString& path) {
    _reading = true;
    return QStringLiteral("Reading ") + uploadNameOf(path) + QStringLiteral("\u2026");
}

QCoro::Task<WritingManuscript::Outcome> WritingManuscript::read(OperationRunner::Operation op, QString path) {
    const QString name = uploadNameOf(path);
    // Held for the whole upload, so a container torn down meanwhile cannot free it under it.
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    Outcome outcome;
    std::optional<DocumentTextResult> result;
    QString failure;
    // A manuscript that cannot be read says so in the note line, in the backend's words or else
    // in a sentence of its own, never in the general failure words of an operation.
    try {
        const StoredUpload upload =
            co_await api->importAnalysis(UploadSource::fromFile(path), name.toStdString(), kReaderArea);
        if (!op) co_return outcome;
        result = co_await api->readDocumentText(upload.id());
    } catch (const ApiException& error) {
        failure = QString::fromStdString(error.message());
        if (failure.trimmed().isEmpty()) failure = QString::fromUtf8(kManuscriptUnreadableMessage);
    } catch (...) {
        failure = QString::fromUtf8(kManuscriptUnreadableMessage);
    }
    if (!op) co_return outcome;
    _reading = false;

    const QString text = result ? QString::fromStdString(result->text()) : QString();
    if (!result || text.trimmed().isEmpty()) {
        // A scanned PDF or a blank file has nothing to work on: the earlier manuscript and the
        // Original stay, rather than being emptied under a note that says it loaded.
        outcome.note = result ? QString::fromUtf8(kManuscriptUnreadableMessage) : failure;
        co_return outcome;
    }
    _fileName = name;
    _text = text;
    _sections = result->sections();
    _scope = defaultScope(*result);
    outcome.original = textForScope(_text, _sections, _scope);
    outcome.note = _sections.size() < 2
                       ? QStringLiteral("Loaded ") + name + QStringLiteral(" into Original.")
                       : QStringLiteral("Loaded ") + name +
                             QStringLiteral(". Choose a section if you do not want the whole file.");
    co_return outcome;
}

}  // namespace quillon
