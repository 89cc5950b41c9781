// ResearchExportFile: a file that a grants or research communication tool generated on the backend
// (Word, Excel or PowerPoint), sent inside its result as base64, and the one routine that saves it
// where the user chooses.
//
// The backend's name is outside input: it goes through safeSaveName before it reaches the save
// dialog, and the dialog's type group takes its extension only when that is 1 to 10 ASCII letters
// or digits ("bin" otherwise, with ".bin" added to the name). The bytes are decoded strictly, so a
// damaged value is reported instead of saved as a broken file. The save is atomic (saveBytes): an
// earlier file at the place survives a failed write.
//
// Values and free functions; the save runs on the UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace quillon {

class ProviderContainer;

inline constexpr char kExportFileUnreadableMessage[] = "The export file in the result could not be read.";
inline constexpr char kExportFileFallbackExtension[] = "bin";
inline constexpr int kExportFileMaxExtensionLength = 10;

struct ResearchExportFile {
    QByteArray bytes;
    // Safe for the dialog and the disk; ends in "." + extension.
    QString name;
    // Lower or upper case as the backend sent it; the type group shows it in capitals.
    QString extension;

    bool operator==(const ResearchExportFile&) const = default;
};

// What a download ended with: a message for the status line, or a failure for the error line.
struct DownloadOutcome {
    QString message;
    bool failed = false;

    bool operator==(const DownloadOutcome&) const = default;
};

struct ResearchExportReading {
    std::optional<ResearchExportFile> file;
    // The result carried an export file whose bytes could not be decoded.
    bool unreadable = false;
};

// The export file of a result's content map: "export_bytes_base64" (a non-empty string) and
// "export_filename". Nothing when the content names no file.
ResearchExportReading readResearchExportFile(const Json& content, const QString& toolId);

// The name the dialog suggests for a sent name (empty when none was sent): cleaned, or the tool's
// id + ".bin" when nothing is left; ".bin" added when its extension is not usable.
QString researchExportName(const QString& sent, const QString& toolId);
// The extension of a name made by researchExportName.
QString researchExportExtension(const QString& name);

// Standard base64 with its padding, nothing else (no white space, no URL alphabet); none otherwise.
std::optional<QByteArray> decodeStrictBase64(const std::string& text);

// Opens the save dialog on the file's name with one type group (the extension in capitals) and
// writes the bytes where the user chose. Answers "Saved " + name + `savedSuffix`, or the failure
// "Could not save " + path + "." when the write failed; none when the dialog was cancelled or
// `caller` went away meanwhile.
QCoro::Task<std::optional<DownloadOutcome>> saveResearchExportFile(QWidget* caller, ProviderContainer& ref,
                                                                   ResearchExportFile file, QString savedSuffix);

}  // namespace quillon
