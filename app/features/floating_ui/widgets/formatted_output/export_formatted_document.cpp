/*
 * Carries a formatted text from the choice of format to a saved file in one coroutine: sheet,
 * render, download, content check, save dialog, write. The caller's widget may be destroyed during
 * each wait, so a QPointer to it is checked before the next step. The ways out differ: no answer
 * when there is nobody to tell or nothing was chosen, a plain message, or a message marked as a
 * failure.
 */
#include "app/features/floating_ui/widgets/formatted_output/export_formatted_document.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/brindlex_api.h"
#include "app/core/files/safe_save_name.h"
#include "app/core/files/save_bytes.h"
#include "app/core/kit/text.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_export_sheet.h"
#include "app/providers.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

namespace quillon {

namespace {

constexpr char kDocumentType[] = "report";

bool isAsciiWord(QChar c) {
    // The ranges are spelled out because QChar::isLetterOrNumber also accepts letters such as "é",
    // which the stem must not keep.
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// Whatever is not "pdf" is labelled Word, so the caller must let only "docx" and "pdf" get this
// far.
QString groupLabel(const QString& format) { return format == u"pdf" ? QStringLiteral("PDF") : QStringLiteral("Word"); }

FormattedExportOutcome said(const char* message) { return {.message = QString::fromLatin1(message)}; }

FormattedExportOutcome failure(QString message) { return {.message = std::move(message), .failed = true}; }

}  // namespace

// "My Tool (v2)" becomes "My-Tool-v2". A hyphen in the input is kept and ends a run of white
// space, so "a - b" becomes "a---b".
QString safeName(const QString& stem) {
    QString out;
    bool inSpace = false;
    for (const QChar c : trimWhiteSpace(stem)) {
        // The rule's "\s" is ECMAScript's: ASCII spaces, no-break space and the Unicode spaces.
        if (isEcmaWhiteSpace(c.unicode())) {
            if (!inSpace) out.append(u'-');
            inSpace = true;
            continue;
        }
        // A removed character does not end a run of white space: "a ( b" has one run.
        if (!isAsciiWord(c) && c != u'-') continue;
        inSpace = false;
        out.append(c);
    }
    return out.isEmpty() ? QString::fromLatin1(kDefaultExportStem) : out;
}

bool hasFormatSignature(const QByteArray& bytes, const QString& format) {
    if (bytes.isEmpty()) return false;
    // The length is given explicitly, and a match shows only a ZIP start, not that the archive
    // holds a Word document.
    if (format == u"docx") return bytes.startsWith(QByteArray("PK\x03\x04", 4));
    // The whole marker must lie inside the window, so with 1024 bytes it can start at offset 1019
    // at the latest.
    if (format == u"pdf") return bytes.left(kPdfSignatureWindowBytes).contains("%PDF-");
    return false;
}

// The strings are taken by value, so the coroutine owns them across its waits. `ref` stays a
// reference that is first read after the sheet closes, so the container must live until then
// unless the caller goes first.
QCoro::Task<std::optional<FormattedExportOutcome>> exportFormattedDocument(QWidget* caller, ProviderContainer& ref,
                                                                           QString fileStem, QString text,
                                                                           QString title) {
    // Tested before the caller and the sheet, so blank text gets its message without asking for a
    // format.
    const QString trimmedText = trimWhiteSpace(text);
    if (trimmedText.isEmpty()) co_return said(kNothingToExportMessage);
    if (!caller) co_return std::nullopt;
    const QPointer<QWidget> alive(caller);
    PanelDialogHost* host = workspaceDialogHost(caller);
    if (!host) co_return std::nullopt;

    const QVariant chosen = co_await host->exec(new FormattedExportSheet, {.kind = PanelDialogKind::bottomSheet});
    // An invalid value means the sheet closed without a choice, which gets no message.
    if (!alive || !chosen.isValid()) co_return std::nullopt;
    const QString format = chosen.toString();
    // The same string goes on to serve as the render format, the signature to test and the file
    // extension.
    if (format != u"docx" && format != u"pdf") co_return std::nullopt;

    QString trimmedTitle = trimWhiteSpace(title);
    if (trimmedTitle.isEmpty()) trimmedTitle = QString::fromLatin1(kDefaultExportTitle);

    // Every failure from here on becomes a message; nothing is written before the last step.
    std::optional<FormattedExportOutcome> outcome;
    try {
        // Held for the whole export, so a container torn down meanwhile cannot free it under us.
        const std::shared_ptr<BrindlexApi> api = ref.get(apiClientProvider);
        const std::shared_ptr<FileDialogService> dialogs = ref.get(fileDialogProvider);
        const DocumentFileInfo info = co_await api->renderDocument(kDocumentType, format.toStdString(),
                                                                   trimmedText.toStdString(), trimmedTitle.toStdString());
        if (!alive) co_return std::nullopt;
        // Without an id the download would ask for the folder of all documents.
        if (info.id().empty()) co_return failure(QString::fromLatin1(kExportFailedMessage));
        const QByteArray bytes = co_await api->downloadDocument(info.id());
        if (!alive) co_return std::nullopt;
        // A JSON error sent as a success, or an empty reply, is not the file: save nothing.
        if (!hasFormatSignature(bytes, format)) co_return failure(QString::fromLatin1(kExportFailedMessage));

        // safeName never returns an empty stem, so the test below is for what safeSaveName leaves
        // of it.
        QString stem = safeSaveName(safeName(fileStem));
        if (stem.isEmpty()) stem = QString::fromLatin1(kDefaultExportStem);
        FileTypeGroup group;
        group.label = groupLabel(format);
        group.extensions.append(format);
        const std::optional<QString> path = co_await dialogs->saveLocation(stem + u'.' + format, std::move(group));
        if (!alive) co_return std::nullopt;
        // No path means the user cancelled the dialog; the downloaded bytes are dropped.
        if (!path) co_return said(kExportCancelledMessage);
        if (!saveBytes(*path, bytes)) co_return failure(QString::fromLatin1(kExportFailedMessage));
        outcome = FormattedExportOutcome{.message = QStringLiteral("Saved formatted ") + format.toUpper() + u'.'};
    } catch (const ApiException& error) {
        outcome = failure(QString::fromStdString(error.message()));
    } catch (...) {
        outcome = failure(QString::fromLatin1(kExportFailedMessage));
    }
    // The catch blocks set an outcome without looking at the caller, so a wait that ended in an
    // exception is checked here.
    if (!alive) co_return std::nullopt;
    co_return outcome;
}

}  // namespace quillon
