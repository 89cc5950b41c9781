// The document reader and the task extractor: uploads to read, the text of an upload with its
// sections, the five reader operations, and tasks drawn from a text with their export file.
//
//   POST /api/v1/reader/import (multipart, file part "file") -> {"id", "file_id", "filename",
//        "format", "size", "kind": "reader"}
//   POST /api/v1/reader/text {"file_id"} -> {"file_id", "filename", "preview_text", "text",
//        "char_count", "sections": [{"name", "text", "char_count"}], "note"}
//   POST /api/v1/reader/{action} with "summarise", "extract", "review" {"file_id"}, "ask"
//        {"file_id", "question"}, "compare" {"left_id", "right_id"} -> {"id", "file_id",
//        "filename", "action", "preview_text", "source_preserved": true}
//   POST /api/v1/tasks/extract {"text"} -> {"preview_text", "tasks": [{"text", "owner", "due"}],
//        "source_preserved": true}
//   POST /api/v1/tasks/export {"text", "kind": "checklist" | "register" | "reminder"} -> the
//        file's {"id", "file_id", "filename", "format", "size", "kind"} and its "preview_text";
//        the file downloads from GET /api/v1/files/{id}
//
// The answers are drawn from the text itself (sentences, headings, lines), so tests can predict
// them; a file that is not text reads as one sentence saying so.
#include "tools/backend/backend_context.h"
#include "tools/backend/memory_store.h"
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/route_helpers.h"

#include <QRegularExpression>
#include <QSet>

