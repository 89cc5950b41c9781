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
// CSV workbooks (one sheet named after the file) and XLSX workbooks (every sheet, "sheet"
// choosing one, the first by default) are read for real. The cleaner, the duplicate finder,
// the missing data checker, the extractor ("Amount > 100"), the summary calculator ("Sum of
// Amount by Department"), the merger (appending the second workbook on matching headers) and
// the management report generator (a Word report) run for real; every other tool copies the
// sheet and says so in "warnings". A result keeps the input's format (the report is DOCX); an
// XLSX result keeps every sheet of the upload and the kind of every cell it copies. Any
// other upload is not read: the stand-in says so and writes a placeholder workbook.
#include "tools/backend/backend_context.h"
#include "tools/backend/files/rendered_document.h"
#include "tools/backend/files/csv_reader.h"
#include "tools/backend/files/xlsx_reader.h"
#include "tools/backend/files/xlsx_writer.h"
#include "tools/backend/memory_store.h"
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/route_helpers.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace quillon::backend {

namespace {

// Counts data rows only. The inspect loop starts at r = 1, past the header, so the preview covers
// rows 1 to 5, shown to the client as spreadsheet rows 2 to 6.
constexpr int kPreviewRows = 5;

// The first choice doubles as the default, both in the tools listing and in makePlan. Both call
// choices.front(), so an option must have at least one choice.
struct SheetOption {
    const char* name;
    const char* label;
    std::vector<const char*> choices;
};

// One catalogue entry. The id is more than a label: runsForReal, makePlan and resultSheet compare
// it as text to pick the work, so changing an id here without changing it there turns the tool
// into a plain copy.
struct SheetTool {
    const char* id;
    const char* name;
    const char* description;
    const char* icon;
    // When true, a plan without a second workbook is not executable. When false, a second workbook
    // that is sent is still opened and named in the plan.
    bool needsSecondFile = false;
    std::vector<SheetOption> options;
};

// The list is built on the first call and lives until the program ends, so references and pointers
// into it, such as Plan::tool, stay valid.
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

// Searches the catalogue in order. The id is a std::string, so the comparison with the const char*
// looks at the characters and not at the addresses. An unknown id ends the request with a 422.
const SheetTool& sheetTool(const std::string& id) {
    for (const SheetTool& tool : sheetTools()) {
        if (id == tool.id) return tool;
    }
    throw RouteError(422, "validation_error", "Unknown sheet tool \"" + id + "\".");
}

QString columnLetter(int index) {
    QString out;
    // Letters have no zero digit, so each step works on n - 1. Index 25 gives n = 26, remainder
    // 25, \"Z\". Index 27 gives n = 28, remainder 1, \"B\", then n = 1, \"A\", and so \"AB\".
    for (int n = index + 1; n > 0; n = (n - 1) / 26) out.prepend(QChar(u'A' + (n - 1) % 26));
    return out;
}

// A column gets a type only when every filled data cell agrees on it; blanks do not vote. The
// cells 3, blank, 4 make a number column, while 3, \"n/a\", 4 make a text column. reportText
// relies on this to choose the columns it totals.
QString cellType(const std::vector<QStringList>& rows, int column) {
    int numbers = 0;
    int dates = 0;
    int filled = 0;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // Rows may be shorter than the header, so the bound is checked before the cell is read.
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
    // unread is the starting state and stays when no reader took the file. Such a workbook has no
    // rows, and the later steps check readable() before they depend on its cells.
    enum class Format { csv, xlsx, unread };
    Format format = Format::unread;
    QStringList sheetNames;
    QString sheetName;
    std::vector<QStringList> rows;  // header row first
    // An XLSX workbook's sheets as read, the chosen one among them, and its cells' kinds.
    std::vector<XlsxSheet> sheets;
    // Indexed like rows. Empty for a CSV or unread workbook, so check the size before taking an
    // entry, as resultSheet does.
    std::vector<std::vector<XlsxKind>> kinds;

    bool readable() const { return format != Format::unread; }
};

// Looks the file up by the caller's install key, picks a reader by extension and fills in the
// chosen sheet. An empty sheet name means the first sheet. A file that no reader takes is still
// returned, marked unread, so the caller can warn instead of failing.
Workbook openWorkbook(BackendContext& context, const Request& request, const std::string& fileId,
                      const std::string& sheet) {
    Workbook book;
    book.file = requireFile(context.store, request.installKey(), fileId, FileFamily::file);
    const QString wanted = fromStd(sheet);
    const QString extension = book.file.extension();
    // A CSV whose bytes give no text skips this branch and, not being XLSX either, ends up unread.
    if (extension == u"csv" && book.file.text().has_value()) {
        // Only the last extension is cut off: \"sales.2024.csv\" becomes the sheet \"sales.2024\".
        // A client that sends a sheet name for a CSV must send exactly this one.
        const qsizetype dot = book.file.filename.lastIndexOf(u'.');
        book.format = Workbook::Format::csv;
        book.sheetName = dot < 0 ? book.file.filename : book.file.filename.left(dot);
        book.sheetNames = {book.sheetName};
        book.rows = parseCsv(*book.file.text());
    } else if (extension == u"xlsx") {
        // When the reader returns nothing the format stays unread, so a file that has the
        // extension but cannot be read takes the same path as an unsupported one.
        if (std::optional<std::vector<XlsxSheet>> sheets = readXlsx(book.file.bytes)) {
            book.format = Workbook::Format::xlsx;
            book.sheets = std::move(*sheets);
            for (const XlsxSheet& s : book.sheets) book.sheetNames.append(s.name);
            // With no wanted name the test is true for the first sheet, which makes it the
            // default. With a name that is not there nothing is chosen, and the check at the end
            // raises the 404.
            const auto chosen = std::find_if(book.sheets.begin(), book.sheets.end(), [&](const XlsxSheet& s) {
                return wanted.isEmpty() || s.name == wanted;
            });
            if (chosen != book.sheets.end()) {
                book.sheetName = chosen->name;
                book.rows = chosen->rows;
                book.kinds = chosen->kinds;
            }
        }
    }
    // An unread file gets one made-up sheet name, so that plans, summaries and file names still
    // have something to show.
    if (!book.readable()) {
        book.sheetName = QStringLiteral("Sheet1");
        book.sheetNames = {book.sheetName};
    }
    // Runs after all the branches above, so it covers each format. The comparison is exact, case
    // included. For an unread file only \"Sheet1\" or an empty name passes.
    if (!wanted.isEmpty() && !book.sheetNames.contains(wanted)) {
        throw RouteError(404, "not_found", "The workbook has no sheet named \"" + sheet + "\".");
    }
    return book;
}

// Gives an array in every case, empty when the workbook was read, so it can go straight into a
// response or be appended to other warnings.
Json unreadWarning(const Workbook& book) {
    Json warnings = Json::array();
    if (!book.readable()) {
        warnings.push_back(toStd(
            QStringLiteral("The stand-in backend reads CSV and XLSX files only; the cells of %1 were not read.")
                .arg(book.file.filename)));
    }
    return warnings;
}

// The header is not a data row. Without the test for an empty sheet the result would be -1.
int dataRows(const Workbook& book) {
    return book.rows.empty() ? 0 : static_cast<int>(book.rows.size()) - 1;
}

// Counts the cells that the data cleaner will change. It skips the header and uses the same
// trimmed() as resultSheet, which keeps the number in the plan equal to the number of cells
// altered.
int paddedCells(const Workbook& book) {
    int count = 0;
    for (std::size_t r = 1; r < book.rows.size(); ++r) {
        for (const QString& cell : book.rows[r]) count += cell != cell.trimmed() ? 1 : 0;
    }
    return count;
}

// Counts the repeats and not the first occurrence: three identical rows give 2. Rows are compared
// exactly, so a difference in case or spacing makes two rows distinct.
int duplicateRows(const Workbook& book) {
    QSet<QString> seen;
    int count = 0;
    for (std::size_t r = 1; r < book.rows.size(); ++r) {
        // The separator keeps cell borders in the key. Joined without one, the rows \"a\", \"bc\"
        // and \"ab\", \"c\" would both become \"abc\" and count as duplicates. resultSheet builds
        // the same key, so change both together.
        const QString key = book.rows[r].join(QChar(0x1f));
        if (seen.contains(key)) ++count;
        seen.insert(key);
    }
    return count;
}

// Reads a cell that may not exist: a negative column or one past the end of a short row gives an
// empty string, which the callers treat as blank.
QString cellAt(const QStringList& row, qsizetype column) {
    return column >= 0 && column < row.size() ? row[column] : QString();
}

// The header sets the width, so cells missing from a short row count as blank. Under four headers,
// a row with only two filled cells adds 2. Cells holding nothing but spaces count too.
int blankCells(const Workbook& book) {
    int count = 0;
    const qsizetype width = book.rows.empty() ? 0 : book.rows.front().size();
    for (std::size_t r = 1; r < book.rows.size(); ++r) {
        for (qsizetype c = 0; c < width; ++c) count += cellAt(book.rows[r], c).trimmed().isEmpty() ? 1 : 0;
    }
    return count;
}

// The column of a header name, compared trimmed and without case; -1 when none has it.
qsizetype headerColumn(const std::vector<QStringList>& rows, const QString& name) {
    if (rows.empty()) return -1;
    const QString wanted = name.trimmed();
    // The leftmost match wins when two headers share a name.
    for (qsizetype c = 0; c < rows.front().size(); ++c) {
        if (rows.front()[c].trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return c;
    }
    return -1;
}

std::optional<double> numberIn(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString numberText(double value) {
    // Whole values print without an exponent: 1234567890123 would come out as 1.23456789012e+12
    // from the general format below, which keeps 12 digits. The limit of 1e15 keeps the cast
    // within qint64 and within the range where a double holds whole numbers exactly.
    if (std::abs(value) < 1e15 && value == std::floor(value)) return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 12);
}

// "Amount > 100": a column, a comparison and a value.
struct Condition {
    qsizetype column = -1;
    // One of =, !=, >, <, >= and <=. parseCondition rewrites the spellings == and <>, so meets has
    // only these six to handle.
    QString op;
    QString value;
};

// Splits the instruction at its first comparison sign and looks up the left part among the
// headers. With no sign, or with an unknown column, it returns nothing, and makePlan turns that
// into a plan that cannot run and a hint to the user.
std::optional<Condition> parseCondition(const QString& instruction, const std::vector<QStringList>& rows) {
    // The two-character signs come before the one-character ones. Otherwise \"Amount >= 100\"
    // would match > and leave \"= 100\" as the value. The outer spaces fall outside the groups, so
    // the captured name and value are already trimmed.
    static const QRegularExpression kCondition(QStringLiteral("^\\s*(.+?)\\s*(>=|<=|!=|<>|==|=|>|<)\\s*(.+?)\\s*$"));
    const QRegularExpressionMatch match = kCondition.match(instruction);
    if (!match.hasMatch()) return std::nullopt;
    const qsizetype column = headerColumn(rows, match.captured(1));
    if (column < 0) return std::nullopt;
    QString op = match.captured(2);
    if (op == u"==") op = QStringLiteral("=");
    if (op == u"<>") op = QStringLiteral("!=");
    return Condition{column, op, match.captured(3)};
}

// Compares as numbers when both sides are numbers, so 9 is less than 10, which a text comparison
// would reverse. Otherwise the two are compared as text without case. makePlan counts with this
// test and resultSheet filters with it, so the announced row count matches the file.
bool meets(const Condition& condition, const QString& cell) {
    const std::optional<double> left = numberIn(cell);
    const std::optional<double> right = numberIn(condition.value);
    int order = 0;
    if (left && right) {
        order = *left < *right ? -1 : (*left > *right ? 1 : 0);
    } else {
        order = QString::compare(cell.trimmed(), condition.value, Qt::CaseInsensitive);
        // For \"Amount < 100\" a blank cell would sort before \"100\" as text and be kept. With a
        // numeric value in the condition, a cell that is not a number therefore meets only !=.
        if (right && !left) return condition.op == u"!=";  // a blank or text cell is not a number
    }
    if (condition.op == u">") return order > 0;
    if (condition.op == u"<") return order < 0;
    if (condition.op == u">=") return order >= 0;
    if (condition.op == u"<=") return order <= 0;
    if (condition.op == u"!=") return order != 0;
    // Only = is left at this point.
    return order == 0;
}

// "Sum of Amount by Department": a measure of a column, optionally per group.
struct Summary {
    QString measure;  // "Sum", "Count" or "Average"
    qsizetype column = -1;
    // -1 means no grouping: one figure for the whole sheet.
    qsizetype group = -1;
};

// The measure word, the column and the group are each matched without case. \"Average of Amount by
// Department\" gives Average with both columns set; plain \"Amount\" takes its measure from the
// option. A column or group that is not a header gives no summary at all.
std::optional<Summary> parseSummary(const QString& instruction, const std::vector<QStringList>& rows,
                                    const QString& measureOption) {
    // The column name is matched as short as possible, so the first \"by\" followed by more text
    // starts the group: \"Sum of Hours by Team by Week\" looks for the column \"Hours\" and the
    // group \"Team by Week\".
    static const QRegularExpression kSummary(
        QStringLiteral("^\\s*(?:(sum|total|count|average|mean)\\s+of\\s+)?(.+?)(?:\\s+by\\s+(.+?))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kSummary.match(instruction);
    if (!match.hasMatch()) return std::nullopt;
    Summary summary;
    const QString word = match.captured(1).toLower();
    // A measure written in the instruction wins over the option. \"total\" falls through to Sum
    // below, and \"mean\" is treated as Average.
    const QString measure = word.isEmpty() ? measureOption.toLower() : word;
    summary.measure = measure == u"count"                        ? QStringLiteral("Count")
                      : (measure == u"average" || measure == u"mean") ? QStringLiteral("Average")
                                                                     : QStringLiteral("Sum");
    summary.column = headerColumn(rows, match.captured(2));
    if (summary.column < 0) return std::nullopt;
    // A group that was named but not found fails the whole parse. Going on without it would give
    // one overall figure where the user asked for one per group.
    if (match.capturedLength(3) > 0) {
        summary.group = headerColumn(rows, match.captured(3));
        if (summary.group < 0) return std::nullopt;
    }
    return summary;
}

// Tallies every data row in one pass, then writes one line per group, or a single line when there
// is no group. Needs a header row and column indexes from parseSummary; resultSheet checks that
// the rows are not empty before calling.
std::vector<QStringList> summaryRows(const Summary& summary, const std::vector<QStringList>& rows) {
    struct Tally {
        double sum = 0;
        int numbers = 0;
        // filled counts any cell that is not blank, numbers only those that parse. For the cells
        // 10, \"n/a\", blank and 20, Count is 3, Sum is 30 and Average is 30 / 2 = 15.
        int filled = 0;
    };
    // The hash has no useful order, so this list records the groups as they first appear and fixes
    // the order of the output.
    QStringList order;
    QHash<QString, Tally> tallies;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // Without a group every row shares one empty key, which is read back further down. Group
        // names are trimmed but keep their case, so \"Sales\" and \"sales\" are two groups, and
        // rows with a blank group cell form a group of their own.
        const QString key = summary.group < 0 ? QString() : cellAt(rows[r], summary.group).trimmed();
        // Must come before the lookup on the next line, because operator[] inserts the key and the
        // test would then never find a new group.
        if (!tallies.contains(key)) order.append(key);
        Tally& tally = tallies[key];
        const QString cell = cellAt(rows[r], summary.column);
        if (!cell.trimmed().isEmpty()) ++tally.filled;
        if (const std::optional<double> value = numberIn(cell)) {
            tally.sum += *value;
            ++tally.numbers;
        }
    }
    const QString title = summary.measure + QStringLiteral(" of ") + rows.front()[summary.column].trimmed();
    const auto figure = [&summary](const Tally& t) {
        if (summary.measure == u"Count") return QString::number(t.filled);
        // A group with no numeric cell gets a blank average instead of a division by zero.
        if (summary.measure == u"Average") return t.numbers == 0 ? QString() : numberText(t.sum / t.numbers);
        return numberText(t.sum);
    };
    std::vector<QStringList> out;
    if (summary.group < 0) {
        out.push_back({QStringLiteral("Summary"), QStringLiteral("Value")});
        // With no data rows the key is absent and value() returns an empty tally, so Sum and Count
        // show 0 and Average is blank.
        out.push_back({title, figure(tallies.value(QString()))});
        return out;
    }
    out.push_back({rows.front()[summary.group].trimmed(), title});
    for (const QString& key : order) out.push_back({key, figure(tallies.value(key))});
    return out;
}

// The second workbook's rows under the first one's headers; headers only the second has are
// added on the right.
std::vector<QStringList> appendedRows(const std::vector<QStringList>& first, const std::vector<QStringList>& second) {
    if (first.empty()) return second;
    std::vector<QStringList> out = first;
    if (second.empty()) return out;
    QStringList& header = out.front();
    // Maps each column of the second sheet to its column in the result. With the headers Name,
    // Amount and then Amount, City, City is added as a third column and the map is 1, 2, so the
    // row 5, Oslo becomes blank, 5, Oslo.
    std::vector<qsizetype> target;
    for (const QString& name : second.front()) {
        qsizetype at = headerColumn(out, name);
        if (at < 0) {
            header.append(name.trimmed());
            at = header.size() - 1;
        }
        target.push_back(at);
    }
    // Rows of the first sheet get blanks under the added headers, so that they reach the full
    // header width.
    for (std::size_t r = 1; r < out.size(); ++r) {
        while (out[r].size() < header.size()) out[r].append(QString());
    }
    for (std::size_t r = 1; r < second.size(); ++r) {
        QStringList row(header.size());
        // The map has one entry per header of the second sheet, so the second bound stops a row
        // that is longer than its header from reading past the map.
        for (qsizetype c = 0; c < second[r].size() && c < static_cast<qsizetype>(target.size()); ++c) {
            row[target[static_cast<std::size_t>(c)]] = second[r][c];
        }
        out.push_back(row);
    }
    return out;
}

// Uses the same header comparison as appendedRows, so the plan reports the columns that will
// really line up. For the headers Name, Amount and Amount, City it gives 1.
int matchingHeaders(const std::vector<QStringList>& first, const std::vector<QStringList>& second) {
    if (second.empty()) return 0;
    int count = 0;
    for (const QString& name : second.front()) count += headerColumn(first, name) >= 0 ? 1 : 0;
    return count;
}

// The management report: what the sheet holds and its figures, as mark-up for the Word writer.
QString reportText(const Workbook& book, const QString& instruction) {
    QStringList lines;
    lines << QStringLiteral("# Findings") << QString()
          << QStringLiteral("%1 holds %2 record(s) in %3 column(s).")
                 .arg(book.sheetName)
                 .arg(dataRows(book))
                 .arg(book.rows.empty() ? 0 : book.rows.front().size());
    if (!instruction.isEmpty()) lines << QString() << QStringLiteral("Requested: ") + instruction;
    lines << QString() << QStringLiteral("## Figures");
    bool any = false;
    const qsizetype width = book.rows.empty() ? 0 : book.rows.front().size();
    for (qsizetype c = 0; c < width; ++c) {
        // One text cell is enough to keep a column out of the figures, since cellType then calls
        // it text.
        if (cellType(book.rows, static_cast<int>(c)) != u"number") continue;
        double sum = 0;
        int count = 0;
        for (std::size_t r = 1; r < book.rows.size(); ++r) {
            // Blank cells are skipped, so the average is over the filled cells and not over all
            // the records.
            if (const std::optional<double> v = numberIn(cellAt(book.rows[r], c))) {
                sum += *v;
                ++count;
            }
        }
        // The count can be 0 even in a number column: cellType accepts \"inf\" and \"nan\", while
        // numberIn rejects them. The three texts go in with a single arg call, so a header that
        // itself contains \"%2\" is not filled in by a later step.
        lines << QStringLiteral("- %1: total %2, average %3")
                     .arg(book.rows.front()[c].trimmed(), numberText(sum), count ? numberText(sum / count) : QString());
        any = true;
    }
    if (!any) lines << QStringLiteral("- The sheet has no numeric column.");
    lines << QString() << QStringLiteral("## Data quality")
          << QStringLiteral("- %1 blank cell(s); %2 repeated row(s).").arg(blankCells(book)).arg(duplicateRows(book));
    return lines.join(u'\n');
}

// The plan of a request body: what it would change and whether it can run.
struct Plan {
    // Points into the static catalogue, so it remains valid when the plan is returned by value.
    const SheetTool* tool = nullptr;
    Workbook book;
    std::optional<Workbook> second;
    QString instruction;
    // Holds a checked value for each option of the tool, defaults included, and nothing else the
    // client sent.
    Json options = Json::object();
    // When false, summary holds the reason in words for the user, and the execute route sends it
    // as its error message.
    bool executable = true;
    QString summary;
    QStringList changes;
    Json warnings = Json::array();
    // Set only for a readable workbook and the data extractor, as figures is for the summary
    // calculator. resultSheet and resultWorkbook test for their presence instead of the tool id.
    std::optional<Condition> condition;
    std::optional<Summary> figures;
    // The tool is not run by the stand-in: the result is a copy of the sheet.
    bool copiesOnly = false;
};

// The tools listed here are those with a branch in resultSheet or, for the report, in the execute
// route. Add an id only together with its code, because being listed removes the warning that the
// result is a mere copy.
bool runsForReal(const std::string& id) {
    static const std::vector<std::string> real = {"data_cleaner",       "duplicate_finder",   "missing_data_checker",
                                                  "data_extractor",     "summary_calculator", "spreadsheet_merger",
                                                  "management_report_generator"};
    return std::find(real.begin(), real.end(), id) != real.end();
}

// Used by both the plan and the execute route, so what was previewed and what runs follow the same
// rules. Invalid input such as an unknown tool or option value throws; a request that is only
// incomplete comes back with executable set to false.
Plan makePlan(BackendContext& context, const Request& request, const Json& body) {
    Plan plan;
    plan.tool = &sheetTool(requiredText(body, "tool_id"));
    plan.book =
        openWorkbook(context, request, requiredText(body, "file_id"), trimmed(textMember(body, "sheet")));
    plan.instruction = fromStd(trimmed(textMember(body, "instruction")));
    plan.warnings = unreadWarning(plan.book);
    const Json given = objectMember(body, "options");
    // Goes through the options the tool declares and not those that were sent, so unknown names
    // are ignored. The first choice is the fallback.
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
        // The requested sheet applies to the first workbook only; the second is always opened on
        // its first sheet.
        plan.second = openWorkbook(context, request, secondId, {});
        for (const Json& w : unreadWarning(*plan.second)) plan.warnings.push_back(w);
    }

    const QString name = QString::fromUtf8(plan.tool->name);
    const std::string id = plan.tool->id;
    const bool readable = plan.book.readable();
    // An unread workbook has no headers to match, so parsing is skipped, and the checks below ask
    // for readable too. Such a plan can still run and leads to the placeholder workbook.
    if (readable && id == "data_extractor") plan.condition = parseCondition(plan.instruction, plan.book.rows);
    if (readable && id == "summary_calculator") {
        plan.figures = parseSummary(plan.instruction, plan.book.rows,
                                    fromStd(plan.options.value("measure", std::string("sum"))));
    }
    // The first check that fails supplies the message, so the order matters. The instruction comes
    // first and is required for every tool, even those that do not interpret it.
    if (plan.instruction.isEmpty()) {
        plan.executable = false;
        plan.summary = QStringLiteral("Describe what %1 should do.").arg(name);
    } else if (plan.tool->needsSecondFile && !plan.second) {
        plan.executable = false;
        plan.summary = QStringLiteral("%1 needs a second workbook.").arg(name);
    } else if (readable && id == "data_extractor" && !plan.condition) {
        plan.executable = false;
        plan.summary = QStringLiteral("%1 needs a condition on a column of %2, such as \"Amount > 100\".")
                           .arg(name, plan.book.sheetName);
    } else if (readable && id == "summary_calculator" && !plan.figures) {
        plan.executable = false;
        plan.summary = QStringLiteral("%1 needs a column of %2, such as \"Sum of Amount by Department\".")
                           .arg(name, plan.book.sheetName);
    } else {
        plan.summary = QStringLiteral("%1 on %2: %3").arg(name, plan.book.sheetName, plan.instruction);
    }
    // The counts announced here come from the sheet itself. They stay true only while these
    // helpers and resultSheet apply the same tests.
    if (readable) {
        plan.changes.append(
            QStringLiteral("Read %1 row(s) of %2.").arg(dataRows(plan.book)).arg(plan.book.sheetName));
        if (id == "data_cleaner")
            plan.changes.append(QStringLiteral("Trim spaces in %1 cell(s).").arg(paddedCells(plan.book)));
        if (id == "duplicate_finder") {
            plan.changes.append(
                QStringLiteral("Flag %1 duplicate row(s) in a new column.").arg(duplicateRows(plan.book)));
        }
        if (id == "missing_data_checker") {
            plan.changes.append(QStringLiteral("List %1 blank cell(s) in a new column.").arg(blankCells(plan.book)));
        }
        if (plan.condition) {
            int kept = 0;
            // A dry run of the filter in resultSheet, with the same test on the same rows.
            for (std::size_t r = 1; r < plan.book.rows.size(); ++r) {
                kept += meets(*plan.condition, cellAt(plan.book.rows[r], plan.condition->column)) ? 1 : 0;
            }
            plan.changes.append(QStringLiteral("Keep %1 row(s) where %2.").arg(kept).arg(plan.instruction));
        }
        if (plan.figures) {
            plan.changes.append(QStringLiteral("Calculate %1 into a new sheet.").arg(plan.instruction));
        }
        if (id == "spreadsheet_merger" && plan.second && plan.second->readable()) {
            plan.changes.append(QStringLiteral("Append %1 row(s) of %2 on %3 matching header(s).")
                                    .arg(dataRows(*plan.second))
                                    .arg(plan.second->file.filename)
                                    .arg(matchingHeaders(plan.book.rows, plan.second->rows)));
        }
        if (id == "management_report_generator") {
            plan.changes.append(QStringLiteral("Write a Word report of the figures of %1.").arg(plan.book.sheetName));
        }
        // Tells the user in the plan, before approval, that the tool's own work will not be done.
        if (!runsForReal(id)) {
            plan.copiesOnly = true;
            plan.warnings.push_back(toStd(QStringLiteral("The stand-in backend does not run %1; the result is a copy of %2.")
                                              .arg(name, plan.book.sheetName)));
        }
    }
    if (plan.second)
        plan.changes.append(QStringLiteral("Use %1 as the second workbook.").arg(plan.second->file.filename));
    plan.changes.append(QStringLiteral("Write the result to a new file; the upload stays unchanged."));
    return plan;
}

// Ends each line with CRLF, the last one included. How cells are separated within a line is left
// to csvRow.
QString csvText(const std::vector<QStringList>& rows) {
    QStringList lines;
    for (const QStringList& row : rows) lines.append(csvRow(row));
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The result sheet of a readable workbook: the tools that the stand-in really applies change the
// copy; the others copy it unchanged. Cells taken from the sheet keep their kinds; cells a tool
// made (its new columns, figures and the rows of a second workbook) have none.
XlsxSheet resultSheet(const Plan& plan) {
    // Starts from a copy, so the plan's own rows stay as they were read, and the branches below
    // can still consult them while changing the result. A tool without a branch returns this copy
    // as it is.
    XlsxSheet sheet{plan.book.sheetName, plan.book.rows, plan.book.kinds};
    std::vector<QStringList>& rows = sheet.rows;
    const std::string id = plan.tool->id;
    if (id == "data_cleaner") {
        // Starts after the header, so header names keep their spaces.
        for (std::size_t r = 1; r < rows.size(); ++r) {
            for (QString& cell : rows[r]) cell = cell.trimmed();
        }
    } else if (id == "duplicate_finder" && !rows.empty()) {
        rows.front().append(QStringLiteral("Duplicate"));
        QSet<QString> seen;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            // The key comes from the rows as read, because the row being built is about to get an
            // extra cell. The first occurrence is marked \"no\" and later ones \"yes\": the rows
            // A, B, A give no, no, yes.
            const QString key = plan.book.rows[r].join(QChar(0x1f));
            rows[r].append(seen.contains(key) ? QStringLiteral("yes") : QStringLiteral("no"));
            seen.insert(key);
        }
    } else if (id == "missing_data_checker" && !rows.empty()) {
        // Copied before the new column is added, so that \"Missing\" is not itself checked for
        // blanks.
        const QStringList header = rows.front();
        rows.front().append(QStringLiteral("Missing"));
        // Under Name, Amount, City a row holding only \"Ann\" gets \"Amount; City\". The row is
        // first filled up to the header width, otherwise the list would land under Amount instead
        // of under Missing.
        for (std::size_t r = 1; r < rows.size(); ++r) {
            QStringList blank;
            for (qsizetype c = 0; c < header.size(); ++c) {
                if (cellAt(plan.book.rows[r], c).trimmed().isEmpty()) blank.append(header[c].trimmed());
            }
            while (rows[r].size() < header.size()) rows[r].append(QString());
            rows[r].append(blank.join(QStringLiteral("; ")));
        }
    } else if (plan.condition && !rows.empty()) {
        // Starts the filtered sheet with the header row and its kinds, or with an empty entry when
        // the workbook has no kinds.
        XlsxSheet kept{sheet.name, {rows.front()}, {sheet.kinds.empty() ? std::vector<XlsxKind>() : sheet.kinds.front()}};
        for (std::size_t r = 1; r < rows.size(); ++r) {
            if (!meets(*plan.condition, cellAt(rows[r], plan.condition->column))) continue;
            kept.rows.push_back(rows[r]);
            // Each kept row adds exactly one entry here, empty if need be, so that kinds and rows
            // keep the same index. If rows 2 and 4 are kept they become 1 and 2, and their kinds
            // move with them.
            kept.kinds.push_back(r < sheet.kinds.size() ? sheet.kinds[r] : std::vector<XlsxKind>());
        }
        sheet = std::move(kept);
    } else if (plan.figures && !rows.empty()) {
        // Replaces the whole sheet. No kinds are given, since these cells are computed and not
        // copied.
        sheet = {QStringLiteral("Summary"), summaryRows(*plan.figures, rows)};
    } else if (id == "spreadsheet_merger" && plan.second && plan.second->readable()) {
        rows = appendedRows(rows, plan.second->rows);
    }
    return sheet;
}

// The workbook a result goes into: every sheet of the upload, the chosen one replaced by the
// result; a summary goes into a sheet of its own after it.
std::vector<XlsxSheet> resultWorkbook(const Plan& plan) {
    std::vector<XlsxSheet> sheets = plan.book.sheets;
    const auto chosen = std::find_if(sheets.begin(), sheets.end(),
                                     [&](const XlsxSheet& s) { return s.name == plan.book.sheetName; });
    // Without a sheet of that name to replace, the result is the only sheet in the workbook.
    if (chosen == sheets.end()) return {resultSheet(plan)};
    if (plan.figures) {
        // The calculation leaves its source sheet in place and adds its own right after it. The
        // insert may invalidate the chosen iterator, so do not use it afterwards.
        sheets.insert(chosen + 1, resultSheet(plan));
    } else {
        *chosen = resultSheet(plan);
    }
    return sheets;
}

}  // namespace

// The handlers keep a reference to the context, so it must outlive the router. No state passes
// between requests except stored files: inspect, plan and execute each open the upload again by
// its id.
void registerSheetsRoutes(Router& router, BackendContext& context) {
    router.post(QStringLiteral("/api/v1/sheets/import"), [&context](const Request& request) {
        // An XLS file may be imported although openWorkbook has no reader for it. It then counts
        // as unread, and the later steps answer with a warning.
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
                // The same first choice that makePlan falls back on, so what the client shows as
                // preselected is what runs when it sends nothing.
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
        // An unread or empty workbook skips this block and returns empty arrays, not nulls.
        if (!book.rows.empty()) {
            const QStringList& header = book.rows.front();
            for (int c = 0; c < header.size(); ++c) {
                Json column;
                column["letter"] = toStd(columnLetter(c));
                column["name"] = toStd(header[c].trimmed());
                // Judged on the whole column, so a text cell far below the preview can make a
                // column text although the rows shown hold only numbers.
                column["type"] = toStd(cellType(book.rows, c));
                columns.push_back(std::move(column));
            }
            for (std::size_t r = 1; r < book.rows.size() && static_cast<int>(r) <= kPreviewRows; ++r) {
                Json row;
                row["row"] = r + 1;  // as a spreadsheet numbers it, the header being row 1
                Json cells = Json::array();
                // A row is sent with the cells it has, which may be fewer than there are columns.
                for (const QString& cell : book.rows[r]) cells.push_back(toStd(cell));
                row["cells"] = std::move(cells);
                preview.push_back(std::move(row));
            }
        }
        Json out;
        out["file_id"] = book.file.id;
        Json sheets = Json::array();
        for (const QString& name : book.sheetNames) sheets.push_back(toStd(name));
        out["sheets"] = std::move(sheets);
        out["sheet"] = toStd(book.sheetName);
        out["columns"] = std::move(columns);
        out["preview_rows"] = std::move(preview);
        out["row_count"] = dataRows(book);
        out["warnings"] = unreadWarning(book);
        out["preview_text"] = toStd(
            book.readable()
                ? QStringLiteral("%1: %2 row(s), %3 column(s). The upload was not changed.")
                      .arg(book.sheetName)
                      .arg(dataRows(book))
                      .arg(book.rows.empty() ? 0 : book.rows.front().size())
                : QStringLiteral("%1 was imported. The upload was not changed.").arg(book.file.filename));
        return Response::json(out);
    });

    // Creates no file. A plan that cannot run is returned like any other, with executable set to
    // false and the reason in the summary.
    router.post(QStringLiteral("/api/v1/sheets/workspace/plan"), [&context](const Request& request) {
        const Plan plan = makePlan(context, request, request.jsonObject());
        Json changes = Json::array();
        for (const QString& change : plan.changes) changes.push_back(toStd(change));
        Json out;
        // The execute route does not look this id up. It plans again from the body it receives, so
        // the client has to send the tool, file, instruction and options once more.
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
        // Checked before any file is opened. A missing \"approve\" counts as false.
        if (!boolMember(body, "approve", false)) {
            throw RouteError(422, "approval_required", "Approve the plan before a file is created.");
        }
        // Built afresh from the body, so changed fields take effect even if they differ from the
        // plan the user was shown.
        const Plan plan = makePlan(context, request, body);
        if (!plan.executable) throw RouteError(422, "plan_not_executable", toStd(plan.summary));
        const QString stem = safeFileStem(plan.book.sheetName, QStringLiteral("spreadsheet")) + u'-' +
                             QString::fromUtf8(plan.tool->id);
        QString filename;
        QByteArray bytes;
        // Tested before the formats because a report is a Word file whether the input was CSV or
        // XLSX. The std::string makes this a comparison of text; two const char* would be compared
        // by address.
        if (plan.tool->id == std::string("management_report_generator") && plan.book.readable()) {
            filename = stem + QStringLiteral(".docx");
            bytes = renderedDocument(QStringLiteral("docx"), plan.book.sheetName + QStringLiteral(" report"),
                                     reportText(plan.book, plan.instruction), QString::fromUtf8(plan.tool->name));
        } else if (plan.book.format == Workbook::Format::xlsx) {
            // A result keeps the input's format.
            filename = stem + QStringLiteral(".xlsx");
            bytes = xlsxBytes(resultWorkbook(plan));
        } else if (plan.book.format == Workbook::Format::csv) {
            filename = stem + QStringLiteral(".csv");
            // A CSV file holds one sheet, so only the result is written. For the summary
            // calculator that means the figures alone, whereas an XLSX result keeps the source
            // sheet beside them.
            bytes = csvText(resultSheet(plan).rows).toUtf8();
        } else {
            // The upload was not read, so the placeholder carries only the tool's name and the
            // plan's summary.
            filename = stem + QStringLiteral(".xlsx");
            bytes = renderedBytes(QStringLiteral("xlsx"), QString::fromUtf8(plan.tool->name), plan.summary);
        }
        // Stored under the same install key and file family that openWorkbook uses for its lookup,
        // so a result can serve as the input of a further step.
        const StoredFile file = keepFile(context.store, request.installKey(), FileFamily::file,
                                         "sheets-result", filename, contentTypeFor(filename), bytes);
        Json out = fileInfoJson(file);
        out["preview_text"] = toStd(QStringLiteral("Wrote %1. The upload was not changed.").arg(filename));
        out["warnings"] = plan.warnings;
        return Response::json(out);
    });
}

}  // namespace quillon::backend
