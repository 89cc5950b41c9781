/*
 * Holds the derived reads of a spreadsheet snapshot: the chosen tool, the active workbook, the
 * tool search and the plain-text preview. Nothing here changes the state. Pointers and references
 * handed out point into the snapshot's own vectors, so they must not outlive it.
 */
#include "app/features/spreadsheet/spreadsheet_state.h"

#include <algorithm>

namespace quillon {

namespace {

bool present(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

// A value as one line of the preview: null reads as nothing, a line break as a space.
QString previewCell(const Json& value) {
    if (value.is_null()) return {};
    QString text = toQString(jsonTextForm(value));
    // The pair goes first, so a Windows line break becomes one space instead of two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

}  // namespace

// The fallback takes the front of the list, so `tools` must hold at least one entry.
const SheetTool& SpreadsheetState::tool() const {
    const auto it = std::ranges::find(tools, toolId, &SheetTool::id);
    return it != tools.end() ? *it : tools.front();
}

const SheetUpload* SpreadsheetState::primary() const {
    if (uploads.empty()) return nullptr;
    // A stale index is pulled into range: with three workbooks, 5 reads the last and -1 the first.
    // The empty check must come before this, as the upper bound would otherwise be -1.
    return &uploads[static_cast<std::size_t>(std::clamp(primaryIndex, 0, static_cast<int>(uploads.size()) - 1))];
}

QString SpreadsheetState::previewText() const {
    QStringList names;
    for (const Json& column : columns) names.append(present(column, "name") ? previewCell(column["name"]) : QString());
    QStringList lines{QStringLiteral("# | ") + names.join(QStringLiteral(" | "))};
    for (const Json& row : previewRows) {
        QStringList cells;
        // A row without a cell array still gets its line, with nothing after the separator.
        if (present(row, "cells") && row["cells"].is_array()) {
            for (const Json& cell : row["cells"]) cells.append(previewCell(cell));
        }
        const QString number = present(row, "row") ? previewCell(row["row"]) : QString();
        lines.append(number + QStringLiteral(" | ") + cells.join(QStringLiteral(" | ")));
    }
    return lines.join(u'\n');
}

QString sheetFileCount(int n) {
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? QStringLiteral("file") : QStringLiteral("files"));
}

QString sheetColumnLabel(const Json& column) {
    const auto part = [&column](const char* key) {
        return present(column, key) ? toQString(jsonTextForm(column[key])) : QString();
    };
    return part("letter") + u' ' + part("name") + QStringLiteral(" · ") + part("type");
}

std::vector<const SheetTool*> SpreadsheetState::matchingTools(const QString& query) const {
    const QString needle = query.trimmed().toLower();
    std::vector<const SheetTool*> out;
    for (const SheetTool& t : tools) {
        if (needle.isEmpty() || t.name.toLower().contains(needle) || t.description.toLower().contains(needle)) {
            out.push_back(&t);
        }
    }
    return out;
}

}  // namespace quillon
