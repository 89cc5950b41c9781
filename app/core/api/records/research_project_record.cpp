/*
 * Reads loosely typed project records without failing on their shape. The lookups go through one
 * helper, which answers null for a missing member or a record that is no object, and the text and
 * list readers build on it. The id, run-reply and line functions combine those readers and add the
 * fallbacks, so callers need no checks of their own.
 */
#include "app/core/api/records/research_project_record.h"

#include "app/core/kit/text.h"

namespace quillon {

namespace {

// The reference points into `record` or at the shared null, so `record` must outlive it. Returning
// null rather than failing lets lookups be chained, as extractResultText does with result and
// content.
const Json& member(const Json& record, std::string_view key) {
    static const Json kNull;
    if (!record.is_object()) return kNull;
    const auto it = record.find(key);
    return it == record.end() ? kNull : *it;
}

}  // namespace

QString recordText(const Json& record, std::string_view key) {
    const Json& value = member(record, key);
    if (value.is_null()) return {};
    return toQString(jsonTextForm(value));
}

// Whitespace counts as no text: "  " gives nothing, so a caller's value_or default also covers
// blank members.
std::optional<QString> recordTextOrNone(const Json& record, std::string_view key) {
    QString text = trimWhiteSpace(recordText(record, key));
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::vector<Json> recordList(const Json& record, std::string_view key) {
    std::vector<Json> out;
    const Json& value = member(record, key);
    if (!value.is_array()) return out;
    for (const Json& element : value) {
        if (element.is_object()) out.push_back(element);
    }
    return out;
}

ProjectFraming projectFraming(const Json& project) {
    ProjectFraming out;
    // The position in kFramingKeys is the position in the result; a missing text leaves an empty
    // string in its slot instead of shifting the others.
    for (std::size_t i = 0; i < kFramingFieldCount; ++i) out[i] = recordText(project, kFramingKeys[i]);
    return out;
}

std::optional<QString> projectEntryId(const Json& entry) {
    // Not trimmed: an id is used exactly as the backend wrote it, but a blank one
    // names nothing.
    QString id = recordText(entry, "id");
    if (isBlank(id)) return std::nullopt;
    return id;
}

// No reply, a reply that is no object and one without the list all read as no projects.
std::vector<Json> projectListEntries(const std::optional<Json>& reply) {
    if (!reply) return {};
    return recordList(*reply, "projects");
}

// A blank candidate does not end the search: with result.text "  " and result.content.text "Done",
// the first trims to nothing and "Done" is returned.
std::optional<QString> extractResultText(const Json& reply) {
    const Json& result = member(reply, "result");
    if (result.is_object()) {
        if (auto text = recordTextOrNone(result, "text")) return text;
        const Json& content = member(result, "content");
        // Needed because recordTextOrNone also accepts other types: a numeric content of 3 would
        // otherwise pass as the text "3".
        if (content.is_string()) {
            if (auto text = recordTextOrNone(result, "content")) return text;
        }
        if (content.is_object()) {
            if (auto text = recordTextOrNone(content, "text")) return text;
        }
    }
    const Json& analysis = member(reply, "analysis");
    if (analysis.is_object()) {
        if (auto text = recordTextOrNone(analysis, "result_text")) return text;
    }
    return std::nullopt;
}

std::optional<QString> runAnalysisId(const Json& reply) {
    const Json& analysis = member(reply, "analysis");
    if (!analysis.is_object()) return std::nullopt;
    return recordTextOrNone(analysis, "id");
}

// With kind "report", filename "a.pdf" and version 3 the line is "• report: a.pdf (v3)".
QString documentLine(const Json& document) {
    const QString kind = recordTextOrNone(document, "kind").value_or(QStringLiteral("document"));
    const QString name = recordTextOrNone(document, "filename").value_or(QStringLiteral("(unnamed)"));
    QString line = QStringLiteral("• ") + kind + QStringLiteral(": ") + name;
    if (auto version = recordTextOrNone(document, "version")) line += QStringLiteral(" (v") + *version + u')';
    return line;
}

// Only the title is trimmed; the content is kept as written, line breaks included.
QString noteLine(const Json& note) {
    return recordTextOrNone(note, "title").value_or(QStringLiteral("Note")) + QStringLiteral(": ") +
           recordText(note, "content");
}

// Status "open" and title "Draft" give "• [open] Draft".
QString taskLine(const Json& task) {
    QString line = QStringLiteral("• ");
    if (auto status = recordTextOrNone(task, "status")) line += u'[' + *status + QStringLiteral("] ");
    return line + recordText(task, "title");
}

// The due label has no default, so without one the line starts "• : ".
QString milestoneLine(const Json& milestone) {
    QString line = QStringLiteral("• ") + recordText(milestone, "due_label") + QStringLiteral(": ") +
                   recordText(milestone, "title");
    if (auto status = recordTextOrNone(milestone, "status")) line += QStringLiteral(" (") + *status + u')';
    return line;
}

}  // namespace quillon
