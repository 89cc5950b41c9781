// exportFormattedDocument: the one "Download" path of the workspaces' formatted results. The user
// picks Word or PDF in a bottom sheet over the caller's workspace; the backend renders the
// mark-up text as a "report" document, the file is downloaded, the save dialog offers a name
// made from `fileStem`, and the bytes are saved atomically (saveBytes) where the user chose.
//
// Answers the message and whether it is a failure, or nothing when the sheet was dismissed or
// the caller went away meanwhile (then no dialog opens for it and nothing is written). The saved,
// cancelled and nothing-to-export messages are no failures. A failed backend call answers the
// ApiException's message; anything else that fails, including a reply that is not a file of the
// chosen format, answers kExportFailedMessage and writes nothing. Both are failures. The
// render and the download run before the save dialog. UI thread only; the write runs on it too,
// bounded by what one download under its time limit brings.
#pragma once

#include "app/core/kit/provider_container.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace quillon {

inline constexpr char kNothingToExportMessage[] = "Nothing to export yet.";
inline constexpr char kExportCancelledMessage[] = "Download cancelled.";
inline constexpr char kExportFailedMessage[] = "Could not export the formatted document.";
inline constexpr char kDefaultExportTitle[] = "Research output";
inline constexpr char kDefaultExportStem[] = "research-output";
// How far into a PDF its "%PDF-" marker may lie (readers accept leading bytes before it).
inline constexpr qsizetype kPdfSignatureWindowBytes = 1024;

struct FormattedExportOutcome {
    QString message;
    bool failed = false;

    bool operator==(const FormattedExportOutcome&) const = default;
};

QCoro::Task<std::optional<FormattedExportOutcome>> exportFormattedDocument(QWidget* caller, ProviderContainer& ref,
                                                                           QString fileStem, QString text,
                                                                           QString title);

// The file stem from a tool id or label: trimmed; everything but ASCII letters, digits, "_",
// white space and "-" removed; each run of white space made one "-"; "research-output" when
// nothing is left. Letter case is kept.
QString safeName(const QString& stem);

// Whether `bytes` can be a file of `format` ("docx": a ZIP container; "pdf": "%PDF-" within the
// first kPdfSignatureWindowBytes). Empty bytes never are.
bool hasFormatSignature(const QByteArray& bytes, const QString& format);

}  // namespace quillon
