/*
 * Hosts one of two workspaces at a time and builds it from scratch when the mode changes. The
 * constructor picks the first mode and calls rebuild(); after that a press on the switch goes
 * through chooseMode(), which calls rebuild() again. Each rebuild makes a new switch along with
 * the workspace, handed over as a header action for statistics and placed in a row above the
 * spreadsheet.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/data_workspace.h"

#include "app/features/floating_ui/widgets/base/segmented_buttons.h"
#include "app/features/floating_ui/widgets/workspaces/studios/spreadsheet_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/studios/statistics_workspace.h"
#include "app/features/statistics/stats_tools.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillon {

namespace {

const QString kStatsValue = QStringLiteral("stats");
const QString kSheetsValue = QStringLiteral("sheets");

}  // namespace

// The mode is read from _arguments, as the parameter has been moved from by then. This needs
// _arguments to stay declared before _statisticsMode in the class.
DataWorkspace::DataWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : QWidget(parent),
      _ref(ref),
      _arguments(std::move(arguments)),
      _statisticsMode(_arguments.toolId.isEmpty() || isStatsToolId(_arguments.toolId)) {
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    rebuild();
}

void DataWorkspace::chooseMode(bool statistics) {
    // Stops a press on the side already shown from discarding that workspace with its state.
    if (statistics == _statisticsMode) return;
    _statisticsMode = statistics;
    rebuild();
}

SegmentedButtons* DataWorkspace::makeSwitch(QWidget* parent) {
    auto* control = new SegmentedButtons(
        {.segments = {{.value = kStatsValue, .label = QStringLiteral("Stats"), .icon = Icon::queryStats},
                      {.value = kSheetsValue, .label = QStringLiteral("Sheets"), .icon = Icon::tableChart}},
         .selected = _statisticsMode ? kStatsValue : kSheetsValue,
         .onSelected = [this](const QString& value) { chooseMode(value == kStatsValue); }},
        parent);
    control->setObjectName(QStringLiteral("data-mode"));
    return control;
}

void DataWorkspace::rebuild() {
    // The switch that asked for this lives inside the old workspace: free it after the press.
    if (_hosted) {
        _column->removeWidget(_hosted);
        _hosted->hide();
        _hosted->deleteLater();
    }
    // Both are cleared first, so that after a rebuild only the pointer of the current mode is set
    // and neither points to the workspace waiting to be deleted.
    _statistics = nullptr;
    _spreadsheet = nullptr;
    const QString& toolId = _arguments.toolId;
    if (_statisticsMode) {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, kSwitchGap, 0);
        _switch = makeSwitch(holder);
        row->addWidget(_switch);
        _statistics = new StatisticsWorkspace(
            _ref,
            {.onBack = _arguments.onBack,
             .onFieldTap = _arguments.onFieldTap,
             .toolId = isStatsToolId(toolId) ? toolId : kDefaultStatsToolId,
             .headerActions = {holder}},
            this);
        // Named after the context id as given, not the tool in use: an empty id gives "stats-"
        // while the workspace opens kDefaultStatsToolId.
        _statistics->setObjectName(QStringLiteral("stats-") + toolId);
        _hosted = _statistics;
    } else {
        auto* page = new QWidget(this);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(8, 4, 8, 0);
        row->addStretch(1);
        _switch = makeSwitch(page);
        row->addWidget(_switch);
        column->addLayout(row);
        _spreadsheet = new SpreadsheetWorkspace(
            _ref,
            {.onBack = _arguments.onBack,
             .onFieldTap = _arguments.onFieldTap,
             .toolId = isStatsToolId(toolId) ? QString() : toolId},
            page);
        _spreadsheet->setObjectName(QStringLiteral("sheets-") + toolId);
        column->addWidget(_spreadsheet, 1);
        // The page, not the spreadsheet, is what the next rebuild removes, so the switch row goes
        // with it.
        _hosted = page;
    }
    _column->addWidget(_hosted);
    _hosted->show();
}

}  // namespace quillon
