/*
 * Turns request input into checked values, and source text into office documents and stored files.
 * Bad input leaves by a thrown RouteError that carries the HTTP status and an error code, so a
 * caller goes on only with usable values. An upload runs from importUpload to keepFile, which
 * writes it as a JSON entry with base64 data in the owner's "files" area; findFile scans those
 * areas and rebuilds a StoredFile for fileDownload or readableText. Meeting texts are cut by
 * sentences, filtered by keyword patterns and laid out by meetingDocumentText in the light mark-up
 * that markupAsCsv can read back. Lasting data sits in the MemoryStore passed in; what is static
 * here is compiled patterns.
 */
#include "tools/backend/routes/route_helpers.h"

#include "tools/backend/backend_context.h"
#include "tools/backend/memory_store.h"
#include "tools/backend/multipart_parser.h"
#include "tools/backend/route_error.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace quillon::backend {

namespace {

// The names are written into stored entries by keepFile and read back by familyFrom, so a new
// family needs a line in both functions.
const char* familyName(FileFamily family) {
    switch (family) {
        case FileFamily::file: return "file";
        case FileFamily::document: return "document";
        case FileFamily::presentation: return "presentation";
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new family is left out.
    return "file";
}

// Any unknown or absent name becomes the plain file family, the same default that fileFromJson
// passes in.
FileFamily familyFrom(const std::string& name) {
    if (name == "document") return FileFamily::document;
    if (name == "presentation") return FileFamily::presentation;
    return FileFamily::file;
}

// Joins key and reason with one space: "title" and "is required." give "title is required.". Being
// noreturn, it lets the readers below use the value straight after their type check.
[[noreturn]] void invalid(std::string_view key, const std::string& what) {
    throw RouteError(422, "validation_error", std::string(key) + " " + what);
}

// The reverse of the entry keepFile writes. The owner is not part of the entry but comes from the
// area it was found in, and "size" is not read because the decoded bytes give it.
StoredFile fileFromJson(const std::string& id, const QString& owner, const Json& entry) {
    StoredFile file;
    file.id = id;
    file.family = familyFrom(entry.value("family", std::string("file")));
    file.kind = entry.value("kind", std::string());
    file.filename = fromStd(entry.value("filename", std::string()));
    file.contentType = QByteArray::fromStdString(entry.value("content_type", std::string()));
    file.bytes = QByteArray::fromBase64(QByteArray::fromStdString(entry.value("data", std::string())));
    file.owner = owner;
    file.createdAt = entry.value("created_at", std::string());
    return file;
}

// Of the combinations, one is refused: both keys are set and they differ, as with owner "a" and
// requester "b".
bool visibleTo(const QString& owner, const QString& requester) {
    return requester.isEmpty() || owner.isEmpty() || owner == requester;
}

// A file name for the Content-Disposition fallback: ASCII only, and nothing that could end the
// quoted string or the header line.
QByteArray asciiFilename(const QString& filename) {
    // Works on UTF-16 units: "Zürich.pdf" becomes "Z_rich.pdf", and a character outside the basic
    // plane becomes two underscores. Control characters, CR and LF among them, are replaced too.
    // An empty name gives "download", so the quoted string is not left blank.
    QByteArray out;
    for (const QChar c : filename) {
        const char16_t u = c.unicode();
        out.append(u < 0x20 || u >= 0x7f || u == u'"' || u == u'\\' ? '_' : static_cast<char>(u));
    }
    return out.isEmpty() ? QByteArray("download") : out;
}

}  // namespace

// --- JSON bodies ------------------------------------------------------------------------------

std::string textMember(const Json& body, std::string_view key, const std::string& fallback) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return fallback;
    if (!it->is_string()) invalid(key, "must be text.");
    return it->get<std::string>();
}

// Missing, null and blank all reach the same "is required." reply, because textMember turns the
// first two into an empty text. A member of another type is refused earlier, with "must be text.".
std::string requiredText(const Json& body, std::string_view key) {
    const std::string value = trimmed(textMember(body, key));
    if (value.empty()) invalid(key, "is required.");
    return value;
}

