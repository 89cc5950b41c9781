// The seven research communication tools: backend app id, label, one-line description, whether
// the tool is a content planner, and the export file it can ask the backend for. The research
// communication workspace's picker, hints and export switch read these rows; the project tool
// catalog takes them in this order.
//
// Constant data; any thread.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace quillon {

struct CommsTool {
    QString id;
    QString label;
    QString description;
    // A content planner: the picker label gets " (planner)", the planner hint is shown and the
    // done status says so.
    bool planner = false;
    // "docx", "pptx", or empty when the tool offers no export file.
    QString exportFormat;

    bool operator==(const CommsTool&) const = default;
};

// The tool the communication workspace opens on when it is given no id of its own (also the
// lookup's fallback).
inline const QString kDefaultCommsToolId = QStringLiteral("qx_conference_abstract_writer");

// All seven, in picker order.
const std::vector<CommsTool>& commsTools();
// The tool with exactly this id (case-sensitive); the first tool
// ("qx_conference_abstract_writer") for any other text.
const CommsTool& commsToolById(QStringView id);
// Whether some tool has exactly this id.
bool isCommsToolId(QStringView id);

}  // namespace quillon
