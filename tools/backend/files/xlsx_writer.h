// xlsxBytes: an Excel workbook (Office Open XML) of the given worksheets, as the spreadsheet
// routes write a tool's result. A cell keeps the kind it has (XlsxSheet::kinds: number, boolean,
// error or text, as long as its text still fits that kind). A cell without one whose text is a
// plain decimal number ("150", "-2.5", "1e3"; not "0123", which would lose its leading zero) is
// written as a number, every other cell as a shared string; empty cells are left out. Sheet names are cut to Excel's 31
// characters with the characters it refuses turned into "-"; all text is XML-escaped. Pure
// function; any thread.
#pragma once

#include "tools/backend/files/xlsx_workbook.h"

#include <QByteArray>

#include <vector>

namespace quillon::backend {

QByteArray xlsxBytes(const std::vector<XlsxSheet>& sheets);

}  // namespace quillon::backend
