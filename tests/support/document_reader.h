// readDocumentFile: what real readers find in a DOCX, PPTX or PDF file, through
// tests/support/read_document.py (python-docx for Word; zipfile and ElementTree for PowerPoint;
// pdfinfo, pdftotext and qpdf --check for PDF), as the JSON object the script prints.
//
// A reader error is the test's failure, never a skip: the script's words are reported with
// ADD_FAILURE and the answer is an empty object. Header only, so any test area can use it
// without linking more than the Qt test support, whose QUILLON_SOURCE_DIR locates the script. UI
// thread (it blocks for the reader, at most kDocumentReaderLimit).
#pragma once

#include "app/core/kit/json.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

#include <chrono>

namespace quillon::test {

// Generous: the readers start a Python interpreter, slow under a loaded sanitizer run.
inline constexpr std::chrono::milliseconds kDocumentReaderLimit{120000};

inline QString documentReaderScript() {
    return QStringLiteral(QUILLON_SOURCE_DIR "/tests/support/read_document.py");
}

inline Json readDocumentFile(const QString& path) {
    // The system interpreter: python3-docx is installed for it, not for any other on PATH.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty()) python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        ADD_FAILURE() << "python3 is not installed (tools/scripts/install-deps.sh)";
        return Json::object();
    }
    QProcess reader;
    reader.start(python, {documentReaderScript(), path});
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

// The paragraphs' texts of a read DOCX with their style names, as "Style: text" lines.
inline std::vector<std::string> styledParagraphs(const Json& docx) {
    std::vector<std::string> out;
    for (const Json& p : docx.value("paragraphs", Json::array())) {
        out.push_back(p.value("style", std::string()) + ": " + p.value("text", std::string()));
    }
    return out;
}

}  // namespace quillon::test
