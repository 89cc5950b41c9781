// Pieces the research-tool behaviours of the stand-in backend share: the text a
// run was given (typed, or read from an upload), the "Inputs received" list
// that ends every answer, the export file a result carries when the client asks
// for one, and the 422 for bad inputs.
//
// An export is attached only when the run sends "export"; the value must be the
// tool's one format, and a tool without a format refuses it, so a client that
// asks for the wrong file finds out. The file travels in the content object as
// "export_bytes_base64" (padded standard base64), "export_filename" and
// "export_format". Free functions; used on the backend's one thread.
#pragma once

#include "tools/backend/routes/app_dispatch.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace quillon::backend {

// 422 "app_input_invalid" with the message.
[[noreturn]] void invalidInput(const std::string &message);

// The text of a stored upload: the file itself when it is text, the paragraphs
// of a Word file, else a sentence that says what the stand-in could not read.
QString uploadText(const StoredFile &file);

// The typed input `key` (trimmed) when it is not blank, else the text of `file`
// when there is one, else empty.
QString typedOrUploaded(const AppRun &run, const char *key,
                        const StoredFile *file);

// The upload `key` names (an id of the requester's own or an anonymous upload;
// 404 "file_not_found" otherwise), or none when the input is blank. For
// references the dispatch's resolver does not know ("call_file_id"); "file_id"
// is already in run.files.
std::optional<StoredFile> namedUpload(const AppRun &run, const char *key);

// "\n### Inputs received\n\n" and one "- key: value" line per input: long texts
// by their word count, upload references by the file's name.
std::string inputsReceived(const AppRun &run,
                           const std::vector<StoredFile> &uploads);

// The format the run asks for: empty when "export" was not sent; 422 when it
// names another format than `format` (empty: the tool offers none).
QString requestedExport(const AppRun &run, const QString &format);
// Puts the three export members into `content`.
void attachExport(Json &content, const QString &format, const QString &filename,
                  const QByteArray &bytes);

// Words of a text (runs without white space).
int wordCount(const QString &text);

} // namespace quillon::backend
