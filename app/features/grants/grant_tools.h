// The nine grant tools: backend app id, label, one-line description, the inputs each demands
// and the export file it can ask the backend for. The grants workspace's picker, fields and
// guards read these rows; the project tool catalog takes them in this order.
//
// Constant data; any thread.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace quillon {

struct GrantTool {
    QString id;
    QString label;
    QString description;
    // A funding call (text or uploaded file) is required.
    bool needsCall = false;
    // The "Applicant facts" field is shown, and facts (or project text) are required.
    bool needsApplicantFacts = false;
    // The project field asks for budget lines.
    bool budget = false;
    // "docx", "xlsx", or empty when the tool offers no export file.
    QString exportFormat;

    bool operator==(const GrantTool&) const = default;
};

// The tool the grants workspace opens on when it is given no id of its own (also the lookup's
// fallback).
inline const QString kDefaultGrantToolId = QStringLiteral("qx_funding_call_analyser");

// All nine, in picker order.
const std::vector<GrantTool>& grantTools();
// The tool with exactly this id (case-sensitive); the first tool ("qx_funding_call_analyser")
// for any other text.
const GrantTool& grantToolById(QStringView id);
// Whether some tool has exactly this id.
bool isGrantToolId(QStringView id);

}  // namespace quillon
