// The workspace frame alone: what its busy banner, status and error lines and bar buttons show
// for each state a view applies, where its pieces stand, and who hears a press on a field.
#include "app/features/floating_ui/widgets/base/workspace_frame.h"

#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <optional>
#include <ostream>
#include <string>

namespace quillon {
namespace {

// A frame on the offscreen platform with its pieces placed in the body and one button in the bar
// that works while busy and one that does not.
struct Shown {
    // Places the three pieces before showing the frame, because a piece left out of the layout
    // stays hidden whatever state is applied. The shape must have a body column, so BodyFit::own
    // cannot be used here. WA_DontShowOnScreen lets the frame count as visible and be laid out
    // without a window appearing, and the event round lets the layout settle before a test reads
    // it.
    explicit Shown(WorkspaceFrame::Shape shape = {}) : frame(shape) {
        frame.setAttribute(Qt::WA_DontShowOnScreen);
        frame.resize(360, 480);
        frame.bodyColumn()->addWidget(frame.statusLine());
        frame.bodyColumn()->addWidget(frame.errorLine());
        frame.bodyColumn()->addWidget(frame.busyBanner());
        run = new QPushButton(QStringLiteral("Run"), &frame);
        copy = new QPushButton(QStringLiteral("Copy"), &frame);
        frame.actionBar()->apply({.actions = {run, copy}});
        frame.show();
        QApplication::processEvents();
    }
    // Both buttons get the same `enabled`, so any difference between them comes from `whileBusy`
    // alone: busy with `enabled` true leaves Run off and Copy on. No events are processed
    // afterwards, so the callers' checks expect the frame to take on the state at once.
    void apply(bool busy, QString status, std::optional<QString> error, bool enabled) {
        frame.apply({.busy = busy,
                     .busyLabel = QStringLiteral("Working"),
                     .status = std::move(status),
                     .error = std::move(error),
                     .buttons = {{.view = run, .enabled = enabled}, {.view = copy, .enabled = enabled, .whileBusy = true}}});
    }
    // Parent of both buttons, so the pointers below hold as long as the frame lives.
    WorkspaceFrame frame;
    QPushButton* run = nullptr;
    QPushButton* copy = nullptr;
};

// The fields up to `enabled` are passed to Shown::apply and the rest are what the frame must then
// show. The rows fill them by position, so a reordered field changes the meaning of every row.
struct StateCase {
    const char* name;
    bool busy;
    QString status;
    std::optional<QString> error;
    bool enabled;
    // What shows, and which buttons take presses.
    bool banner;
    bool statusShown;
    bool errorShown;
    bool runEnabled;
    bool copyEnabled;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StateCase; a failure then prints the case name instead of raw bytes.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class WorkspaceFrameStateTest : public ::testing::TestWithParam<StateCase> {};

// Every case starts from a fresh frame and applies one state; going from one state to another is
// checked separately below.
TEST_P(WorkspaceFrameStateTest, ShowsWhatTheStateSays) {
    const StateCase& c = GetParam();
    Shown shown;
    shown.apply(c.busy, c.status, c.error, c.enabled);
    EXPECT_EQ(shown.frame.busyBanner()->isVisible(), c.banner);
    EXPECT_EQ(shown.frame.statusLine()->isVisible(), c.statusShown);
    EXPECT_EQ(shown.frame.errorLine()->isVisible(), c.errorShown);
    // The text matters only while the line shows, so nothing is asked of a hidden line's text.
    if (c.statusShown) {
        EXPECT_EQ(shown.frame.statusLine()->text(), c.status);
    }
    // `errorShown` also guards the dereference: a row that sets it must carry an error.
    if (c.errorShown) {
        EXPECT_EQ(shown.frame.errorLine()->text(), *c.error);
        EXPECT_TRUE(shown.frame.errorLine()->fields().isError);
    }
    // Holds in every case, also with an error beside it: the status line never takes on the error
    // look.
    EXPECT_FALSE(shown.frame.statusLine()->fields().isError);
    EXPECT_EQ(shown.run->isEnabled(), c.runEnabled);
    EXPECT_EQ(shown.copy->isEnabled(), c.copyEnabled);
}

// After the error come `enabled`, then banner, status line, error line, Run and Copy. In the
// second row busy is true and `enabled` is true, so the banner shows, both lines stay hidden, Run
// is off and Copy stays on.
INSTANTIATE_TEST_SUITE_P(
    States, WorkspaceFrameStateTest,
    ::testing::Values(
        StateCase{"IdleShowsNothing", false, {}, std::nullopt, true, false, false, false, true, true},
        StateCase{"BusyShowsTheBannerAndStopsTheBar", true, {}, std::nullopt, true, true, false, false, false, true},
        StateCase{"StatusOnItsLine", false, QStringLiteral("Saved."), std::nullopt, true, false, true, false, true, true},
        StateCase{"ErrorOnItsLine", false, {}, QStringLiteral("The tool failed."), true, false, false, true, true, true},
        StateCase{"StatusAndErrorBoth", false, QStringLiteral("Cancelled."), QStringLiteral("No file."), true, false,
                  true, true, true, true},
        StateCase{"ButtonsKeepTheirOwnCondition", false, {}, std::nullopt, false, false, false, false, false, false},
        StateCase{"BusyWithStatus", true, QStringLiteral("Uploading…"), std::nullopt, true, true, true, false, false,
                  true}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST(WorkspaceFrameTest, BusyOverHidesTheBannerAndFreesTheBar) {
    Shown shown;
    shown.apply(true, QStringLiteral("Running…"), std::nullopt, true);
    ASSERT_TRUE(shown.frame.busyBanner()->isVisible());
    EXPECT_EQ(shown.frame.busyBanner()->fields().label, QStringLiteral("Working"));
    // The second state replaces the first as a whole: the empty status clears "Running…" and the
    // error shows in the same step.
    shown.apply(false, {}, QStringLiteral("The tool failed."), true);
    EXPECT_FALSE(shown.frame.busyBanner()->isVisible());
    EXPECT_FALSE(shown.frame.statusLine()->isVisible()) << "an in-progress line must not outlive the operation";
    EXPECT_TRUE(shown.frame.errorLine()->isVisible());
    EXPECT_TRUE(shown.run->isEnabled());
}

TEST(WorkspaceFrameTest, PiecesNotPlacedNeverShowLoose) {
    WorkspaceFrame frame({});
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    frame.resize(360, 480);
    frame.show();
    // The frame is already on show and none of its pieces is in a layout, so one that apply made
    // visible would turn up at once over the rest of the frame.
    frame.apply({.busy = true, .busyLabel = QStringLiteral("Working"), .status = QStringLiteral("Saved."),
                 .error = QStringLiteral("Failed.")});
    QApplication::processEvents();
    EXPECT_FALSE(frame.busyBanner()->isVisible());
    EXPECT_FALSE(frame.statusLine()->isVisible());
    EXPECT_FALSE(frame.errorLine()->isVisible());
}

TEST(WorkspaceFrameTest, HeaderAndHelpOnlyWhenAsked) {
    WorkspaceFrame bare({});
    EXPECT_EQ(bare.header(), nullptr);
    EXPECT_EQ(bare.helpButton(), nullptr);
    WorkspaceFrame plain({.header = true});
    ASSERT_NE(plain.header(), nullptr);
    EXPECT_EQ(plain.helpButton(), nullptr);
    WorkspaceFrame helped({.header = true, .help = AssistantCategory::presentations});
    ASSERT_NE(helped.helpButton(), nullptr);
    EXPECT_EQ(helped.helpButton()->category(), AssistantCategory::presentations);
    // The help button lives inside the header, so the shape that asks for help asks for a header
    // too.
    EXPECT_EQ(helped.helpButton()->parentWidget(), helped.header());
}

TEST(WorkspaceFrameTest, BodyFitDecidesWhereTheBarStands) {
    for (const auto fit : {WorkspaceFrame::BodyFit::fill, WorkspaceFrame::BodyFit::content}) {
        Shown shown({.fit = fit});
        QApplication::processEvents();
        // QRect::bottom() is top + height - 1, so in a frame 480 high a bar at the very bottom
        // ends at 479. The same rule explains each "+ 1" below: two pieces that touch have the
        // lower one's top one past the upper one's bottom.
        const int barBottom = shown.frame.actionBar()->geometry().bottom();
        if (fit == WorkspaceFrame::BodyFit::fill) {
            EXPECT_EQ(barBottom, shown.frame.height() - 1) << "a filling body puts the bar at the bottom";
        } else {
            EXPECT_LT(barBottom, shown.frame.height() - 1) << "the bar sits under a short body";
            EXPECT_EQ(shown.frame.actionBar()->geometry().top(), shown.frame.scrollArea()->geometry().bottom() + 1);
        }
    }
}

TEST(WorkspaceFrameTest, AnOwnBodyStandsBetweenTheHeaderAndTheBar) {
    // With its own body the frame makes neither a scroll area nor a column, so both getters give
    // null and the content has to go in through placeBody.
    WorkspaceFrame frame({.header = true, .fit = WorkspaceFrame::BodyFit::own});
    EXPECT_EQ(frame.scrollArea(), nullptr);
    EXPECT_EQ(frame.bodyColumn(), nullptr);
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    frame.resize(360, 480);
    auto* body = new QWidget(&frame);
    frame.placeBody(body);
    frame.show();
    QApplication::processEvents();
    // This check, with the two after it, leaves no gap: header, body and bar follow one another
    // down to the frame's last row.
    EXPECT_EQ(body->geometry().top(), frame.header()->geometry().bottom() + 1);
    EXPECT_EQ(frame.actionBar()->geometry().top(), body->geometry().bottom() + 1) << "the body takes the height left";
    EXPECT_EQ(frame.actionBar()->geometry().bottom(), frame.height() - 1);
}

TEST(WorkspaceFrameTest, APressOnAWatchedFieldTellsTheCurrentListener) {
    Shown shown;
    auto* line = new QLineEdit(shown.frame.body());
    auto* editor = new QPlainTextEdit(shown.frame.body());
    auto* other = new QLineEdit(shown.frame.body());
    shown.frame.bodyColumn()->addWidget(line);
    shown.frame.bodyColumn()->addWidget(editor);
    shown.frame.bodyColumn()->addWidget(other);
    // The fields are watched before any listener is set, so the listener has to be looked up at
    // the press, not when watching starts.
    shown.frame.watchTaps(line);
    shown.frame.watchTaps(editor);
    QApplication::processEvents();
    int first = 0;
    int second = 0;
    shown.frame.setOnFieldTap([&first] { ++first; });
    QTest::mouseClick(line, Qt::LeftButton);
    // Setting a listener replaces the last one, so `first` must stay at 1 from here on.
    shown.frame.setOnFieldTap([&second] { ++second; });
    // A text edit gets its mouse presses on the viewport, a child widget, so the click goes there
    // although the editor itself was passed to watchTaps.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1) << "the editor's viewport is watched; an unwatched field is not";
}

}  // namespace
}  // namespace quillon
