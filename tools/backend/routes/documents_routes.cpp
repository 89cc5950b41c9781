// The document studio: drafts from a brief, drafts combined from files, rendering to Word or
// PDF, and the rendered file.
//
//   POST /api/v1/documents/draft {"document_type", "instruction", "notes", "references",
//        "title"?, "use_llm"} -> {"document_type", "content": {"title", "questions",
//        "placeholders"}, "preview_text", "note", "used_llm": false}
//   POST /api/v1/documents/combine (multipart: fields "instruction"?, "title"?, file parts
//        "files") -> the same shape, with "content"."sources" the file names in order
//   POST /api/v1/documents/render {"document_type", "title", "preview_text", "format": "docx" |
//        "pdf"} -> {"id", "filename", "format", "size", "document_type"}
//   GET  /api/v1/documents/{id}/file -> the bytes (also of meeting and assistant exports)
//
// Drafts are laid out from the brief by document type, without a language model: the brief's
// lines become the document's points, and bracketed placeholders mark what the user still has
// to fill in (listed again as questions). Combining reads text, CSV and Word sources; renders are
// real Word and PDF files.
#include "tools/backend/backend_context.h"
#include "tools/backend/files/docx_text.h"
#include "tools/backend/files/rendered_document.h"
#include "tools/backend/multipart_parser.h"
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/route_helpers.h"

#include <QStringList>

