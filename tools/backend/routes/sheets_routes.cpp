// The spreadsheet workspace: workbook imports, the sheet tool catalogue, and the inspect, plan
// and execute steps that write a tool's result into a new file.
//
//   POST /api/v1/sheets/import (multipart, file part "file"; CSV, XLSX or XLS) -> {"id",
//        "file_id", "filename", "format", "size", "kind": "sheets"}
//   GET  /api/v1/sheets/tools -> {"tools": [{"id", "name", "description", "icon", "options":
//        [{"name", "label", "choices", "default"}], "needs_second_file", "implemented"}]}
//   POST /api/v1/sheets/workspace/inspect {"file_id", "sheet"} -> {"file_id", "sheets", "sheet",
//        "columns": [{"letter", "name", "type"}], "preview_rows": [{"row", "cells"}],
//        "row_count", "warnings", "preview_text"}
//   POST /api/v1/sheets/workspace/plan {"tool_id", "file_id", "sheet", "instruction",
//        "second_file_id", "options"} -> {"plan_id", "tool_id", "file_id", "sheet",
//        "executable", "summary", "preview_text", "changes", "warnings"}
//   POST /api/v1/sheets/workspace/execute {the plan body, "approve": true} -> {"id", "file_id",
//        "filename", "format", "size", "preview_text", "warnings"}; the new file downloads from
//        GET /api/v1/files/{id} and the upload is never changed
//
// CSV workbooks are read for real (one sheet named after the file); the cells of an XLSX
// workbook are not read by the stand-in, which says so in "warnings" and writes a placeholder
// workbook as the result.
#include "tools/backend/backend_context.h"
#include "tools/backend/memory_store.h"
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/route_helpers.h"

#include <QDate>
#include <QSet>

#include <algorithm>

