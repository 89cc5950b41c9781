// The nine literature tools: backend app id, label, one-line description, and whether the tool
// works on all uploaded papers at once (otherwise on one). The literature workspace's picker and
// inputs read these rows; the project tool catalog takes them in this order.
//
// Constant data; any thread.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace quillon {

struct LiteratureTool {
    QString id;
    QString label;
    QString description;
    bool multiSource = false;

    bool operator==(const LiteratureTool&) const = default;
};

// The tool the literature workspace opens on when it is given no id of its own; not the
// lookup's fallback.
inline const QString kDefaultLiteratureToolId = QStringLiteral("qx_evidence_table_builder");

// All nine, in picker order.
const std::vector<LiteratureTool>& literatureTools();
// The tool with exactly this id (case-sensitive); the first tool ("qx_paper_summariser") for any
// other text.
const LiteratureTool& literatureToolById(QStringView id);
// Whether some tool has exactly this id.
bool isLiteratureToolId(QStringView id);

}  // namespace quillon