namespace quillon::backend {

namespace {

// Lays out document drafts, combines uploaded files into one draft, renders text to a file and
// serves it back. The draft handler picks a layout by type, while combine builds its text from
// file sections; both shape their reply through draftJson and store nothing. Render does not look
// up an earlier draft: the client sends the text itself, and the result goes into the context's
// store under the caller's install key. The download handler reads from that same store, so the id
// in the render reply is what links the two calls.
constexpr int kTitleWords = 6;

struct DocumentType {
    const char* id;
    const char* label;
};

// Gives the ids that the draft and render routes accept and the label shown for each. A new id
// passes validation as soon as it is listed here, but gets the plain layout until layOut has a
// branch for it.
const std::vector<DocumentType>& documentTypes() {
    static const std::vector<DocumentType> types = {
        {"letter", "Letter"},
        {"memo", "Memo"},
        {"report", "Report"},
        {"proposal", "Proposal"},
        {"agenda", "Agenda"},
        {"minutes", "Meeting minutes"},
        {"sop", "SOP"},
        {"checklist", "Checklist"},
        {"notice", "Administrative notice"},
        {"combined", "Combined document"},
    };
    return types;
}

// The match is exact, so "Letter" is refused where "letter" is accepted. The returned reference
// points into the static table and can be held for as long as the caller likes.
const DocumentType& documentType(const std::string& id) {
    for (const DocumentType& type : documentTypes()) {
        if (id == type.id) return type;
    }
    throw RouteError(422, "validation_error", "Unknown document type \"" + id + "\".");
}

QString bullets(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) out.append(QStringLiteral("- ") + line);
    return out.join(u'\n');
}

QString numbered(const QStringList& lines) {
    QStringList out;
    // The number is filled in first and the user's line last, so a "%1" or "%2" inside the line is
    // not taken for a marker.
    for (int i = 0; i < lines.size(); ++i) out.append(QStringLiteral("%1. %2").arg(i + 1).arg(lines[i]));
    return out.join(u'\n');
}

// The two lists are not paired by index: minutes, for one, has three placeholders but two
// questions. A placeholder is spelled just as it stands in the text, so it can be found there.
struct Draft {
    QString text;
    QStringList placeholders;
    QStringList questions;
};

// Expects an id that documentType has already accepted, since an unknown one would quietly get the
// plain layout at the end. Layouts without anything to fill in leave both lists empty.
Draft layOut(const std::string& type, const QString& title, const QString& brief) {
    const QStringList lines = contentLines(brief);
    // Calling first() on an empty list is not allowed, hence the check. The mid(1) below needs
    // none, as it yields an empty list when there is no second line.
    const QString first = lines.isEmpty() ? QString() : lines.first();
    const QStringList rest = lines.mid(1);
    Draft d;
    if (type == "letter") {
        d.text = QStringLiteral("Dear [Recipient],\n\n%1\n\nKind regards,\n\n[Your name]")
                     .arg(lines.join(QStringLiteral("\n\n")));
        d.placeholders = {QStringLiteral("[Recipient]"), QStringLiteral("[Your name]")};
        d.questions = {QStringLiteral("Who is the letter addressed to?"),
                       QStringLiteral("Whose name goes under the letter?")};
    } else if (type == "memo") {
        // Both values go into one arg call, so a title that contains "%2" is kept as typed instead
        // of receiving the bullets.
        d.text = QStringLiteral("**To:** [Recipient]\n**From:** [Your name]\n**Subject:** %1\n\n%2")
                     .arg(title, bullets(lines));
        d.placeholders = {QStringLiteral("[Recipient]"), QStringLiteral("[Your name]")};
        d.questions = {QStringLiteral("Who receives the memo?")};
    } else if (type == "report") {
        // The first line becomes the summary and the others the findings: lines A, B, C give
        // summary A and findings B and C. With a single line there is no rest, so that line is
        // used in both places rather than leaving the findings empty. The proposal and sop layouts
        // split the same way.
        d.text = QStringLiteral("## Summary\n\n%1\n\n## Findings\n\n%2")
                     .arg(first, bullets(rest.isEmpty() ? lines : rest));
    } else if (type == "proposal") {
        d.text = QStringLiteral(
                     "## Proposal\n\n%1\n\n## Supporting points\n\n%2\n\n## Decision requested\n\n[Decision "
                     "needed]")
                     .arg(first, bullets(rest.isEmpty() ? lines : rest));
        d.placeholders = {QStringLiteral("[Decision needed]")};
        d.questions = {QStringLiteral("What decision do you need from the reader?")};
    } else if (type == "agenda") {
        d.text = QStringLiteral("## Agenda\n\n") + numbered(lines);
    } else if (type == "minutes") {
        d.text =
            QStringLiteral(
                "## Discussion\n\n%1\n\n## Decisions\n\n- [Decision]\n\n## Actions\n\n- [Owner]: [Action]")
                .arg(bullets(lines));
        // These strings repeat the bracketed words of the layout above, so a change to one has to
        // be made in the other.
        d.placeholders = {QStringLiteral("[Decision]"), QStringLiteral("[Owner]"),
                          QStringLiteral("[Action]")};
        d.questions = {QStringLiteral("What was decided?"), QStringLiteral("Who owns each action?")};
    } else if (type == "sop") {
        d.text = QStringLiteral("## Purpose\n\n%1\n\n## Steps\n\n%2")
                     .arg(first, numbered(rest.isEmpty() ? lines : rest));
    } else if (type == "checklist") {
        QStringList items;
        // The empty brackets are the mark-up of an unticked box, not a placeholder, so nothing is
        // listed for them.
        for (const QString& line : lines) items.append(QStringLiteral("- [ ] ") + line);
        d.text = items.join(u'\n');
    } else if (type == "notice") {
        d.text = QStringLiteral("## Notice\n\n%1\n\n**Audience:** [Audience]")
                     .arg(lines.join(QStringLiteral("\n\n")));
        d.placeholders = {QStringLiteral("[Audience]")};
        d.questions = {QStringLiteral("Who should see this notice?")};
    } else {
        // Of the listed types only "combined" ends up here: its lines become plain paragraphs.
        d.text = lines.join(QStringLiteral("\n\n"));
    }
    return d;
}

// The text of a source to combine: a Word file's paragraphs, else what the reading routes read.
QString sourceText(const StoredFile& source) {
    if (source.extension() == u"docx") {
        // The extension is only a hint from the file name. When docxText yields no text, the bytes
        // go on to readableText like those of any other source.
        if (const std::optional<QString> text = docxText(source.bytes)) return *text;
    }
    return readableText(source);
}

Json toJsonList(const QStringList& items) {
    // Starting from an array makes an empty list come out as []; a default Json would be null, and
    // clients would have to handle both.
    Json out = Json::array();
    for (const QString& item : items) out.push_back(toStd(item));
    return out;
}

// Gives draft and combine the same reply shape. Combine adds its "sources" to the returned object
// afterwards, so "content" has to remain an object.
Json draftJson(const std::string& type, const QString& title, const Draft& draft, const QString& note) {
    Json out;
    out["document_type"] = type;
    out["content"]["title"] = toStd(title);
    out["content"]["questions"] = toJsonList(draft.questions);
    out["content"]["placeholders"] = toJsonList(draft.placeholders);
    out["preview_text"] = toStd(draft.text);
    out["note"] = toStd(note);
    out["used_llm"] = false;
    return out;
}

}  // namespace