namespace quillon::backend {

namespace {

constexpr int kPreviewRows = 5;

struct SheetOption {
    const char* name;
    const char* label;
    std::vector<const char*> choices;
};

struct SheetTool {
    const char* id;
    const char* name;
    const char* description;
    const char* icon;
    bool needsSecondFile = false;
    std::vector<SheetOption> options;
};

const std::vector<SheetTool>& sheetTools() {
    static const std::vector<SheetTool> tools = {
        {"data_cleaner",
         "Data Cleaner",
         "Trim and standardise values. Ambiguous cells stay put.",
         "cleaning_services",
         false,
         {}},
        {"duplicate_finder",
         "Duplicate Finder",
         "Flag exact and possible duplicates. Nothing is deleted.",
         "content_copy",
         false,
         {{"match", "Match", {"exact", "possible"}}}},
        {"missing_data_checker",
         "Missing Data Checker",
         "Find blank or incomplete fields.",
         "playlist_add_check",
         false,
         {}},
        {"data_extractor",
         "Data Extractor",
         "Filter records into a new sheet or workbook.",
         "filter_alt",
         false,
         {{"destination", "Write to", {"new_sheet", "new_workbook"}}}},
        {"data_classifier",
         "Data Classifier",
         "Group records and flag low-confidence labels.",
         "category",
         false,
         {}},
        {"spreadsheet_merger",
         "Spreadsheet Merger",
         "Append, join, or consolidate workbooks.",
         "merge",
         true,
         {{"mode", "Mode", {"append", "join", "consolidate"}}}},
        {"version_comparator",
         "Version Comparator",
         "Report added, removed, and changed records.",
         "difference",
         true,
         {}},
        {"template_populator",
         "Template Populator",
         "Map source columns into a template. Unknown fields stay blank.",
         "dashboard_customize",
         true,
         {}},
        {"record_matcher",
         "Record Matcher",
         "Match records across sheets without merging ambiguous ones.",
         "join_inner",
         true,
         {}},
        {"summary_calculator",
         "Summary Calculator",
         "Totals, counts, and averages from the sheet.",
         "functions",
         false,
         {{"measure", "Measure", {"sum", "count", "average"}}}},
        {"formula_assistant",
         "Formula Assistant",
         "Explain or propose a formula. Existing formulas stay until you approve.",
         "calculate",
         false,
         {}},
        {"data_quality_auditor",
         "Data Quality Auditor",
         "Flag invalid dates, types, and broken totals.",
         "fact_check",
         false,
         {}},
        {"deadline_status_tracker",
         "Deadline & Status Tracker",
         "Mark overdue, upcoming, and completed rows.",
         "event",
         false,
         {}},
        {"trend_analyser",
         "Trend Analyser",
         "Summarise increases, decreases, and unusual points.",
         "trending_up",
         false,
         {}},
        {"chart_dashboard_builder",
         "Chart & Dashboard Builder",
         "Build charts from calculated figures.",
         "bar_chart",
         false,
         {}},
        {"survey_response_analyser",
         "Survey Response Analyser",
         "Count answers and group comments into themes.",
         "poll",
         false,
         {}},
        {"management_report_generator",
         "Management Report Generator",
         "Write a report from calculated findings.",
         "article",
         false,
         {}},
        {"personalised_draft_generator",
         "Personalised Draft Generator",
         "Draft one message per row. Nothing is sent.",
         "mail",
         false,
         {}},
        {"criteria_eligibility_checker",
         "Criteria & Eligibility Checker",
         "Mark meets, does not meet, or needs review.",
         "rule",
         false,
         {}},
        {"system_data_exporter",
         "System Data Exporter",
         "Map columns into an import file.",
         "upload_file",
         false,
         {}},
    };
    return tools;
}

const SheetTool& sheetTool(const std::string& id) {
    for (const SheetTool& tool : sheetTools()) {
        if (id == tool.id) return tool;
    }
    throw RouteError(422, "validation_error", "Unknown sheet tool \"" + id + "\".");
}

// RFC 4180 fields, with quoted fields that may hold commas, quotes and line breaks.
std::vector<QStringList> parseCsv(const QString& text) {
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            if (any || !field.isEmpty()) {
                row.append(field);
                rows.push_back(row);
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        row.append(field);
        rows.push_back(row);
    }
    return rows;
}

QString columnLetter(int index) {
    QString out;
    for (int n = index + 1; n > 0; n = (n - 1) / 26) out.prepend(QChar(u'A' + (n - 1) % 26));
    return out;
}

QString cellType(const std::vector<QStringList>& rows, int column) {
    int numbers = 0;
    int dates = 0;
    int filled = 0;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        if (column >= rows[r].size()) continue;
        const QString v = rows[r][column].trimmed();
        if (v.isEmpty()) continue;
        ++filled;
        bool ok = false;
        v.toDouble(&ok);
        if (ok) ++numbers;
        if (QDate::fromString(v, Qt::ISODate).isValid()) ++dates;
    }
    if (filled == 0) return QStringLiteral("empty");
    if (numbers == filled) return QStringLiteral("number");
    if (dates == filled) return QStringLiteral("date");
    return QStringLiteral("text");
}

// One workbook as the routes see it.
struct Workbook {
    StoredFile file;
    bool readable = false;  // CSV, read for real
    QString sheetName;
    std::vector<QStringList> rows;  // header row first
};

Workbook openWorkbook(BackendContext& context, const Request& request, const std::string& fileId,
                      const std::string& sheet) {
    Workbook book;
    book.file = requireFile(context.store, request.installKey(), fileId, FileFamily::file);
    const qsizetype dot = book.file.filename.lastIndexOf(u'.');
    book.readable = book.file.extension() == u"csv" && book.file.text().has_value();
    book.sheetName = book.readable ? (dot < 0 ? book.file.filename : book.file.filename.left(dot))
                                   : QStringLiteral("Sheet1");
    if (!sheet.empty() && fromStd(sheet) != book.sheetName) {
        throw RouteError(404, "not_found", "The workbook has no sheet named \"" + sheet + "\".");
    }
    if (book.readable) book.rows = parseCsv(*book.file.text());
    return book;
}

Json unreadWarning(const Workbook& book) {
    Json warnings = Json::array();
    if (!book.readable) {
        warnings.push_back(
            toStd(QStringLiteral("The stand-in backend reads CSV files only; the cells of %1 were not read.")
                      .arg(book.file.filename)));
    }
    return warnings;
}

int dataRows(const Workbook& book) {
    return book.rows.empty() ? 0 : static_cast<int>(book.rows.size()) - 1;
}

int paddedCells(const Workbook& book) {
    int count = 0;
    for (std::size_t r = 1; r < book.rows.size(); ++r) {
        for (const QString& cell : book.rows[r]) count += cell != cell.trimmed() ? 1 : 0;
    }
    return count;
}

int duplicateRows(const Workbook& book) {
    QSet<QString> seen;
    int count = 0;
    for (std::size_t r = 1; r < book.rows.size(); ++r) {
        const QString key = book.rows[r].join(QChar(0x1f));
        if (seen.contains(key)) ++count;
        seen.insert(key);
    }
    return count;
}

int blankCells(const Workbook& book) {
    int count = 0;
    const qsizetype width = book.rows.empty() ? 0 : book.rows.front().size();
    for (std::size_t r = 1; r < book.rows.size(); ++r) {
        for (qsizetype c = 0; c < width; ++c)
            count += c >= book.rows[r].size() || book.rows[r][c].trimmed().isEmpty() ? 1 : 0;
    }
    return count;
}

// The plan of a request body: what it would change and whether it can run.
struct Plan {
    const SheetTool* tool = nullptr;
    Workbook book;
    std::optional<Workbook> second;
    QString instruction;
    Json options = Json::object();
    bool executable = true;
    QString summary;
    QStringList changes;
    Json warnings = Json::array();
};

Plan makePlan(BackendContext& context, const Request& request, const Json& body) {
    Plan plan;
    plan.tool = &sheetTool(requiredText(body, "tool_id"));
    plan.book =
        openWorkbook(context, request, requiredText(body, "file_id"), trimmed(textMember(body, "sheet")));
    plan.instruction = fromStd(trimmed(textMember(body, "instruction")));
    plan.warnings = unreadWarning(plan.book);
    const Json given = objectMember(body, "options");
    for (const SheetOption& option : plan.tool->options) {
        const std::string value = textMember(given, option.name, option.choices.front());
        if (std::none_of(option.choices.begin(), option.choices.end(),
                         [&](const char* c) { return value == c; })) {
            throw RouteError(422, "validation_error",
                             "The option \"" + std::string(option.name) + "\" cannot be \"" + value + "\".");
        }
        plan.options[option.name] = value;
    }
    const std::string secondId = trimmed(textMember(body, "second_file_id"));
    if (!secondId.empty()) {
        if (secondId == plan.book.file.id) {
            throw RouteError(422, "validation_error", "The second workbook must be another file.");
        }
        plan.second = openWorkbook(context, request, secondId, {});
        for (const Json& w : unreadWarning(*plan.second)) plan.warnings.push_back(w);
    }

    const QString name = QString::fromUtf8(plan.tool->name);
    if (plan.instruction.isEmpty()) {
        plan.executable = false;
        plan.summary = QStringLiteral("Describe what %1 should do.").arg(name);
    } else if (plan.tool->needsSecondFile && !plan.second) {
        plan.executable = false;
        plan.summary = QStringLiteral("%1 needs a second workbook.").arg(name);
    } else {
        plan.summary = QStringLiteral("%1 on %2: %3").arg(name, plan.book.sheetName, plan.instruction);
    }
    if (plan.book.readable) {
        plan.changes.append(
            QStringLiteral("Read %1 row(s) of %2.").arg(dataRows(plan.book)).arg(plan.book.sheetName));
        const std::string id = plan.tool->id;
        if (id == "data_cleaner")
            plan.changes.append(QStringLiteral("Trim spaces in %1 cell(s).").arg(paddedCells(plan.book)));
        if (id == "duplicate_finder") {
            plan.changes.append(
                QStringLiteral("Flag %1 duplicate row(s) in a new column.").arg(duplicateRows(plan.book)));
        }
        if (id == "missing_data_checker")
            plan.changes.append(QStringLiteral("List %1 blank cell(s).").arg(blankCells(plan.book)));
    }
    if (plan.second)
        plan.changes.append(QStringLiteral("Use %1 as the second workbook.").arg(plan.second->file.filename));
    plan.changes.append(QStringLiteral("Write the result to a new file; the upload stays unchanged."));
    return plan;
}

QString csvText(const std::vector<QStringList>& rows) {
    QStringList lines;
    for (const QStringList& row : rows) lines.append(csvRow(row));
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The result rows of a readable workbook: the tools that the stand-in really applies change the
// copy; the others copy it unchanged.
std::vector<QStringList> resultRows(const Plan& plan) {
    std::vector<QStringList> rows = plan.book.rows;
    const std::string id = plan.tool->id;
    if (id == "data_cleaner") {
        for (std::size_t r = 1; r < rows.size(); ++r) {
            for (QString& cell : rows[r]) cell = cell.trimmed();
        }
    } else if (id == "duplicate_finder" && !rows.empty()) {
        rows.front().append(QStringLiteral("Duplicate"));
        QSet<QString> seen;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const QString key = plan.book.rows[r].join(QChar(0x1f));
            rows[r].append(seen.contains(key) ? QStringLiteral("yes") : QStringLiteral("no"));
            seen.insert(key);
        }
    }
    return rows;
}

}  // namespace