// Nothing is converted: 1 or "true" in place of true is refused with 422.
bool boolMember(const Json& body, std::string_view key, bool fallback) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return fallback;
    if (!it->is_boolean()) invalid(key, "must be true or false.");
    return it->get<bool>();
}

std::vector<std::string> textListMember(const Json& body, std::string_view key) {
    std::vector<std::string> out;
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return out;
    if (!it->is_array()) invalid(key, "must be a list of texts.");
    for (const Json& item : *it) {
        // One wrong item refuses the whole list, a null item included; no partial list is
        // returned.
        if (!item.is_string()) invalid(key, "must be a list of texts.");
        out.push_back(item.get<std::string>());
    }
    return out;
}

Json objectMember(const Json& body, std::string_view key) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return Json::object();
    if (!it->is_object()) invalid(key, "must be an object.");
    return *it;
}

// Goes through QString so that trimming follows Qt's notion of white space, which covers Unicode
// spaces as well as the ASCII ones.
std::string trimmed(const std::string& text) {
    return toStd(fromStd(text).trimmed());
}

std::string nowIso() {
    return toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
}

// Trimming also takes off the "\r" of CRLF text, so splitting at "\n" is enough for both line
// endings.
QStringList contentLines(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(u'\n')) {
        const QString t = line.trimmed();
        if (!t.isEmpty()) out.append(t);
    }
    return out;
}

QStringList sentences(const QString& text, int count) {
    // The look-behind keeps the closing mark with its sentence: "Done. Ana will call.\nNext" gives
    // "Done.", "Ana will call." and "Next". "2.5" stays whole since no white space follows the
    // dot, while an abbreviation such as "e.g. this" is cut.
    static const QRegularExpression kSentenceEnd(QStringLiteral("(?<=[.!?])\\s+|\\n+"));
    QStringList out;
    for (const QString& piece : text.split(kSentenceEnd, Qt::SkipEmptyParts)) {
        const QString t = piece.trimmed();
        if (t.isEmpty()) continue;
        out.append(t);
        if (out.size() >= count) break;
    }
    return out;
}

QString firstWords(const QString& text, int count) {
    // simplified() first turns each run of white space, line breaks included, into one space, so
    // the split sees clean word limits.
    QStringList words = text.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.size() > count) words = words.mid(0, count);
    return words.join(u' ');
}