namespace quillon::backend {

namespace {

constexpr int kSummarySentences = 3;
// Shared cap for extracted points, review findings and tasks. It also limits how many sentences
// stand in as tasks when nothing in a text looks like one.
constexpr int kMaxListedPoints = 12;

struct Section {
    // The heading as headingName returns it, without its mark-up; the text below it is trimmed and
    // may be empty.
    QString name;
    QString text;
};

// Headings the reader recognises on a line of their own besides mark-up headings ("# ...").
const QStringList& sectionWords() {
    // Entries must be lower case, because headingName lowers the line before looking it up; an
    // entry with a capital would never match.
    static const QStringList words = {
        QStringLiteral("abstract"),
        QStringLiteral("introduction"),
        QStringLiteral("background"),
        QStringLiteral("literature review"),
        QStringLiteral("methods"),
        QStringLiteral("methodology"),
        QStringLiteral("materials and methods"),
        QStringLiteral("results"),
        QStringLiteral("findings"),
        QStringLiteral("discussion"),
        QStringLiteral("conclusion"),
        QStringLiteral("conclusions"),
        QStringLiteral("limitations"),
        QStringLiteral("references"),
        QStringLiteral("acknowledgements"),
    };
    return words;
}

// Decides whether a line is a heading and returns its name, in the line's own case. A line
// starting with "#" counts whatever it says, and its numbering stays: "## 2. Methods" gives "2.
// Methods". Any other line must equal one of sectionWords() once its numbering and one closing
// colon are gone: "2.1 Methods:" gives "Methods", while "Results were good" is ordinary text.
std::optional<QString> headingName(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(u'#')) {
        QString name = t;
        while (name.startsWith(u'#')) name.remove(0, 1);
        name = name.trimmed();
        // A line of nothing but "#" signs names no section, so it stays in the body of the current
        // one.
        if (!name.isEmpty()) return name;
        return std::nullopt;
    }
    // The blank after the number is part of the pattern, so digits joined directly to a word are
    // left alone.
    static const QRegularExpression kNumbering(QStringLiteral("^(\\d+(\\.\\d+)*\\.?\\s+)"));
    QString name = t;
    name.remove(kNumbering);
    if (name.endsWith(u':')) name.chop(1);
    // Trimmed again after the colon is cut, so that "Methods :" still matches the list.
    name = name.trimmed();
    if (sectionWords().contains(name.toLower())) return name;
    return std::nullopt;
}

// Text under each heading up to the next; text before the first heading belongs to none.
std::vector<Section> detectSections(const QString& text) {
    // Walks the lines once, collecting body lines until the next heading. For "intro", "# A", "x",
    // "# B" the result is A with "x" and B with an empty text; "intro" is dropped because no
    // section was open when the first heading came.
    std::vector<Section> sections;
    QStringList body;
    // Gives the collected lines to the last section, if there is one, and clears them in either
    // case, so text before the first heading cannot slip into the first section.
    auto close = [&] {
        if (!sections.empty()) sections.back().text = body.join(u'\n').trimmed();
        body.clear();
    };
    for (const QString& line : text.split(u'\n')) {
        if (const auto name = headingName(line)) {
            // Must run before the new section is added, since close() writes to the last entry.
            close();
            sections.push_back({*name, {}});
        } else {
            body.append(line);
        }
    }
    // No heading follows the last section, so its text is handed over here.
    close();
    return sections;
}

StoredFile readerFile(BackendContext& context, const Request& request, const Json& body,
                      std::string_view key) {
    // The id is read from the member the caller names, which lets compare use "left_id" and
    // "right_id" with the same lookup. That lookup is tied to the request's install key and to the
    // plain file family.
    const std::string id = requiredText(body, key);
    return requireFile(context.store, request.installKey(), id, FileFamily::file);
}

QString bulletList(const QStringList& items, const QString& whenEmpty) {
    // An empty list still gives one bullet, so a heading in the answer never stands over nothing.
    if (items.isEmpty()) return QStringLiteral("- ") + whenEmpty;
    QStringList lines;
    for (const QString& item : items) lines.append(QStringLiteral("- ") + item);
    return lines.join(u'\n');
}

QString summarise(const StoredFile& file, const QString& text) {
    const QStringList first = sentences(text, kSummarySentences);
    // The character count is that of the whole text, not of the sentences quoted above it.
    return QStringLiteral("## Summary of %1\n\n%2\n\n*Read from %3 characters of the file.*")
        .arg(file.filename, first.isEmpty() ? QStringLiteral("The file holds no text.") : first.join(u' '))
        .arg(text.size());
}

// Picks the one sentence that contains the most different words of the question. For "When is the
// report due?" the words kept are "when" and "report"; a sentence with both scores 2 and beats one
// with only "report".
QString answer(const QString& text, const QString& question) {
    QSet<QString> words;
    static const QRegularExpression kWord(QStringLiteral("[\\w']+"));
    for (auto it = kWord.globalMatch(question.toLower()); it.hasNext();) {
        const QString w = it.next().captured();
        // Words of three letters or fewer, such as "the" or "is", would match nearly every
        // sentence and blur the score.
        if (w.size() > 3) words.insert(w);
    }
    QString best;
    int bestScore = 0;
    for (const QString& sentence : sentences(text, 10000)) {
        const QString lower = sentence.toLower();
        int score = 0;
        // This is a substring test, so "report" also counts in "reported". A word scores once per
        // sentence however often it occurs there.
        for (const QString& w : words) score += lower.contains(w) ? 1 : 0;
        // Strictly greater, so the earliest sentence wins a tie, and a sentence with no matching
        // word is never chosen; best then stays empty and the reply says there is no answer.
        if (score > bestScore) {
            best = sentence;
            bestScore = score;
        }
    }
    const QString reply = best.isEmpty() ? QStringLiteral("The file does not answer this question.")
                                         : QStringLiteral("**Answer from the file:** ") + best;
    // Both values go in with one arg call, so a "%2" typed in the question is not taken for a
    // placeholder.
    return QStringLiteral("**Question:** %1\n\n%2").arg(question, reply);
}

QString extractPoints(const QString& text) {
    // A single digit anywhere is enough, but the words must stand whole: "Payment is due in March"
    // matches, "The dues were paid" does not.
    static const QRegularExpression kPoint(
        QStringLiteral("\\d|\\b(must|shall|will|should|deadline|due|required|no later than)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList points;
    for (const QString& sentence : sentences(text, 10000)) {
        if (sentence.contains(kPoint)) points.append(sentence);
        // Stops at the cap, so the list holds the first matches in text order, not the weightiest.
        if (points.size() >= kMaxListedPoints) break;
    }
    return QStringLiteral("## Points, dates and obligations\n\n") +
           bulletList(points, QStringLiteral("No dates, figures or obligations were found."));
}

// Lists missing sections first, then sentences with open points, in one list under one cap.
QString review(const QString& text) {
    static const QRegularExpression kUnclear(
        QStringLiteral("\\b(tbd|todo|to be confirmed|unclear)\\b|\\?\\?|\\[\\.\\.\\.\\]"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList findings;
    const std::vector<Section> sections = detectSections(text);
    // A text without headings is not judged on its structure; otherwise every plain note would be
    // reported as lacking all five sections.
    if (!sections.empty()) {
        QSet<QString> present;
        // Lowered to match the expected names below, so "METHODS" counts as present. Names are
        // compared whole.
        for (const Section& s : sections) present.insert(s.name.toLower());
        for (const char* expected : {"introduction", "methods", "results", "discussion", "conclusion"}) {
            if (!present.contains(QString::fromLatin1(expected))) {
                findings.append(QStringLiteral("Missing section: ") + QString::fromLatin1(expected));
            }
        }
    }
    for (const QString& sentence : sentences(text, 10000)) {
        if (sentence.contains(kUnclear)) findings.append(QStringLiteral("Unclear: ") + sentence);
        // The missing sections count towards the cap: with all five missing, at most seven unclear
        // sentences follow.
        if (findings.size() >= kMaxListedPoints) break;
    }
    return QStringLiteral("## Missing and inconsistencies\n\n") +
           bulletList(findings, QStringLiteral("No gaps or open points were found in the file text."));
}

QString compare(const StoredFile& left, const QString& leftText, const StoredFile& right,
                const QString& rightText) {
    // The comparison is by line content, not position. A line that only moved appears in neither
    // list, and an edited line appears twice: its old wording under Removed and its new wording
    // under Added.
    const QStringList before = contentLines(leftText);
    const QStringList after = contentLines(rightText);
    // The sets serve only for lookup; the loops run over the lists so that the answer keeps the
    // order of each file.
    const QSet<QString> beforeSet(before.begin(), before.end());
    const QSet<QString> afterSet(after.begin(), after.end());
    QStringList added;
    QStringList removed;
    for (const QString& line : after) {
        if (!beforeSet.contains(line)) added.append(line);
    }
    for (const QString& line : before) {
        if (!afterSet.contains(line)) removed.append(line);
    }
    // All four values are filled in by one arg call, so a "%3" inside a file's lines or name is
    // left as it is.
    return QStringLiteral("## Changes from %1 to %2\n\n### Added\n\n%3\n\n### Removed\n\n%4")
        .arg(left.filename, right.filename, bulletList(added, QStringLiteral("Nothing was added.")),
             bulletList(removed, QStringLiteral("Nothing was removed.")));
}

// --- Tasks ------------------------------------------------------------------------------------

struct Task {
    QString text;
    // Empty unless the task opens with a capitalised word directly followed by a verb such as
    // "will" or "must".
    QString owner;
    // The words as written, for example "Friday", not a parsed date; empty when none were found.
    QString due;
};

// First selects the sentences that look like tasks, then splits each into text, owner and due. "-
// Maria will send the budget by Friday, then call." loses its bullet and gives the owner "Maria"
// and the due "Friday"; the text keeps the whole sentence.
std::vector<Task> extractTasks(const QString& text) {
    static const QRegularExpression kTaskish(
        QStringLiteral(
            "\\b(please|need to|needs to|must|should|will|to do|todo|action|follow up|send|prepare|"
            "review|schedule|draft|confirm|submit|update|book|call)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kBullet(QStringLiteral("^([-*\\x{2022}]|\\d+[.)])\\s*"));
    // Case matters here, unlike in the patterns around it, because the capital is what marks a
    // name. Only one word may stand before the verb, so a first name with a surname gives no
    // owner.
    static const QRegularExpression kOwner(
        QStringLiteral("^([A-Z][a-z]+)\\s+(will|to|should|must|needs to)\\b"));
    // The phrase runs to the next comma, full stop or semicolon: "before 3 May; then" gives "3
    // May".
    static const QRegularExpression kDue(QStringLiteral("\\b(?:by|before|due)\\s+([^,.;]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList candidates;
    const QStringList all = sentences(text, 10000);
    for (const QString& sentence : all) {
        if (sentence.contains(kTaskish) || sentence.contains(kBullet)) candidates.append(sentence);
    }
    // When no sentence looks like a task, the opening ones are offered instead, so the user gets
    // something to edit.
    if (candidates.isEmpty()) candidates = all.mid(0, kMaxListedPoints);
    std::vector<Task> tasks;
    // Taken by value, as the bullet is removed from the copy.
    for (QString sentence : candidates) {
        // Has to come before the owner match, which is anchored to the start of the text and would
        // fail on a leading "- ".
        sentence.remove(kBullet);
        Task task;
        task.text = sentence.trimmed();
        if (const auto m = kOwner.match(task.text); m.hasMatch()) task.owner = m.captured(1);
        if (const auto m = kDue.match(task.text); m.hasMatch()) task.due = m.captured(1).trimmed();
        // A line that was only a bullet is empty by now; it is skipped and does not use up a place
        // under the cap.
        if (!task.text.isEmpty()) tasks.push_back(task);
        if (static_cast<int>(tasks.size()) >= kMaxListedPoints) break;
    }
    return tasks;
}

// Used both as the preview of an extraction and as the source of the exported checklist document,
// so the two show the same list.
QString checklistText(const std::vector<Task>& tasks) {
    QStringList lines;
    for (const Task& task : tasks) lines.append(QStringLiteral("- [ ] ") + task.text);
    return QStringLiteral("## Next steps\n\n") + lines.join(u'\n');
}

std::string requiredSource(const Json& body) {
    const std::string text = trimmed(textMember(body, "text"));
    // Text of blanks alone is refused too, since it is trimmed first. Both task routes go through
    // here and so give the same message.
    if (text.empty()) throw RouteError(422, "validation_error", "Add the text to take tasks from.");
    return text;
}

}  // namespace

std::vector<TextSection> textSections(const QString& text) {
    // Makes the section detection available outside this file's unnamed namespace, copying the
    // private Section into the shared type.
    std::vector<TextSection> found;
    for (const Section& s : detectSections(text)) found.push_back({s.name, s.text});
    return found;
}

void registerReaderRoutes(Router& router, BackendContext& context) {
    // The handlers hold the context by reference, so it must outlive the router.
    router.post(QStringLiteral("/api/v1/reader/import"), [&context](const Request& request) {
        return Response::json(fileInfoJson(importUpload(context, request, "reader")));
    });

    router.post(QStringLiteral("/api/v1/reader/text"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        const StoredFile file = readerFile(context, request, body, "file_id");
        const QString text = readableText(file);
        Json sections = Json::array();
        for (const Section& s : detectSections(text)) {
            Json item;
            item["name"] = toStd(s.name);
            item["text"] = toStd(s.text);
            // Counts UTF-16 units, as QString does: an emoji outside the basic plane counts as
            // two, and the figure can differ from the byte length of the UTF-8 answer.
            item["char_count"] = s.text.size();
            sections.push_back(std::move(item));
        }
        Json out;
        out["file_id"] = file.id;
        out["filename"] = toStd(file.filename);
        out["preview_text"] = toStd(text);
        out["text"] = toStd(text);
        out["char_count"] = text.size();
        out["sections"] = std::move(sections);
        out["note"] = file.text() ? "" : "The stand-in backend reads text files only.";
        return Response::json(out);
    });

    // One handler for the five operations, each of which only fills the preview; the answer is
    // built once at the end. It has no branch for "import" or "text", so those paths must reach
    // their own handlers above.
    router.post(QStringLiteral("/api/v1/reader/{action}"), [&context](const Request& request) {
        const std::string action = pathId(request, "action");
        const Json body = request.jsonObject();
        QString preview;
        StoredFile file;
        if (action == "compare") {
            // The left file becomes the answer's file, so a comparison is reported under the left
            // id and filename.
            file = readerFile(context, request, body, "left_id");
            // Checked before the lookup so that a missing second file gets a message the user can
            // act on.
            if (trimmed(textMember(body, "right_id")).empty()) {
                throw RouteError(422, "validation_error", "Import the other version to compare with.");
            }
            const StoredFile right = readerFile(context, request, body, "right_id");
            preview = compare(file, readableText(file), right, readableText(right));
        } else if (action == "summarise" || action == "ask" || action == "extract" || action == "review") {
            file = readerFile(context, request, body, "file_id");
            const QString text = readableText(file);
            if (action == "summarise") {
                preview = summarise(file, text);
            } else if (action == "ask") {
                const std::string question = trimmed(textMember(body, "question"));
                if (question.empty())
                    throw RouteError(422, "validation_error", "Type a question about the file.");
                preview = answer(text, fromStd(question));
            } else if (action == "extract") {
                preview = extractPoints(text);
            } else {
                preview = review(text);
            }
        } else {
            // The operation is judged before any file is looked up, so an unknown one gives 404
            // whatever ids the body holds.
            throw RouteError(404, "not_found", "The reader has no operation \"" + action + "\".");
        }
        Json out;
        // Nothing new is stored by these operations; both ids are that of the file that was read.
        out["id"] = file.id;
        out["file_id"] = file.id;
        out["filename"] = toStd(file.filename);
        out["action"] = action;
        out["preview_text"] = toStd(preview);
        out["source_preserved"] = true;
        return Response::json(out);
    });

    // Works on the posted text alone and stores nothing, hence no context.
    router.post(QStringLiteral("/api/v1/tasks/extract"), [](const Request& request) {
        const Json body = request.jsonObject();
        const std::vector<Task> tasks = extractTasks(fromStd(requiredSource(body)));
        Json list = Json::array();
        for (const Task& task : tasks) {
            Json item;
            item["text"] = toStd(task.text);
            item["owner"] = toStd(task.owner);
            item["due"] = toStd(task.due);
            list.push_back(std::move(item));
        }
        Json out;
        out["preview_text"] = toStd(checklistText(tasks));
        out["tasks"] = std::move(list);
        out["source_preserved"] = true;
        return Response::json(out);
    });

    router.post(QStringLiteral("/api/v1/tasks/export"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        // The tasks are drawn again from the text rather than taken from an earlier extraction, so
        // the same text gives the same tasks in both routes.
        const std::vector<Task> tasks = extractTasks(fromStd(requiredSource(body)));
        const std::string kind = textMember(body, "kind", "checklist");
        QString filename;
        QByteArray bytes;
        QString preview;
        if (kind == "checklist") {
            filename = QStringLiteral("tasks-checklist.docx");
            preview = checklistText(tasks);
            bytes = renderedBytes(QStringLiteral("docx"), QStringLiteral("Checklist"), preview);
        } else if (kind == "register") {
            filename = QStringLiteral("tasks-register.csv");
            QStringList rows{
                csvRow({QStringLiteral("Task"), QStringLiteral("Owner"), QStringLiteral("Due")})};
            for (const Task& task : tasks) rows.append(csvRow({task.text, task.owner, task.due}));
            // CSV rows end in CR LF, the last one included.
            preview = rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            bytes = preview.toUtf8();
        } else if (kind == "reminder") {
            filename = QStringLiteral("tasks-reminder.txt");
            QStringList lines{QStringLiteral("Hello,"), QString(),
                              QStringLiteral("A short reminder of the next steps:")};
            for (const Task& task : tasks) lines.append(QStringLiteral("- ") + task.text);
            // The closing empty entry makes the joined text end with a line break.
            lines << QString() << QStringLiteral("Thank you.") << QString();
            preview = lines.join(u'\n');
            bytes = preview.toUtf8();
        } else {
            // Thrown before keepFile, so a refused kind leaves no file behind.
            throw RouteError(422, "validation_error", "kind must be checklist, register or reminder.");
        }
        const StoredFile file = keepFile(context.store, request.installKey(), FileFamily::file, "tasks",
                                         filename, contentTypeFor(filename), bytes);
        Json out = fileInfoJson(file);
        // Set after fileInfoJson so that the answer carries the export kind that was asked for.
        out["kind"] = kind;
        out["preview_text"] = toStd(preview);
        out["source_preserved"] = true;
        return Response::json(out);
    });
}

}  // namespace quillon::backend
