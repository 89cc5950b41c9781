// SpreadsheetState: one immutable snapshot of the spreadsheet workspace: the tools and the chosen
// one with its option values, the imported workbooks and which are active and second, what the
// last inspect read, the plan under review, the created file, the busy flag and its label, and the
// status line.
//
// Published by SpreadsheetController on every change; the workspace view applies each one to its
// existing widgets. Plain value; UI thread.
#pragma once

#include "app/core/api/records/sheet_plan.h"
#include "app/core/kit/json.h"
#include "app/features/spreadsheet/sheet_tool.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon {

inline constexpr char kSheetsStartStatus[] =
    "Add a workbook, describe the job, then review the plan before a file is created.";
inline constexpr char kSheetsReadingLabel[] = "Reading the workbook";

// One imported workbook.
struct SheetUpload {
    QString fileId;
    QString name;
    // From the last inspect; empty before one.
    QStringList sheets;
    QString sheet;

    bool operator==(const SheetUpload&) const = default;
};

struct SpreadsheetState {
    std::vector<SheetTool> tools;
    QString toolId;
    // The chosen tool's option values by name, its defaults until the user picks another.
    QMap<QString, QString> options;

    std::vector<SheetUpload> uploads;
    int primaryIndex = 0;
    // Another workbook than the active one, whenever there are two or more.
    std::optional<int> secondIndex;

    // The active workbook's columns and first rows, as the last inspect read them.
    std::vector<Json> columns;
    std::vector<Json> previewRows;
    // Of the last inspect, plan or execution.
    QStringList warnings;
    QStringList changes;

    std::optional<SheetPlan> plan;
    bool executable = false;
    std::optional<QString> resultFileId;
    QString resultFilename;

    bool busy = false;
    // The label of the last plan or execution; a later inspect keeps it.
    QString busyLabel = QString::fromUtf8(kSheetsReadingLabel);
    QString status = QString::fromUtf8(kSheetsStartStatus);
    bool statusIsError = false;

    // The chosen tool; the first one when the catalogue no longer holds its id.
    const SheetTool& tool() const;
    // The active workbook, or null before an import.
    const SheetUpload* primary() const;
    // The columns and preview rows as plain lines: "# | " and the column names, then each row's
    // number and cells, " | " between them.
    QString previewText() const;
    // The tools whose name or description holds `query` (trimmed, any case), in list order.
    std::vector<const SheetTool*> matchingTools(const QString& query) const;
};

// A number of workbooks as the import button and the status read it: "1 file", "3 files".
QString sheetFileCount(int n);

// A column of an inspect as its chip reads: "A Name · text" (a missing part reads as nothing).
QString sheetColumnLabel(const Json& column);

}  // namespace quillon
