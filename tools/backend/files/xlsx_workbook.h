// XlsxSheet: one worksheet of a workbook as the stand-in's spreadsheet routes hold it: its name
// and its rows of cell texts, header row first. Numbers keep the digits the file gave them,
// booleans read "TRUE" and "FALSE", a formula cell its cached value; a cell the file leaves out
// is "". Plain value; any thread.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace quillon::backend {

struct XlsxSheet {
    QString name;
    std::vector<QStringList> rows;
};

}  // namespace quillon::backend