QString csvRow(const QStringList& fields) {
    QStringList out;
    for (const QString& field : fields) {
        const bool quote =
            field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r');
        // Quotes inside a field are doubled before it is wrapped: say "hi", Bob becomes "say
        // ""hi"", Bob". The copy is needed because replace() changes the string in place.
        out.append(quote ? u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"' : field);
    }
    return out.join(u',');
}

QString safeFileStem(const QString& title, const QString& fallback) {
    QString out;
    for (const QChar c : title.trimmed()) {
        const bool bad = c.unicode() < 0x20 || QStringLiteral("<>:/\\|?*\"").contains(c);
        out.append(bad ? QChar(u'-') : c);
    }
    out = out.trimmed();
    return out.isEmpty() ? fallback : out;
}

void notFound(std::string_view what, const std::string& id) {
    throw RouteError(404, "not_found", "No " + std::string(what) + " with the id \"" + id + "\".");
}

std::string pathId(const Request& request, const char* name) {
    return toStd(request.param(QString::fromLatin1(name)));
}

// --- Office texts ------------------------------------------------------------------------------

namespace {

// Shared limit for the keyword matches, the agenda items, the discussion points of the minutes and
// the points to raise of a briefing.
constexpr int kMaxDocumentPoints = 8;

// Keeps source order and stops at the limit, so decisionSentences and actionSentences return the
// first eight matches at most.
QStringList matching(const QStringList& items, const QRegularExpression& pattern) {
    QStringList out;
    for (const QString& item : items) {
        if (item.contains(pattern)) out.append(item);
        if (out.size() >= kMaxDocumentPoints) break;
    }
    return out;
}

// The replacement sentence becomes a bullet itself, so a section is a list whether or not anything
// was found.
QString bulletsOr(const QStringList& items, const QString& whenEmpty) {
    if (items.isEmpty()) return QStringLiteral("- ") + whenEmpty;
    QStringList lines;
    for (const QString& item : items) lines.append(QStringLiteral("- ") + item);
    return lines.join(u'\n');
}

// Matches whole words, so "disagreed" does not count as "agreed". It looks at keywords and not at
// meaning.
const QRegularExpression& decisionPattern() {
    static const QRegularExpression p(
        QStringLiteral("\\b(agreed|decided|approved|will go with|confirmed)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return p;
}

// Overlaps with the decision pattern: "We will go with plan B." matches there by the phrase and
// here by "will", so it appears in both lists.
const QRegularExpression& actionPattern() {
    static const QRegularExpression p(
        QStringLiteral(
            "\\b(will|to do|todo|action|follow up|needs to|should|by (monday|tuesday|wednesday|thursday|"
            "friday|next week|tomorrow))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return p;
}

}  // namespace

QString actionOwner(const QString& sentence) {
    static const QRegularExpression kOwner(QStringLiteral("^([A-Z][a-z]+)\\s+(will|to|should|needs to)\\b"));
    const auto m = kOwner.match(sentence);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("[Owner]");
}

QStringList decisionSentences(const QString& source) {
    return matching(sentences(source, 10000), decisionPattern());
}

QStringList actionSentences(const QString& source) {
    return matching(sentences(source, 10000), actionPattern());
}

// Exact, case-sensitive match. An id added here also needs a branch in meetingDocumentText, or it
// is written as minutes.
bool isMeetingDocument(const std::string& appId) {
    for (const char* id : {"meeting_notes", "meeting_agenda", "meeting_decisions", "meeting_actions",
                           "meeting_followup", "meeting_briefing"}) {
        if (appId == id) return true;
    }
    return false;
}

// Picks the layout by id; "meeting_notes" has no branch of its own and takes the minutes at the
// end. The limit of 10000 sentences is there to mean the whole text, and the section limits are
// applied later.
QString meetingDocumentText(const std::string& appId, const QString& source) {
    const QStringList all = sentences(source, 10000);
    const QStringList decisions = decisionSentences(source);
    const QStringList actions = actionSentences(source);
    const QString noDecisions = QStringLiteral("No decision was recorded.");
    const QString noActions = QStringLiteral("No action was recorded.");
    if (appId == "meeting_agenda") {
        QStringList items;
        const QStringList lines = contentLines(source);
        // The agenda is built from lines instead of sentences: the first eight non-blank lines,
        // each cut to ten words. The number is filled in before the text, so a "%1" inside a line
        // is not taken for a placeholder.
        for (int i = 0; i < lines.size() && i < kMaxDocumentPoints; ++i) {
            items.append(QStringLiteral("%1. %2").arg(i + 1).arg(firstWords(lines[i], 10)));
        }
        return QStringLiteral("## Agenda\n\n") +
               (items.isEmpty() ? QStringLiteral("1. [Topic]") : items.join(u'\n'));
    }
    if (appId == "meeting_decisions") {
        // Both texts go into one arg() call, which fills the placeholders in a single pass. With
        // chained calls, a "%2" inside a decision would be replaced by the actions.
        return QStringLiteral("## Decisions\n\n%1\n\n## Actions\n\n%2")
            .arg(bulletsOr(decisions, noDecisions), bulletsOr(actions, noActions));
    }
    if (appId == "meeting_actions") {
        QStringList rows{QStringLiteral("| Action | Owner | Due |"), QStringLiteral("|---|---|---|")};
        for (const QString& action : actions) {
            // A "|" within the sentence would open another cell, so it becomes "/". The sentence
            // cannot hold a "\n", because sentences() cuts there, and the row stays on one line.
            rows.append(QStringLiteral("| %1 | %2 | [Date] |")
                            .arg(QString(action).replace(u'|', u'/'), actionOwner(action)));
        }
        // Tests the actions and not the rows, which already hold the two header lines.
        if (actions.isEmpty()) rows.append(QStringLiteral("| %1 | | |").arg(noActions));
        return QStringLiteral("## Action register\n\n") + rows.join(u'\n');
    }
    if (appId == "meeting_followup") {
        return QStringLiteral(
                   "Hello all,\n\nThank you for your time today. These are the next steps:\n\n%1\n\n"
                   "Best regards,\n[Your name]")
            .arg(bulletsOr(actions, noActions));
    }
    if (appId == "meeting_briefing") {
        // The first three sentences form the paragraph and up to eight more become bullets. Of
        // twelve sentences, 1 to 3 are the briefing, 4 to 11 the points, and the twelfth is left
        // out.
        return QStringLiteral("## Briefing\n\n%1\n\n## Points to raise\n\n%2")
            .arg(all.mid(0, 3).join(u' '),
                 bulletsOr(all.mid(3, kMaxDocumentPoints), QStringLiteral("Nothing further.")));
    }
    // Minutes, and any other meeting text.
    return QStringLiteral("## Minutes\n\n### Discussion\n\n%1\n\n### Decisions\n\n%2\n\n### Actions\n\n%3")
        .arg(bulletsOr(all.mid(0, kMaxDocumentPoints), QStringLiteral("Nothing was discussed.")),
             bulletsOr(decisions, noDecisions), bulletsOr(actions, noActions));
}

// "| A | B |", "|---|---|" and "| 1 | 2 |" become the rows A,B and 1,2, each ended by CRLF. Empty
// content gives the "Text" heading alone.
QString markupAsCsv(const QString& content) {
    static const QRegularExpression kSeparatorRow(QStringLiteral("^\\|?\\s*:?-{2,}"));
    QStringList rows;
    const QStringList lines = contentLines(content);
    // A table means that each non-blank line is a table row or a heading, with at least one row.
    // The action register, a heading above a table, qualifies; a single ordinary line makes the
    // whole content plain text.
    const bool table = !lines.isEmpty() && std::all_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith(u'|') || l.startsWith(u'#');
    }) && std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(u'|'); });
    if (!table) rows.append(csvRow({QStringLiteral("Text")}));
    for (const QString& line : lines) {
        if (table) {
            // In a table, headings and separator rows carry no data and are dropped. The separator
            // test looks at the start of the line, so a row whose first cell begins with two
            // dashes is dropped too.
            if (!line.startsWith(u'|') || line.contains(kSeparatorRow)) continue;
            QString inner = line;
            // Takes one bar from each end, so the split yields no extra outer cells while cells
            // that are really empty remain: "|| x |" gives an empty cell and "x".
            if (inner.startsWith(u'|')) inner.remove(0, 1);
            if (inner.endsWith(u'|')) inner.chop(1);
            QStringList cells;
            for (const QString& cell : inner.split(u'|')) cells.append(cell.trimmed());
            rows.append(csvRow(cells));
        } else {
            rows.append(csvRow({line}));
        }
    }
    return rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// --- Files ------------------------------------------------------------------------------------

QString StoredFile::extension() const {
    // Uses the last dot: "data.tar.GZ" gives "gz", and a name that ends in a dot gives an empty
    // text.
    const qsizetype dot = filename.lastIndexOf(u'.');
    return dot < 0 ? QString() : filename.mid(dot + 1).toLower();
}

std::optional<QString> StoredFile::text() const {
    // NUL is valid UTF-8, so the decoder alone would accept such binary data as text.
    if (bytes.contains('\0')) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The type must be QString and not auto: the decoder returns a proxy that decodes when
    // converted, and hasError() means something only after that.
    const QString decoded = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return decoded;
}

// Builds the returned file and the stored entry from the same values, so a later findFile gives
// back the same content. An empty content type is replaced by one derived from the file name.
StoredFile keepFile(MemoryStore& store, const QString& owner, FileFamily family, std::string kind,
                    const QString& filename, const QByteArray& contentType, const QByteArray& bytes,
                    std::string_view idPrefix) {
    StoredFile file;
    file.id = store.newId(idPrefix);
    file.family = family;
    file.kind = std::move(kind);
    file.filename = filename;
    file.contentType = contentType.isEmpty() ? contentTypeFor(filename) : contentType;
    file.bytes = bytes;
    file.owner = owner;
    file.createdAt = nowIso();

    Json entry;
    entry["family"] = familyName(family);
    // Reads file.kind because the parameter was moved from above.
    entry["kind"] = file.kind;
    entry["filename"] = toStd(filename);
    entry["content_type"] = file.contentType.toStdString();
    entry["size"] = bytes.size();
    entry["created_at"] = file.createdAt;
    // JSON holds text only; the store is a JSON tree, so the bytes travel as base64.
    entry["data"] = bytes.toBase64().toStdString();
    store.area(owner, "files")[file.id] = std::move(entry);
    return file;
}

std::optional<StoredFile> findFile(const MemoryStore& store, const QString& requester, const std::string& id,
                                   std::optional<FileFamily> family) {
    // The id does not tell which install owns the file, so the areas are searched one after
    // another, skipping those the requester may not see.
    for (const QString& owner : store.installKeys()) {
        if (!visibleTo(owner, requester)) continue;
        const Json* files = store.findArea(owner, "files");
        if (!files) continue;
        const auto it = files->find(id);
        if (it == files->end()) continue;
        StoredFile file = fileFromJson(id, owner, *it);
        // The id was found but belongs to another download route. The search ends here as if there
        // were no file, so a presentation's id gets a 404 where a document is asked for.
        if (family && file.family != *family) return std::nullopt;
        return file;
    }
    return std::nullopt;
}

// An absent id, another install's file and a file of the wrong family all give the same reply.
StoredFile requireFile(const MemoryStore& store, const QString& requester, const std::string& id,
                       std::optional<FileFamily> family) {
    if (auto file = findFile(store, requester, id, family)) return *file;
    throw RouteError(404, "file_not_found", "No file with the id \"" + id + "\".");
}

QString readableText(const StoredFile& file) {
    // Tests whether there is text, not whether it is empty: an empty file returns an empty text
    // and not the sentence below.
    if (const auto text = file.text()) return *text;
    const QString format = file.extension().isEmpty() ? QStringLiteral("binary") : file.extension().toUpper();
    return QStringLiteral("%1 holds %2 bytes of %3 content, which the stand-in backend does not read.")
        .arg(file.filename)
        .arg(file.bytes.size())
        .arg(format);
}

Response fileDownload(const StoredFile& file) {
    Response response = Response::bytes(200, file.bytes, file.contentType);
    // Sends the name twice: a plain ASCII form for simple clients and the full name,
    // percent-encoded as UTF-8, in filename*. "Zürich.pdf" travels as "Z_rich.pdf" and
    // "Z%C3%BCrich.pdf".
    response.headers.add("Content-Disposition", "attachment; filename=\"" + asciiFilename(file.filename) +
                                                    "\"; filename*=UTF-8''" +
                                                    QUrl::toPercentEncoding(file.filename));
    return response;
}

// Works from the name alone, with the same last-dot rule as StoredFile::extension. Unknown or
// missing extensions get the generic binary type.
QByteArray contentTypeFor(const QString& filename) {
    const qsizetype dot = filename.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : filename.mid(dot + 1).toLower();
    if (ext == u"pdf") return "application/pdf";
    if (ext == u"docx") return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    if (ext == u"pptx") return "application/vnd.openxmlformats-officedocument.presentationml.presentation";
    if (ext == u"xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (ext == u"csv") return "text/csv; charset=utf-8";
    if (ext == u"txt") return "text/plain; charset=utf-8";
    if (ext == u"md") return "text/markdown; charset=utf-8";
    if (ext == u"json") return "application/json";
    return "application/octet-stream";
}

Json fileInfoJson(const StoredFile& file) {
    Json out;
    out["id"] = file.id;
    out["file_id"] = file.id;
    out["filename"] = toStd(file.filename);
    out["format"] = toStd(file.extension());
    out["size"] = file.bytes.size();
    out["kind"] = file.kind;
    return out;
}

// All checks come before keepFile, so a refused upload leaves nothing in the store.
StoredFile importUpload(BackendContext& context, const Request& request, const std::string& kind,
                        const QStringList& extensions) {
    const std::vector<MultipartParser::Part> parts = MultipartParser::parse(request);
    const MultipartParser::Part* part = MultipartParser::find(parts, QStringLiteral("file"));
    // Must stay ahead of the use of part->filename, which is dereferenced below without a further
    // test.
    if (!part || !part->isFile()) {
        throw RouteError(422, "validation_error", "The upload needs a file part named \"file\".");
    }
    if (part->body.isEmpty()) throw RouteError(422, "validation_error", "The uploaded file is empty.");
    QString filename = part->filename->trimmed();
    // The substitute name has no dot, so an import that limits its extensions still refuses a
    // nameless file.
    if (filename.isEmpty()) filename = QStringLiteral("upload");
    const qsizetype dot = filename.lastIndexOf(u'.');
    // The name's extension is lowered before the comparison, so "Report.PDF" passes a list that
    // holds "pdf". An empty list accepts any name.
    if (!extensions.isEmpty() && (dot < 0 || !extensions.contains(filename.mid(dot + 1).toLower()))) {
        throw RouteError(
            422, "validation_error",
            "This import takes " + toStd(extensions.join(QStringLiteral(", ")).toUpper()) + " files.");
    }
    // A missing or generic type says nothing about the content, so the file name decides; a more
    // specific type from the client is kept.
    const QByteArray type =
        part->contentType.isEmpty() ||
                part->contentType.compare("application/octet-stream", Qt::CaseInsensitive) == 0
            ? contentTypeFor(filename)
            : part->contentType;
    return keepFile(context.store, request.installKey(), FileFamily::file, kind, filename, type, part->body);
}

QByteArray renderedBytes(const QString& format, const QString& title, const QString& text) {
    const QByteArray body = (title.isEmpty() ? text : title + QStringLiteral("\n\n") + text).toUtf8();
    // Returns the text without the title, which would otherwise become a stray first row or line.
    if (format == u"csv" || format == u"txt" || format == u"md") return text.toUtf8();
    if (format == u"pdf") return "%PDF-1.4\n% Quillon stand-in rendering\n" + body + "\n%%EOF\n";
    // DOCX, PPTX and XLSX are ZIP containers; the signature is what file-type sniffers check.
    return QByteArray("PK\x03\x04", 4) + "Quillon stand-in " + format.toUtf8() + "\n" + body;
}

// --- Access codes -----------------------------------------------------------------------------

void requireAccessCode(const Request& request, const BackendSettings::Feature& feature,
                       const QByteArray& header, std::string_view featureName, std::string_view label) {
    // Copied to std::string so that they can be joined with +: a feature name "lab" yields the
    // codes "lab_disabled", "lab_code_required" and "lab_code_invalid". The label appears in the
    // message only.
    const std::string name(featureName);
    const std::string what(label);
    // The switch is tested before the code, so a feature that is off answers 403 whatever the
    // header holds.
    if (!feature.enabled) throw RouteError(403, name + "_disabled", "The " + what + " is turned off.");
    if (!feature.codeRequired()) return;
    const QByteArray given = request.headers.value(header).trimmed();
    if (given.isEmpty()) throw RouteError(401, name + "_code_required", "Enter the " + what + " code.");
    const QByteArray expected = feature.code.toUtf8();
    // Constant time over the longer of the two, so the reply time says nothing about the code.
    const qsizetype n = std::max(given.size(), expected.size());
    // Starts at 1 when the lengths differ, which decides the result before any byte is compared.
    // The loop below pads the shorter value with zeros, and padding alone must not make two values
    // equal.
    unsigned difference = given.size() == expected.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const auto a = static_cast<unsigned char>(i < given.size() ? given[i] : 0);
        const auto b = static_cast<unsigned char>(i < expected.size() ? expected[i] : 0);
        // Collects differences without leaving the loop, so the number of rounds does not depend
        // on where the first wrong byte is. One differing bit anywhere leaves the result non-zero.
        difference |= static_cast<unsigned>(a ^ b);
    }
    if (difference != 0)
        throw RouteError(403, name + "_code_invalid", "That " + what + " code is not valid.");
}

}  // namespace quillon::backend
