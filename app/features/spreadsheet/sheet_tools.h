// The sheet tool catalog: the twenty built-in tools the spreadsheet workspace lists until (and
// unless) the backend's catalogue arrives, the tool a requested id opens on, the example hint
// of each tool's instruction field, and the icon of a catalogue icon name.
//
// Constant data and pure functions; any thread (the icons are enum values, drawn elsewhere).
#pragma once

#include "app/features/spreadsheet/sheet_tool.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace quillon {

// The tool a workspace opens on when the requested id names no tool of its own.
inline const QString kDefaultSheetToolId = QStringLiteral("data_cleaner");

// All twenty, in list order; no options, none marked implemented.
const std::vector<SheetTool>& builtInSheetTools();
// The built-in tool id a requested id opens on: the id itself when a built-in row has exactly
// it; "analyse" gives summary_calculator, "explain" and "formula" formula_assistant, "narrative"
// management_report_generator; anything else (the empty id too) data_cleaner. Case-sensitive;
// a catalogue from the backend is never consulted.
QString spreadsheetToolFor(QStringView requested);
// The hint under the instruction field of the tool with exactly this id.
QString spreadsheetExample(QStringView toolId);
// The outlined icon of a catalogue icon name (exact, case-sensitive); "mail" gives mail_outline
// and any unknown name the table chart.
Icon sheetToolIcon(QStringView name);

}  // namespace quillon