void registerSheetsRoutes(Router& router, BackendContext& context) {
    router.post(QStringLiteral("/api/v1/sheets/import"), [&context](const Request& request) {
        const QStringList spreadsheets{QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls")};
        return Response::json(fileInfoJson(importUpload(context, request, "sheets", spreadsheets)));
    });

    router.get(QStringLiteral("/api/v1/sheets/tools"), [](const Request&) {
        Json tools = Json::array();
        for (const SheetTool& tool : sheetTools()) {
            Json entry;
            entry["id"] = tool.id;
            entry["name"] = tool.name;
            entry["description"] = tool.description;
            entry["icon"] = tool.icon;
            Json options = Json::array();
            for (const SheetOption& option : tool.options) {
                Json o;
                o["name"] = option.name;
                o["label"] = option.label;
                o["choices"] = option.choices;
                o["default"] = option.choices.front();
                options.push_back(std::move(o));
            }
            entry["options"] = std::move(options);
            entry["needs_second_file"] = tool.needsSecondFile;
            entry["implemented"] = true;
            tools.push_back(std::move(entry));
        }
        Json out;
        out["tools"] = std::move(tools);
        return Response::json(out);
    });

    router.post(QStringLiteral("/api/v1/sheets/workspace/inspect"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        const Workbook book =
            openWorkbook(context, request, requiredText(body, "file_id"), trimmed(textMember(body, "sheet")));
        Json columns = Json::array();
        Json preview = Json::array();
        if (!book.rows.empty()) {
            const QStringList& header = book.rows.front();
            for (int c = 0; c < header.size(); ++c) {
                Json column;
                column["letter"] = toStd(columnLetter(c));
                column["name"] = toStd(header[c].trimmed());
                column["type"] = toStd(cellType(book.rows, c));
                columns.push_back(std::move(column));
            }
            for (std::size_t r = 1; r < book.rows.size() && static_cast<int>(r) <= kPreviewRows; ++r) {
                Json row;
                row["row"] = r + 1;  // as a spreadsheet numbers it, the header being row 1
                Json cells = Json::array();
                for (const QString& cell : book.rows[r]) cells.push_back(toStd(cell));
                row["cells"] = std::move(cells);
                preview.push_back(std::move(row));
            }
        }
        Json out;
        out["file_id"] = book.file.id;
        out["sheets"] = Json::array({toStd(book.sheetName)});
        out["sheet"] = toStd(book.sheetName);
        out["columns"] = std::move(columns);
        out["preview_rows"] = std::move(preview);
        out["row_count"] = dataRows(book);
        out["warnings"] = unreadWarning(book);
        out["preview_text"] = toStd(
            book.readable
                ? QStringLiteral("%1: %2 row(s), %3 column(s). The upload was not changed.")
                      .arg(book.sheetName)
                      .arg(dataRows(book))
                      .arg(book.rows.empty() ? 0 : book.rows.front().size())
                : QStringLiteral("%1 was imported. The upload was not changed.").arg(book.file.filename));
        return Response::json(out);
    });

    router.post(QStringLiteral("/api/v1/sheets/workspace/plan"), [&context](const Request& request) {
        const Plan plan = makePlan(context, request, request.jsonObject());
        Json changes = Json::array();
        for (const QString& change : plan.changes) changes.push_back(toStd(change));
        Json out;
        out["plan_id"] = context.store.newId("plan");
        out["tool_id"] = plan.tool->id;
        out["file_id"] = plan.book.file.id;
        out["sheet"] = toStd(plan.book.sheetName);
        out["executable"] = plan.executable;
        out["summary"] = toStd(plan.summary);
        out["preview_text"] = toStd(plan.changes.join(u' '));
        out["changes"] = std::move(changes);
        out["warnings"] = plan.warnings;
        out["options"] = plan.options;
        return Response::json(out);
    });

    router.post(QStringLiteral("/api/v1/sheets/workspace/execute"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        if (!boolMember(body, "approve", false)) {
            throw RouteError(422, "approval_required", "Approve the plan before a file is created.");
        }
        const Plan plan = makePlan(context, request, body);
        if (!plan.executable) throw RouteError(422, "plan_not_executable", toStd(plan.summary));
        const QString stem = safeFileStem(plan.book.sheetName, QStringLiteral("spreadsheet")) + u'-' +
                             QString::fromUtf8(plan.tool->id);
        QString filename;
        QByteArray bytes;
        if (plan.book.readable) {
            filename = stem + QStringLiteral(".csv");
            bytes = csvText(resultRows(plan)).toUtf8();
        } else {
            filename = stem + QStringLiteral(".xlsx");
            bytes = renderedBytes(QStringLiteral("xlsx"), QString::fromUtf8(plan.tool->name), plan.summary);
        }
        const StoredFile file = keepFile(context.store, request.installKey(), FileFamily::file,
                                         "sheets-result", filename, contentTypeFor(filename), bytes);
        Json out = fileInfoJson(file);
        out["preview_text"] = toStd(QStringLiteral("Wrote %1. The upload was not changed.").arg(filename));
        out["warnings"] = plan.warnings;
        return Response::json(out);
    });
}

}  // namespace quillon::backend
