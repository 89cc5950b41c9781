// The office assistant: the six e-mail and six meeting tools, and the export of a result.
//
//   POST /api/v1/assistants/run {"tool", "text", "style", "notes"} -> {"tool", "preview_text",
//        "missing", "style", "sends_email": false, "changes_calendar": false, "used_llm": false}
//   POST /api/v1/assistants/export {"tool", "text", "format": "docx" | "pdf" | "csv",
//        "content"} -> {"id", "filename", "format", "size", "tool"}; the file downloads from
//        GET /api/v1/documents/{id}/file
//
// Nothing is ever sent or put into a calendar, as the reply's flags say. "missing" lists what
// the tool still needs from the user (the text itself, or the reply's intent).
#include "tools/backend/backend_context.h"
#include "tools/backend/files/rendered_document.h"
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/route_helpers.h"

#include <QRegularExpression>

namespace quillon::backend {

namespace {

// Answers an assistant run with fixed templates filled from the user's own sentences, and turns a
// finished result into a stored file. The run handler checks the tool id and the style, then hands
// the text to emailText for an e-mail tool or to meetingDocumentText for a meeting tool. The
// export handler takes its content from the request, not from an earlier run, so the two endpoints
// share no state and need no order between them. Only the export writes to the store.
constexpr int kSubjectWords = 6;
constexpr int kSummaryPoints = 5;

// The ids must match the branches of emailText: an id listed here without a branch of its own
// there would be answered by the email_tone code at its end.
bool isEmailTool(const std::string& tool) {
    for (const char* id :
         {"email_draft", "email_reply", "email_summarize", "email_extract", "email_reminder", "email_tone"}) {
        if (tool == id) return true;
    }
    return false;
}

// An empty list still gives one bullet, made from whenEmpty, so a heading is not left with nothing
// under it.
QString bullets(const QStringList& items, const QString& whenEmpty) {
    if (items.isEmpty()) return QStringLiteral("- ") + whenEmpty;
    QStringList lines;
    for (const QString& item : items) lines.append(QStringLiteral("- ") + item);
    return lines.join(u'\n');
}

QString emailText(const std::string& tool, const QString& text, const QString& notes,
                  const std::string& style) {
    const QStringList all = sentences(text, 10000);
    // The notes bring their own blank line, so a template without notes closes up and leaves no
    // gap.
    const QString withNotes = notes.isEmpty() ? QString() : QStringLiteral("\n\n") + notes;
    if (tool == "email_draft") {
        // One arg call fills all the places in a single pass, so a "%1" inside the user's text
        // stays as typed. Chained calls would replace it.
        return QStringLiteral("Subject: %1\n\nHello,\n\n%2%3\n\nBest regards,\n[Your name]")
            .arg(firstWords(text, kSubjectWords), all.join(u' '), withNotes);
    }
    if (tool == "email_reply") {
        QStringList points;
        for (const QString& s : all) {
            // Only a sentence that ends in a question mark gets an answer slot: "Can you come?"
            // becomes the bullet On "Can you come?": [your answer]. Without a question the
            // fallback bullet is used.
            if (s.endsWith(u'?')) points.append(QStringLiteral("On \"%1\": [your answer]").arg(s));
        }
        return QStringLiteral("Hello,\n\nThank you for your message.%1\n\n%2\n\nBest regards,\n[Your name]")
            .arg(withNotes, bullets(points, QStringLiteral("Noted, thank you.")));
    }
    if (tool == "email_summarize") {
        return QStringLiteral("## Thread summary\n\n") +
               bullets(all.mid(0, kSummaryPoints), QStringLiteral("The thread holds no text."));
    }
    if (tool == "email_extract") {
        // The word boundaries keep longer words out: "pleased" does not count as "please". The
        // pattern is static, so it is built once and shared by later calls.
        static const QRegularExpression kRequest(
            QStringLiteral("\\b(please|could you|can you|would you|request)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        QStringList items;
        for (const QString& s : all) {
            if (s.endsWith(u'?') || s.contains(kRequest)) items.append(s);
        }
        return QStringLiteral("## Questions and requests\n\n") +
               bullets(items, QStringLiteral("No questions or requests were found."));
    }
    if (tool == "email_reminder") {
        return QStringLiteral("Hello,\n\nA friendly reminder about %1%2\n\nThank you,\n[Your name]")
            .arg(all.isEmpty() ? QStringLiteral("our open points.") : all.first(), withNotes);
    }
    // email_tone
    if (style == "concise") return all.mid(0, 2).join(u' ');
    if (style == "diplomatic") return QStringLiteral("I hope you are well. ") + all.join(u' ');
    // Reached with "formal", as the run handler lets no other style through for email_tone.
    return QStringLiteral("Dear colleague,\n\n%1\n\nYours sincerely,\n[Your name]").arg(all.join(u' '));
}

}  // namespace

void registerAssistantsRoutes(Router& router, BackendContext& context) {
    router.post(QStringLiteral("/api/v1/assistants/run"), [](const Request& request) {
        const Json body = request.jsonObject();
        const std::string tool = requiredText(body, "tool");
        if (!isEmailTool(tool) && !isMeetingDocument(tool)) {
            throw RouteError(422, "validation_error", "Unknown assistant tool \"" + tool + "\".");
        }
        const QString text = fromStd(trimmed(textMember(body, "text")));
        const QString notes = fromStd(trimmed(textMember(body, "notes")));
        const std::string style = trimmed(textMember(body, "style", "formal"));
        // Only email_tone reads the style, so the other tools take any value and get it echoed
        // back. The check comes before the look at the text, so a wrong style is refused even when
        // the text is empty.
        if (tool == "email_tone" && style != "diplomatic" && style != "concise" && style != "formal") {
            throw RouteError(422, "validation_error", "style must be diplomatic, concise or formal.");
        }
        Json missing = Json::array();
        QString preview;
        // Empty text is not an error: the reply carries an empty preview and names what is
        // missing.
        if (text.isEmpty()) {
            missing.push_back("the text to work from");
        } else {
            preview =
                isEmailTool(tool) ? emailText(tool, text, notes, style) : meetingDocumentText(tool, text);
            // A reply without notes still gets its preview; the entry tells the client that the
            // user's intent is open.
            if (tool == "email_reply" && notes.isEmpty())
                missing.push_back("what you want to say in the reply");
        }
        Json out;
        out["tool"] = tool;
        out["preview_text"] = toStd(preview);
        out["missing"] = std::move(missing);
        out["style"] = style;
        out["sends_email"] = false;
        out["changes_calendar"] = false;
        out["used_llm"] = false;
        return Response::json(out);
    });

    // The handler keeps a reference to the context, so the context must outlive the router's use
    // of this route.
    router.post(QStringLiteral("/api/v1/assistants/export"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        const std::string tool = requiredText(body, "tool");
        textMember(body, "text");
        const std::string format = trimmed(textMember(body, "format", "docx"));
        // Checked before the name and the bytes are made, because the format becomes the file's
        // extension and picks the renderer.
        if (format != "docx" && format != "pdf" && format != "csv") {
            throw RouteError(422, "validation_error", "format must be docx, pdf or csv.");
        }
        const QString content = fromStd(trimmed(textMember(body, "content")));
        if (content.isEmpty())
            throw RouteError(422, "validation_error", "Write the result before exporting it.");
        const QString filename =
            safeFileStem(fromStd(tool), QStringLiteral("assistant")) + u'.' + fromStd(format);
        // The format check above leaves only docx and pdf for the second branch.
        const QByteArray bytes = format == "csv" ? markupAsCsv(content).toUtf8()
                                                 : renderedDocument(fromStd(format), fromStd(tool), content, fromStd(tool));
        const StoredFile file = keepFile(context.store, request.installKey(), FileFamily::document,
                                         "assistant", filename, contentTypeFor(filename), bytes, "doc");
        Json out;
        out["id"] = file.id;
        out["filename"] = toStd(file.filename);
        out["format"] = format;
        out["size"] = file.bytes.size();
        out["tool"] = tool;
        return Response::json(out);
    });
}

}  // namespace quillon::backend
