// readXlsx: the worksheets of an uploaded Excel workbook (Office Open XML), in the order of
// xl/workbook.xml, each with its cells and their kinds: shared and inline strings, numbers,
// booleans, errors and the cached values of formulas. None when the bytes are not a readable XLSX.
//
// The archive is outside input: ZipReader bounds what it inflates, and a cell reference past
// kMaxXlsxColumns columns or kMaxXlsxRows rows makes the workbook unreadable rather than the
// stand-in allocate without bound. Pure function; any thread.
#pragma once

#include "tools/backend/files/xlsx_workbook.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace quillon::backend {

inline constexpr int kMaxXlsxColumns = 16384;
inline constexpr int kMaxXlsxRows = 100000;

std::optional<std::vector<XlsxSheet>> readXlsx(const QByteArray& bytes);

}  // namespace quillon::backend
