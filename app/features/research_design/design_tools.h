// The ten research-design tools: backend app id, label, one-line description, and whether the
// tool computes from pasted numeric parameters (so that an uploaded document alone is not
// enough). The design workspace's picker and guards read these rows; the project tool catalog
// takes them in this order.
//
// Constant data; any thread.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace quillon {

struct DesignTool {
    QString id;
    QString label;
    QString description;
    bool needsParameters = false;

    bool operator==(const DesignTool&) const = default;
};

// The tool the design workspace opens on when it is given no id of its own; not the lookup's
// fallback.
inline const QString kDefaultDesignToolId = QStringLiteral("qx_bias_validity_checker");

// All ten, in picker order.
const std::vector<DesignTool>& designTools();
// The tool with exactly this id (case-sensitive); the first tool ("qx_research_question_builder")
// for any other text.
const DesignTool& designToolById(QStringView id);
// Whether some tool has exactly this id.
bool isDesignToolId(QStringView id);

}  // namespace quillon
