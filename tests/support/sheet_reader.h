// readSheetFile: what real readers find in an XLSX or CSV file, through
// tests/support/read_sheet.py (python3-openpyxl for Excel, Python's csv module for CSV), as the
// JSON object the script prints. The rows of the first sheet: sheetRows.
//
// A reader error is the test's failure, never a skip: the script's words are reported with
// ADD_FAILURE and the answer is an empty object. Header only, like document_reader.h; UI thread
// (it blocks for the reader, at most kDocumentReaderLimit).
#pragma once

#include "app/core/kit/json.h"
#include "tests/support/document_reader.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

namespace quillon::test {

inline Json readSheetFile(const QString& path) {
    // The system interpreter: python3-openpyxl is installed for it, not for any other on PATH.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty()) python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        ADD_FAILURE() << "python3 is not installed (tools/scripts/install-deps.sh)";
        return Json::object();
    }
    QProcess reader;
    reader.start(python, {QStringLiteral(QUILLON_SOURCE_DIR "/tests/support/read_sheet.py"), path});
    if (!reader.waitForFinished(static_cast<int>(kDocumentReaderLimit.count())) ||
        reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        ADD_FAILURE() << "reading " << path.toStdString() << " failed: " << reader.readAllStandardError().toStdString()
                      << reader.errorString().toStdString();
        return Json::object();
    }
    const QByteArray out = reader.readAllStandardOutput();
    Json parsed = Json::parse(out.constData(), out.constData() + out.size(), nullptr, false);
    if (!parsed.is_object()) {
        ADD_FAILURE() << "the reader printed no JSON object for " << path.toStdString();
        return Json::object();
    }
    return parsed;
}

inline Json sheetRows(const Json& read, std::size_t sheet = 0) {
    const Json sheets = read.value("sheets", Json::array());
    return sheet < sheets.size() ? sheets[sheet].value("rows", Json::array()) : Json::array();
}

}  // namespace quillon::test
