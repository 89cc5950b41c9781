// The ten statistics tools: backend tool id, name, one-line description and the capability
// flags that decide which inputs the statistics workspace shows, which it demands before a run
// and where a tapped dataset column goes. The data workspace uses `isStatsToolId` to choose
// between statistics and spreadsheets; the project tool catalog takes the rows in this order.
//
// Constant data; any thread.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace quillon {

struct StatsTool {
    QString id;
    QString name;
    QString description;
    // Works on an uploaded dataset: upload row, variable chips and preview are shown, a run
    // without an uploaded file is refused, and the file id is sent.
    bool needsDataset = false;
    // Works on pasted statistical results: the results field is shown and must not be empty.
    bool needsResultsText = false;
    // The design fields are shown; question, dependent and independent variables and study
    // design are demanded.
    bool needsDesignFields = false;
    // "Test id" and "Alpha" are shown; an empty test id is refused.
    bool needsTestId = false;
    // Chart type and the X and Y columns are shown; a tapped column fills X, then Y.
    bool needsChartFields = false;
    // A method field is shown and must not be empty.
    bool needsMethodId = false;
    // The independent-variable field takes a comma-separated list; tapped columns are appended.
    bool multipleIndependents = false;

    bool operator==(const StatsTool&) const = default;
};

// The tool the statistics workspace opens on when it is given no id of its own (also the
// lookup's fallback).
inline const QString kDefaultStatsToolId = QStringLiteral("qx_dataset_inspector");

// All ten, in picker order.
const std::vector<StatsTool>& statsTools();
// The tool with exactly this id (case-sensitive); the first tool ("qx_dataset_inspector") for
// any other text, the empty string included.
const StatsTool& statsToolById(QStringView id);
// Whether some tool has exactly this id (case-sensitive); false for the empty string.
bool isStatsToolId(QStringView id);

}  // namespace quillon
