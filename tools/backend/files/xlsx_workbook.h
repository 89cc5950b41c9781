// XlsxSheet: one worksheet of a workbook as the stand-in's spreadsheet routes hold it: its name,
// its rows of cell texts, header row first, and the kind each cell had in the file. Numbers keep
// the digits the file gave them, booleans read "TRUE" and "FALSE", a formula cell its cached
// value; a cell the file leaves out is "". Written back, a cell keeps its kind, so a boolean
// stays a boolean and a number stored as text stays text; a cell without a kind (one a tool
// added) is stored by what its text looks like. Plain value; any thread.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace quillon::backend {

enum class XlsxKind : unsigned char { inferred, text, number, boolean, error };

struct XlsxSheet {
    QString name;
    std::vector<QStringList> rows;
    // Row by row as `rows`; a row or a cell past the end of its list is `inferred`.
    std::vector<std::vector<XlsxKind>> kinds = {};

    XlsxKind kindAt(std::size_t row, qsizetype column) const {
        if (row >= kinds.size() || column < 0 || static_cast<std::size_t>(column) >= kinds[row].size()) {
            return XlsxKind::inferred;
        }
        return kinds[row][static_cast<std::size_t>(column)];
    }
};

}  // namespace quillon::backend