void registerDocumentsRoutes(Router& router, BackendContext& context) {
    router.post(QStringLiteral("/api/v1/documents/draft"), [](const Request& request) {
        const Json body = request.jsonObject();
        const std::string typeId = requiredText(body, "document_type");
        // Looked up before the title is built because its label is needed there; an unknown type
        // ends the request here with a 422.
        const DocumentType& type = documentType(typeId);
        const QString brief = fromStd(requiredText(body, "instruction"));
        // Checked for their types; the stand-in drafts from the brief alone.
        textMember(body, "notes");
        textMember(body, "references");
        boolMember(body, "use_llm", false);
        // Trimmed first, so a title of blanks counts as none. The default then joins the type's
        // label to the opening words of the brief, starting with "Memo: " for a memo.
        QString title = fromStd(trimmed(textMember(body, "title")));
        if (title.isEmpty())
            title = QString::fromUtf8(type.label) + QStringLiteral(": ") + firstWords(brief, kTitleWords);
        const Draft draft = layOut(typeId, title, brief);
        return Response::json(draftJson(
            typeId, title, draft,
            QStringLiteral("Laid out from your brief. Check the placeholders before you send it.")));
    });

    router.post(QStringLiteral("/api/v1/documents/combine"), [](const Request& request) {
        const std::vector<MultipartParser::Part> parts = MultipartParser::parse(request);
        // These are pointers to entries of parts, which therefore has to stay alive and unchanged
        // until the handler is done.
        const std::vector<const MultipartParser::Part*> files =
            MultipartParser::findAll(parts, QStringLiteral("files"));
        if (files.empty()) throw RouteError(422, "validation_error", "Add at least one file to combine.");
        const MultipartParser::Part* instructionPart =
            MultipartParser::find(parts, QStringLiteral("instruction"));
        const MultipartParser::Part* titlePart = MultipartParser::find(parts, QStringLiteral("title"));
        // Both fields are optional: find gives a null pointer for an absent one, which is treated
        // like blank text.
        const QString instruction = instructionPart ? instructionPart->text().trimmed() : QString();
        QString title = titlePart ? titlePart->text().trimmed() : QString();
        if (title.isEmpty()) title = QStringLiteral("Combined document");

        QStringList sections;
        QStringList sources;
        if (!instruction.isEmpty()) sections.append(QStringLiteral("*Purpose: %1*").arg(instruction));
        for (std::size_t i = 0; i < files.size(); ++i) {
            StoredFile source;
            // The name has to be settled before sourceText runs, because the extension decides how
            // the bytes are read. A part with a missing or blank name gets one ending in .txt and
            // so is not tried as Word. The number is the zero-based position among all files: an
            // unnamed third file becomes "source-2.txt".
            source.filename = files[i]->filename && !files[i]->filename->trimmed().isEmpty()
                                  ? files[i]->filename->trimmed()
                                  : QStringLiteral("source-%1.txt").arg(i);
            source.bytes = files[i]->body;
            sources.append(source.filename);
            // Sections follow the order of the parts, with the purpose line, if there is one,
            // ahead of them. Name and text are filled in by one arg call, so percent markers in a
            // file name stay as they are.
            sections.append(
                QStringLiteral("## %1\n\n%2").arg(source.filename, sourceText(source).trimmed()));
        }
        // Only the text is set; nothing in a combined document is left to fill in, so questions
        // and placeholders go out as empty lists.
        Draft draft;
        draft.text = sections.join(QStringLiteral("\n\n"));
        Json out = draftJson("combined", title, draft,
                             QStringLiteral("Combined %1 file(s) in the order given.").arg(files.size()));
        out["content"]["sources"] = toJsonList(sources);
        return Response::json(out);
    });

    router.post(QStringLiteral("/api/v1/documents/render"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        const std::string typeId = requiredText(body, "document_type");
        const DocumentType& type = documentType(typeId);
        const std::string format = trimmed(textMember(body, "format", "docx"));
        // Compared exactly after trimming, so "PDF" in capitals is refused. The value is used
        // below both as the file extension and to choose the renderer.
        if (format != "docx" && format != "pdf") {
            throw RouteError(422, "validation_error", "format must be docx or pdf.");
        }
        const QString text = fromStd(trimmed(textMember(body, "preview_text")));
        if (text.isEmpty())
            throw RouteError(422, "validation_error", "Write the document text before rendering.");
        const QString title = fromStd(trimmed(textMember(body, "title")));
        // The title may be empty, unlike the text; the file is then named "document.docx" or
        // "document.pdf". The extension must agree with the format, because contentTypeFor works
        // from this name.
        const QString filename = safeFileStem(title, QStringLiteral("document")) + u'.' + fromStd(format);
        // Install key and family are stored with the file and have to match those the download
        // route asks for, or the id in the reply would not be found.
        const StoredFile file =
            keepFile(context.store, request.installKey(), FileFamily::document, "render", filename,
                     contentTypeFor(filename),
                     renderedDocument(fromStd(format), title, text, QString::fromUtf8(type.label)),
                     "doc");
        Json out;
        out["id"] = file.id;
        // Name and size are taken from the file that keepFile returned, so the reply describes
        // what was stored.
        out["filename"] = toStd(file.filename);
        out["format"] = format;
        out["size"] = file.bytes.size();
        out["document_type"] = typeId;
        return Response::json(out);
    });

    router.get(QStringLiteral("/api/v1/documents/{id}/file"), [&context](const Request& request) {
        // Asks for the document family under the caller's own install key, the same pair that
        // render files its result under.
        return fileDownload(
            requireFile(context.store, request.installKey(), pathId(request), FileFamily::document));
    });
}

}  // namespace quillon::backend
