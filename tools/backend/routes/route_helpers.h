// Helpers shared by the resource and file route areas of the stand-in backend: reading members
// of JSON bodies with the backend's validation errors, the store of files (uploads and the files
// the routes produce) with their downloads, the stand-in's plain "rendering" of documents, and
// the access-code check of the owner and developer areas.
//
// Files live in the MemoryStore (area "files" of the install that made them), so a reset of the
// backend forgets them with everything else. The client uploads and downloads without its
// install key, so a file is found by its id alone from a request without a key; a request that
// carries a key sees its own files and the anonymous uploads, never another install's files.
// Free functions; used on the backend's one thread.
#pragma once

#include "tools/backend/backend_settings.h"
#include "tools/backend/json_text.h"
#include "tools/backend/request.h"
#include "tools/backend/response.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::backend {

class MemoryStore;
struct BackendContext;

// --- JSON bodies ------------------------------------------------------------------------------

// The member as text: the fallback when it is missing or null; 422 "validation_error" when it
// holds another type.
std::string textMember(const Json& body, std::string_view key, const std::string& fallback = {});
// The member as text that is not blank after trimming (returned trimmed); 422 otherwise.
std::string requiredText(const Json& body, std::string_view key);
bool boolMember(const Json& body, std::string_view key, bool fallback);
// A list of texts; missing or null gives an empty list, anything else but a list of texts 422.
std::vector<std::string> textListMember(const Json& body, std::string_view key);
// An object member; missing or null gives an empty object, another type 422.
Json objectMember(const Json& body, std::string_view key);

std::string trimmed(const std::string& text);
// Now, in UTC, as ISO 8601 with milliseconds and "Z".
std::string nowIso();
// Lines of a text, trimmed, without the blank ones.
QStringList contentLines(const QString& text);
// Up to `count` sentences of a text, as written.
QStringList sentences(const QString& text, int count);
// The sections of a text as the document reader finds them: a mark-up heading or a line holding
// a known section name ("Methods", "2. Results:") starts one; text before the first belongs to none.
struct TextSection {
    QString name;
    QString text;
};
std::vector<TextSection> textSections(const QString& text);
// The first `count` words of a text, joined with single spaces.
QString firstWords(const QString& text, int count);
// One CSV line (RFC 4180): fields with a comma, quote or line break are quoted.
QString csvRow(const QStringList& fields);
// A file-name stem from a title: the characters a file name cannot hold become "-"; blank gives
// `fallback`.
QString safeFileStem(const QString& title, const QString& fallback);
// 404 "not_found" with "No <what> with the id "<id>".".
[[noreturn]] void notFound(std::string_view what, const std::string& id);
// The id of a path parameter, decoded.
std::string pathId(const Request& request, const char* name = "id");

// --- Office texts ------------------------------------------------------------------------------

// The six meeting documents ("meeting_notes", "meeting_agenda", "meeting_decisions",
// "meeting_actions", "meeting_followup", "meeting_briefing") as the office assistant and the
// meeting note-taker write them from a source text: decisions are the sentences that say
// something was agreed, actions those that give someone something to do.
bool isMeetingDocument(const std::string& appId);
QStringList decisionSentences(const QString& source);
QStringList actionSentences(const QString& source);
// The name an action sentence opens with ("Ana will ..."), else "[Owner]".
QString actionOwner(const QString& sentence);
QString meetingDocumentText(const std::string& appId, const QString& source);
// Content in the light mark-up as CSV: a table's rows cell by cell, any other text one line per
// row under the heading "Text".
QString markupAsCsv(const QString& content);

// --- Files ------------------------------------------------------------------------------------

// Which download route serves a stored file.
enum class FileFamily {
    file,          // GET /api/v1/files/{id}: uploads and produced data files
    document,      // GET /api/v1/documents/{id}/file
    presentation,  // GET /api/v1/presentations/{id}/file
};

struct StoredFile {
    std::string id;
    FileFamily family = FileFamily::file;
    std::string kind;  // "reader", "sheets", or what produced it ("tasks", "render", ...)
    QString filename;
    QByteArray contentType;
    QByteArray bytes;
    QString owner;  // the install key of the request that made it; empty for anonymous uploads
    std::string createdAt;

    QString extension() const;  // lower case, without the dot; empty when the name has none
    // The content as text when it is text (valid UTF-8 without NUL bytes), else none.
    std::optional<QString> text() const;
};

// Keeps a file under a new id made from `idPrefix`; returns it as stored.
StoredFile keepFile(MemoryStore& store, const QString& owner, FileFamily family, std::string kind,
                    const QString& filename, const QByteArray& contentType, const QByteArray& bytes,
                    std::string_view idPrefix = "file");
std::optional<StoredFile> findFile(const MemoryStore& store, const QString& requester, const std::string& id,
                                   std::optional<FileFamily> family = std::nullopt);
// As findFile; 404 "file_not_found" when there is none.
StoredFile requireFile(const MemoryStore& store, const QString& requester, const std::string& id,
                       std::optional<FileFamily> family = std::nullopt);
// The text of a stored file for the reading routes: the file itself when it is text, else a
// sentence that says what the stand-in could not read.
QString readableText(const StoredFile& file);

// The file's bytes with its Content-Type and a Content-Disposition that cannot break the head.
Response fileDownload(const StoredFile& file);
QByteArray contentTypeFor(const QString& filename);
// {"id", "file_id", "filename", "format", "size", "kind"}: what an import or an export answers.
Json fileInfoJson(const StoredFile& file);

// The "file" part of a multipart import, kept as an upload of that kind; 422 when the form has
// no file part named "file", the part is empty, or `extensions` is not empty and the file name
// ends in none of them (lower case, without the dot).
StoredFile importUpload(BackendContext& context, const Request& request, const std::string& kind,
                        const QStringList& extensions = {});

// Bytes of a produced file of that format ("docx", "pdf", "pptx", "xlsx", "csv", "txt") with
// the given title and text. Text formats hold exactly the text; the office formats are the
// stand-in's placeholder: the right signature followed by the title and the text in UTF-8.
QByteArray renderedBytes(const QString& format, const QString& title, const QString& text);

// --- Access codes -----------------------------------------------------------------------------

// Refuses a request to an owner or developer area: 403 "<feature>_disabled" while the feature is
// off; when it requires a code, 401 "<feature>_code_required" for a missing or blank header and
// 403 "<feature>_code_invalid" for a wrong one. The code is compared in constant time and never
// appears in a reply.
void requireAccessCode(const Request& request, const BackendSettings::Feature& feature,
                       const QByteArray& header, std::string_view featureName, std::string_view label);

}  // namespace quillon::backend
