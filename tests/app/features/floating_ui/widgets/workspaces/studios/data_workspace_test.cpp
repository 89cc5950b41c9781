// The data workspace as a user meets it: the real view inside the panel frame,
// switching between the statistics and the spreadsheet workspace, against the
// stand-in over loopback.
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/widgets/base/segmented_buttons.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/workspaces/studios/data_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/studios/spreadsheet_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/studios/statistics_workspace.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/workspace_test_fixture.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;

// The statistics tool shown when the caller names no tool, and also when a spreadsheet tool's
// workspace is switched to statistics.
const QString kInspector = QStringLiteral("qx_dataset_inspector");

class DataFixture : public WorkspaceTestFixture {
public:
    DataFixture() : WorkspaceTestFixture(QSize(380, 900)) {}

    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // Both workspaces call the backend as they open, which can outlast a twentieth of a limit under load.
        setTimeLimitScale(kUploadTimeScale);
    }

    // Gives the frame a new view and keeps it in a QPointer, so data turns null by itself if the
    // view is destroyed. Every back request from the view raises backs by one.
    DataWorkspace* open(const QString& toolId) {
        auto* view = new DataWorkspace(*container, {.onBack = [this] { ++backs; }, .toolId = toolId});
        frame->setContent(view);
        data = view;
        return view;
    }

    // Presses the segment with this value, as a user would, then runs the event loop briefly so
    // the swapped workspace can settle. ASSERT_NE needs a void function and leaves only this
    // helper, so callers still check the resulting mode themselves.
    void choose(const QString& value) {
        auto* button = qobject_cast<QAbstractButton*>(data->modeSwitch()->segmentButton(value));
        ASSERT_NE(button, nullptr);
        button->click();
        processEventsFor(20ms);
    }

    QPointer<DataWorkspace> data;
    int backs = 0;
};

// statsTool is read only when stats is true. key is the expected object name: the mode prefix
// followed by the tool id that was asked for, so an empty id leaves the bare "stats-" even though
// the inspector is the tool shown.
struct ModeCase {
    const char* toolId;
    bool stats;
    const char* statsTool;
    const char* key;
};

class DataModes : public DataFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DataModes, OpensInTheModeTheToolAsksFor) {
    const ModeCase& c = GetParam();
    open(QString::fromLatin1(c.toolId));
    EXPECT_EQ(data->statisticsMode(), c.stats);
    EXPECT_EQ(data->modeSwitch()->objectName(), "data-mode");
    EXPECT_EQ(data->modeSwitch()->fields().selected, c.stats ? "stats" : "sheets");
    if (c.stats) {
        ASSERT_NE(data->statistics(), nullptr);
        EXPECT_EQ(data->statistics()->toolId(), QString::fromLatin1(c.statsTool));
        EXPECT_EQ(data->statistics()->objectName(), QString::fromLatin1(c.key));
        // In statistics mode the switch sits inside the workspace's own header. The spreadsheet
        // does not contain it, which the switching test checks.
        EXPECT_TRUE(data->statistics()->header()->isAncestorOf(data->modeSwitch()));
    } else {
        ASSERT_NE(data->spreadsheet(), nullptr);
        EXPECT_EQ(data->spreadsheet()->objectName(), QString::fromLatin1(c.key));
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, DataModes,
                         ::testing::Values(ModeCase{"", true, "qx_dataset_inspector", "stats-"},
                                           ModeCase{"qx_regression_analysis", true, "qx_regression_analysis",
                                                    "stats-qx_regression_analysis"},
                                           ModeCase{"data_cleaner", false, "", "sheets-data_cleaner"}));

TEST_F(DataFixture, StatsToSheetsToStatsGivesAFreshStatisticsWorkspace) {
    open(QStringLiteral("qx_regression_analysis"));
    // This typed value is the marker: if the old statistics workspace were kept and shown again,
    // "age" would still be there after the round trip.
    data->statistics()->setFieldText("dependent", "age");
    choose("sheets");
    ASSERT_FALSE(data->statisticsMode());
    ASSERT_NE(data->spreadsheet(), nullptr);
    // The spreadsheet keeps the id the caller asked for, though it names a statistics tool, and
    // that id is what brings the regression tool back on the return switch.
    EXPECT_EQ(data->spreadsheet()->objectName(), "sheets-qx_regression_analysis");
    EXPECT_FALSE(data->spreadsheet()->isAncestorOf(data->modeSwitch()));
    choose("stats");
    ASSERT_NE(data->statistics(), nullptr);
    EXPECT_EQ(data->statistics()->toolId(), "qx_regression_analysis");
    EXPECT_EQ(data->statistics()->fieldText("dependent"), "");
    EXPECT_FALSE(data->statistics()->fileId().has_value());
    EXPECT_FALSE(data->statistics()->resultText().has_value());
}

TEST_F(DataFixture, SheetToolSwitchedToStatsOpensTheInspectorAndBackReachesTheCaller) {
    open(QStringLiteral("data_cleaner"));
    // Back is tried from the spreadsheet header, the statistics close button and the statistics
    // header. The running count of 1, 2, 3 shows that each reports exactly once.
    data->spreadsheet()->header()->fields().onBack();
    EXPECT_EQ(backs, 1);
    choose("stats");
    ASSERT_NE(data->statistics(), nullptr);
    EXPECT_EQ(data->statistics()->toolId(), kInspector);
    data->statistics()->closeButton()->click();
    EXPECT_EQ(backs, 2);
    data->statistics()->header()->fields().onBack();
    EXPECT_EQ(backs, 3);
}

}  // namespace
}  // namespace quillon::test
