/*
 * Builds the overlay widgets in real Qt windows and checks their geometry, texts, visibility and
 * click handling. A typical case fills a Fields value, puts the widget in a Frame, shows it, and
 * later calls apply() with new fields and relayout() before measuring again. Expected sizes are
 * summed from the widgets' own constants, so a changed padding needs no edit here, while
 * font-dependent heights are read from the widget. The current theme and the repeating-animation
 * switch are shared by the whole process, so a test that changes one puts a value back at its end.
 */
#include "app/features/floating_ui/widgets/base/animation_switch.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_panel.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_icon_badge.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_scaffold.h"
#include "app/features/floating_ui/widgets/base/spinner.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <memory>

namespace quillon {
namespace {

using namespace std::chrono_literals;

// A top-level frame of a fixed width that lays its child out at its own height.
struct Frame {
    // Only records the width, because the size is applied in show(). WA_DontShowOnScreen has to be
    // set before showing: the widgets then count as visible and get a real layout and real events,
    // with no window on the desktop.
    explicit Frame(int width = 320) : width(width) {
        root.setAttribute(Qt::WA_DontShowOnScreen);
        layout = new QVBoxLayout(&root);
        // With no margins and no spacing a child's y is just the sum of the heights above it,
        // which lets tests expect plain numbers such as 20.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // The layout belongs to root, so addWidget() makes root the parent and owner of w. Tests
    // therefore create widgets with plain new and do not delete them.
    void add(QWidget* w) { layout->addWidget(w); }
    // Call this once, after the last add(): the stretch must sit below the children to soak up the
    // spare height, or they would be stretched and their heights would say nothing. A height of 0
    // means 800. A test whose widget should fill the window skips this method and shows root
    // itself.
    void show(int height = 0) {
        layout->addStretch(1);
        root.resize(width, height > 0 ? height : 800);
        root.show();
        relayout();
    }
    // Size changes travel up one parent per posted layout request: a few rounds settle them.
    void relayout() {
        // Without this, activate() returns early on a layout that already counts as active, and a
        // changed size hint would not be picked up.
        layout->invalidate();
        for (int i = 0; i < 3; ++i) {
            layout->activate();
            QApplication::processEvents();
        }
    }
    int width;
    QWidget root;
    // Owned by root through its constructor argument; this pointer is only for access.
    QVBoxLayout* layout;
};

QWidget* block(int w, int h) {
    auto* widget = new QWidget;
    widget->setFixedSize(w, h);
    return widget;
}

// --- OverlayBusyLabel ---------------------------------------------------------------------

struct DotsCase {
    std::chrono::milliseconds elapsed;
    // Expected number of dots, from 1 to 3 and never 0.
    int dots;
};

class BusyDotsTest : public ::testing::TestWithParam<DotsCase> {};

// The cycle lasts 1200 ms and the dots are the elapsed time within it, divided by 400, plus one.
// For 2500 ms, two full cycles leave 100 ms, so one dot; for 36850 ms, thirty cycles leave 850 ms,
// so three.
TEST_P(BusyDotsTest, OneTwoThreeDotsEach400MsThenAgain) {
    EXPECT_EQ(OverlayBusyLabel::dotCount(GetParam().elapsed), GetParam().dots) << GetParam().elapsed.count();
}

// The values sit on both sides of each switch, such as 399 and 400, so an off-by-one comparison
// fails, and the later ones check that the cycle wraps.
INSTANTIATE_TEST_SUITE_P(Cycle, BusyDotsTest,
                         ::testing::Values(DotsCase{0ms, 1}, DotsCase{399ms, 1}, DotsCase{400ms, 2}, DotsCase{799ms, 2},
                                           DotsCase{800ms, 3}, DotsCase{1199ms, 3}, DotsCase{1200ms, 1},
                                           DotsCase{1600ms, 2}, DotsCase{2500ms, 1}, DotsCase{36000ms + 850ms, 3}));

// A hand-driven clock. The function it gives out copies the shared pointer, not the time, so a
// later step() is seen by the label, and the time stays alive for as long as the label holds the
// function, even after this struct is gone.
struct SteppingClock {
    // Starts away from zero so that a label using the raw reading, not the time since its first
    // show, gives itself away.
    std::shared_ptr<std::chrono::milliseconds> now = std::make_shared<std::chrono::milliseconds>(10'000);
    OverlayBusyLabel::Clock clock() const {
        return [now = now] { return *now; };
    }
    void step(std::chrono::milliseconds by) { *now += by; }
};

// Repeating refreshes are off here, so the test moves the clock and calls refresh() itself, which
// makes each displayed text depend on nothing but the steps.
TEST(OverlayBusyLabelTest, CyclesFromTheFirstShowAndKeepsThePhaseAcrossNewFields) {
    Frame frame;
    auto* label = new OverlayBusyLabel({.text = "Polishing", .style = std::nullopt, .showSpinner = true});
    SteppingClock clock;
    // Has to come before the show, because the cycle is timed from the first show and must start
    // on the test's clock.
    label->setClock(clock.clock());
    frame.add(label);
    // The clock now reads 15000 ms. Taken as it is, that would be 600 ms into a cycle and show two
    // dots; counted from the show it is 0 ms and shows one.
    clock.step(5s);  // time before the first show does not count
    frame.show();
    EXPECT_EQ(label->displayedText(), "Polishing.");
    EXPECT_FALSE(label->isRefreshing()) << "no repeating refresh under tests";

    // The steps add up: 400, 800, 1200 and 1599 ms since the show, giving two, three, one and
    // again one dot.
    const std::vector<std::pair<std::chrono::milliseconds, QString>> steps = {
        {400ms, "Polishing.."}, {400ms, "Polishing..."}, {400ms, "Polishing."}, {399ms, "Polishing."}};
    for (const auto& [by, expected] : steps) {
        clock.step(by);
        label->refresh();
        EXPECT_EQ(label->displayedText(), expected);
    }
    // This reaches 1600 ms, which is 400 ms into the second cycle, so two dots are due. Had
    // apply() restarted the cycle there would be one dot, and had it left the text for the next
    // refresh the old word would remain.
    clock.step(1ms);
    label->apply({.text = "Rewriting", .style = std::nullopt, .showSpinner = false});
    EXPECT_EQ(label->displayedText(), "Rewriting..") << "new text on the running clock";
    EXPECT_TRUE(label->spinner()->isHidden());
}

// Forces repeating animations on, unlike the test above, which relies on them being off. The
// refresh must follow visibility, so a label that is hidden or not yet shown costs no wake-ups.
TEST(OverlayBusyLabelTest, RefreshRunsOnlyWhileShownWhenAnimationsAreOn) {
    AnimationSwitch::setRepeatingEnabled(true);
    Frame frame;
    auto* label = new OverlayBusyLabel({.text = "Working on it"});
    frame.add(label);
    EXPECT_FALSE(label->isRefreshing()) << "nothing runs before the first show";
    frame.show();
    EXPECT_TRUE(label->isRefreshing());
    label->hide();
    EXPECT_FALSE(label->isRefreshing());
    // Drops the override for the tests that follow. The checks above are EXPECT and not ASSERT, so
    // this line is reached even when one of them fails.
    AnimationSwitch::setRepeatingEnabled(std::nullopt);
}

// --- OverlayPrimaryAction -----------------------------------------------------------------

struct PrimaryCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    bool busy;
    bool hasAction;
    // Expected state: true only for a button that has an action and is not busy.
    bool enabled;
    // Counts two attempts, a mouse click and a directly emitted signal, so a working button gives
    // 2 and a blocked one 0.
    int pressesAfterClick;
};

class PrimaryActionTest : public ::testing::TestWithParam<PrimaryCase> {};

// Blocking is checked at two levels. Disabling the button stops the mouse, but an emitted
// clicked() passes the enabled state by, so the handler itself must also look at the busy flag and
// at whether there is an action.
TEST_P(PrimaryActionTest, BusyOrActionlessButtonIgnoresPresses) {
    const PrimaryCase& c = GetParam();
    Frame frame;
    int presses = 0;
    // Stays empty when the case has no action; calling an empty std::function would throw, which
    // the button has to avoid.
    std::function<void()> action;
    if (c.hasAction) action = [&] { ++presses; };
    auto* button = new OverlayPrimaryAction({.label = "Get answer",
                                             .busyLabel = "Looking that up",
                                             .onPressed = action,
                                             .busy = c.busy,
                                             .tonal = true,
                                             .icon = Icon::autoAwesome,
                                             .key = "workbench-run"});
    frame.add(button);
    frame.show();
    EXPECT_EQ(button->objectName(), "workbench-run");
    EXPECT_EQ(button->isEnabled(), c.enabled);
    QTest::mouseClick(button, Qt::LeftButton);
    // A click that reaches a busy button anyway (e.g. a queued click) changes nothing either.
    Q_EMIT button->clicked();
    EXPECT_EQ(presses, c.pressesAfterClick);
    // Both contents live in the same button and exactly one is visible. isVisible() also needs the
    // ancestors to be shown, so these checks only mean something after frame.show().
    EXPECT_EQ(button->busyContent()->isVisible(), c.busy);
    EXPECT_EQ(button->labelContent()->isVisible(), !c.busy);
    if (c.busy) {
        EXPECT_EQ(button->busyContent()->displayedText(), "Looking that up.");
        EXPECT_FALSE(button->busyContent()->spinner()->isHidden()) << "the spinner is shown";
    } else {
        EXPECT_EQ(button->labelContent()->text(), "Get answer");
    }
}

INSTANTIATE_TEST_SUITE_P(States, PrimaryActionTest,
                         ::testing::Values(PrimaryCase{"idle", false, true, true, 2},
                                           PrimaryCase{"busy", true, true, false, 0},
                                           PrimaryCase{"no_action", false, false, false, 0},
                                           PrimaryCase{"busy_no_action", true, false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may reuse the name of the parameterised fixture, because the instantiated suite is
// registered as States/PrimaryActionTest.
TEST(PrimaryActionTest, LeavingBusyRestoresTheLabelInTheSameButton) {
    Frame frame;
    int presses = 0;
    // apply() takes a complete set of fields, so the handler is handed over again together with
    // the new busy flag.
    const auto fields = [&](bool busy) {
        return OverlayPrimaryAction::Fields{.label = "Polish", .busyLabel = "Polishing", .onPressed = [&] { ++presses; }, .busy = busy};
    };
    auto* button = new OverlayPrimaryAction(fields(true));
    frame.add(button);
    frame.show();
    // The button was created busy, so the press counted below shows that leaving busy enables it
    // and connects the handler, without a second count from the first set of fields.
    button->apply(fields(false));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(button->busyContent()->isVisible());
}

// --- OverlayBusyBanner and OverlayActions -------------------------------------------------

TEST(OverlayBusyBannerTest, HiddenBannerTakesNoSpace) {
    Frame frame;
    auto* before = block(100, 20);
    auto* banner = new OverlayBusyBanner({.label = "Working on it", .visible = false});
    auto* after = block(100, 20);
    frame.add(before);
    frame.add(banner);
    frame.add(after);
    frame.show();
    EXPECT_TRUE(banner->isHidden());
    // The block above is 20 pixels high, so 20 means the hidden banner adds neither height nor its
    // top gap.
    EXPECT_EQ(after->y(), 20);

    banner->apply({.label = "Working on it", .visible = true});
    // Showing the banner only posts a layout request; without this the block below would still be
    // at its old place.
    frame.relayout();
    // The banner's height includes its top gap, so it must exceed the gap once there is content,
    // and the next block moves down by exactly that height.
    EXPECT_GT(banner->height(), OverlayBusyBanner::kTopGap);
    EXPECT_EQ(after->y(), 20 + banner->height());
    EXPECT_EQ(banner->busyLabel()->displayedText(), "Working on it.");
    EXPECT_TRUE(banner->busyLabel()->spinner()->isHidden()) << "the banner draws its own spinner";
}

// A visible widget without a parent is a window of its own in Qt. The banner therefore has to hold
// back its wish to be visible until it sits inside something.
TEST(OverlayBusyBannerTest, VisibleBannerWithoutParentOpensNoWindow) {
    auto banner = std::make_unique<OverlayBusyBanner>(OverlayBusyBanner::Fields{.label = "Busy", .visible = true});
    EXPECT_FALSE(banner->isVisible());
    Frame frame;
    // release() passes ownership to the frame's root. The local pointer is null from here on,
    // which is why the banner is looked up through findChild() afterwards.
    frame.add(banner.release());
    frame.show();
    EXPECT_EQ(frame.root.findChild<OverlayBusyBanner*>()->isVisible(), true);
}

struct ActionsCase {
    const char* name;
    bool banner;
    // Has an effect only when banner is true.
    bool bannerVisible;
    bool primary;
    int actions;
};

class OverlayActionsTest : public ::testing::TestWithParam<ActionsCase> {};

// Adds up the bar's height from the parts the case contains. For a primary button with four
// actions that is the border and both paddings, 40 for the button, one gap, and 30 for the row of
// actions.
TEST_P(OverlayActionsTest, GapsAppearOnlyBetweenPartsThatAreThere) {
    const ActionsCase& c = GetParam();
    constexpr int kPrimaryHeight = 40;
    constexpr int kActionHeight = 30;
    Frame frame(320);
    OverlayBusyBanner* banner =
        c.banner ? new OverlayBusyBanner({.label = "Working on it", .visible = c.bannerVisible}) : nullptr;
    QWidget* primary = c.primary ? block(90, kPrimaryHeight) : nullptr;
    std::vector<QWidget*> actions;
    // Four of these take 280 pixels, leaving room in the row for the three gaps between them; more
    // or wider blocks could wrap and break the single-row height expected below.
    for (int i = 0; i < c.actions; ++i) actions.push_back(block(70, kActionHeight));
    auto* bar = new OverlayActions({.actions = actions, .primary = primary, .busyBanner = banner});
    frame.add(bar);
    frame.show();

    // Read from the widget because it depends on the font. A hidden banner counts as 0 whatever
    // geometry it still reports.
    const int bannerHeight = banner && c.bannerVisible ? banner->height() : 0;
    int expected = OverlayActions::kBorderWidth + OverlayActions::kPaddingTop + OverlayActions::kPaddingBottom;
    // The gap is added for a hidden banner too: the last case expects the paddings, one gap and
    // the 40-pixel button, though nothing shows above the button.
    if (c.banner) expected += bannerHeight + OverlayActions::kGap;
    if (c.primary) expected += kPrimaryHeight;
    if (c.primary && c.actions > 0) expected += OverlayActions::kGap;
    if (c.actions > 0) expected += kActionHeight;  // four 70-pixel actions fit on one row of 300
    EXPECT_EQ(bar->height(), expected);

    const int rightEdge = bar->width() - OverlayActions::kPaddingRight;
    if (primary) {
        // QRect::right() is the last pixel inside, x + width - 1, so one is added to get the edge
        // itself.
        EXPECT_EQ(primary->geometry().right() + 1, rightEdge) << "primary aligned right";
    }
    if (!actions.empty()) {
        // mapTo() gives bar coordinates even if the actions sit in a widget inside the bar. The
        // point at x = width is already one past the last pixel, so no correction is needed here.
        const QPoint last = actions.back()->mapTo(bar, QPoint(actions.back()->width(), 0));
        EXPECT_EQ(last.x(), rightEdge) << "actions aligned right";
        for (std::size_t i = 1; i < actions.size(); ++i) {
            // Neighbours share a parent and can be compared directly. If the left one covers 0 to
            // 69 and the next starts at 78, the gap is 78 - 69 - 1 = 8.
            EXPECT_EQ(actions[i]->x() - actions[i - 1]->geometry().right() - 1, OverlayActions::kActionSpacing);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, OverlayActionsTest,
                         ::testing::Values(ActionsCase{"empty_bar", false, false, false, 0},
                                           ActionsCase{"primary_only", false, false, true, 0},
                                           ActionsCase{"actions_only", false, false, false, 3},
                                           ActionsCase{"primary_and_actions", false, false, true, 4},
                                           ActionsCase{"visible_banner", true, true, true, 2},
                                           ActionsCase{"hidden_banner_keeps_its_gap", true, false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// In a 200-pixel frame two 80-pixel actions fit and three, 240 pixels without gaps, do not. The
// second half drops the middle action and brings it back, which works only if the bar keeps
// left-out widgets alive and hidden.
TEST(OverlayActionsTest, ActionsWrapRightAlignedAndLeftOutOnesAreParkedNotDeleted) {
    Frame frame(200);
    std::vector<QWidget*> actions = {block(80, 30), block(80, 30), block(80, 30)};
    auto* bar = new OverlayActions({.actions = actions});
    frame.add(bar);
    frame.show();
    // The distance between rows is the same constant as the one between actions in a row.
    EXPECT_EQ(actions[2]->y(), actions[0]->y() + 30 + OverlayActions::kActionSpacing) << "third action wraps";

    // A QPointer turns null when its widget is deleted, so it can tell a parked action from a
    // destroyed one.
    QPointer<QWidget> dropped = actions[1];
    bar->apply({.actions = {actions[0], actions[2]}});
    frame.relayout();
    // Must be an ASSERT, since the next lines use the widget and a deleted one would crash the
    // run.
    ASSERT_FALSE(dropped.isNull());
    EXPECT_FALSE(dropped->isVisibleTo(&frame.root));
    EXPECT_EQ(actions[2]->y(), actions[0]->y()) << "two fit on one row";

    // Uses the original pointers again, including the parked one. The order must follow the list
    // passed in, so the returning action lands after the first and not at the end.
    bar->apply({.actions = actions});
    frame.relayout();
    EXPECT_TRUE(dropped->isVisibleTo(&frame.root));
    EXPECT_LT(actions[0]->x(), actions[1]->x());
}

// --- OverlayHeader ------------------------------------------------------------------------

TEST(OverlayHeaderTest, SubtitleLineOnlyWhenGivenAndNotEmpty) {
    // Covers no subtitle, a subtitle that is present but empty, and a real one; the first two must
    // look the same.
    for (const std::optional<QString>& subtitle :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("Owner only"))}) {
        Frame frame;
        auto* header = new OverlayHeader({.title = "Usage meter", .icon = Icon::speedOutlined, .onBack = [] {}, .subtitle = subtitle});
        frame.add(header);
        frame.show();
        const bool shown = subtitle && !subtitle->isEmpty();
        EXPECT_EQ(header->subtitleLabel()->isVisible(), shown);
        const int rowHeight = OverlayHeader::kBackButtonSize;
        if (shown) {
            // The extra line's height depends on the font, so only a lower bound is given. Without
            // a subtitle the height is exact, which shows that the hidden line leaves no space
            // behind.
            EXPECT_GT(header->height(), OverlayHeader::kPaddingTop + rowHeight);
        } else {
            EXPECT_EQ(header->height(), OverlayHeader::kPaddingTop + rowHeight);
        }
    }
}

// The subtitle is the title's second line: same left edge, and under the actions to the right edge.
TEST(OverlayHeaderTest, SubtitleLinesUpWithTheTitle) {
    Frame frame(320);
    auto* help = new QToolButton;
    help->setFixedSize(32, 32);
    auto* header = new OverlayHeader({.title = "Usage meter",
                                      .icon = Icon::speedOutlined,
                                      .onBack = [] {},
                                      .actions = {help},
                                      .subtitle = QStringLiteral("Owner only: requests, tokens and cost")});
    frame.add(header);
    frame.show();
    ElidedLabel* title = header->titleLabel();
    ElidedLabel* subtitle = header->subtitleLabel();
    EXPECT_EQ(subtitle->x(), title->x());
    // The subtitle starts after the left padding, the back button, the badge and the title gap, so
    // it is indented with the title and not placed under the back button.
    EXPECT_EQ(subtitle->x(), OverlayHeader::kPaddingX + OverlayHeader::kBackButtonSize + header->badge()->width() +
                                 OverlayHeader::kTitleGap);
    // Reaches the right padding although the help button takes 32 pixels in the row above: the
    // actions narrow the title but not the subtitle.
    EXPECT_EQ(subtitle->geometry().right() + 1, 320 - OverlayHeader::kPaddingX);
    EXPECT_GE(subtitle->y(), title->geometry().bottom());
}

TEST(OverlayHeaderTest, TitleTakesTheWidthAfterTheBadgeUnlessActionsFollow) {
    Frame frame(320);
    auto* header = new OverlayHeader({.title = "Research Design", .icon = Icon::architectureOutlined, .onBack = [] {}});
    frame.add(header);
    frame.show();
    const int badge = header->badge()->width();
    // The title gets all that is left of the 320 pixels after both side paddings, the back button,
    // the badge and the title gap, not just the width of its text.
    EXPECT_EQ(header->titleLabel()->width(),
              320 - 2 * OverlayHeader::kPaddingX - OverlayHeader::kBackButtonSize - badge - OverlayHeader::kTitleGap);

    auto* help = new QToolButton;
    help->setFixedSize(32, 32);
    // If apply() rebuilt the label, this pointer would turn null or differ from the new one, and
    // the comparison below would fail.
    QPointer<ElidedLabel> title = header->titleLabel();
    header->apply({.title = "Research Design", .icon = Icon::architectureOutlined, .onBack = [] {}, .actions = {help}});
    frame.relayout();
    EXPECT_EQ(header->titleLabel(), title) << "applied in place";
    EXPECT_EQ(help->geometry().right() + 1, 320 - OverlayHeader::kPaddingX);
    // The title now ends where the action begins, so it gave up exactly the room the action needs.
    EXPECT_EQ(title->geometry().right() + 1, help->x());
}

TEST(OverlayHeaderTest, BackRunsTheActionAndIsDisabledWithoutOne) {
    Frame frame;
    int backs = 0;
    auto* header = new OverlayHeader({.title = "Settings", .icon = Icon::settingsOutlined, .onBack = [&] { ++backs; }});
    frame.add(header);
    frame.show();
    QTest::mouseClick(header->backButton(), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
    // An empty function means there is nowhere to go back to; the button stays in the row but is
    // disabled.
    header->apply({.title = "Settings", .icon = Icon::settingsOutlined, .onBack = {}});
    EXPECT_FALSE(header->backButton()->isEnabled());
}

// --- OverlayFormGroup ---------------------------------------------------------------------

struct GroupCase {
    const char* name;
    bool titled;
    int children;
};

class OverlayFormGroupTest : public ::testing::TestWithParam<GroupCase> {};

// The first child's top and the total height together fix the layout. Three untitled children need
// 3 * 24 pixels, two gaps and the insets; a gap after the last child would make the group too
// high.
TEST_P(OverlayFormGroupTest, CaptionAndChildrenAreEightPixelsApartWithNoTrailingGap) {
    const GroupCase& c = GetParam();
    constexpr int kChild = 24;
    Frame frame;
    std::vector<QWidget*> children;
    for (int i = 0; i < c.children; ++i) children.push_back(block(100, kChild));
    auto* group = new OverlayFormGroup({.title = c.titled ? std::optional<QString>("Design tool") : std::nullopt,
                                        .children = children,
                                        .padding = QMargins(10, 10, 10, 10)});
    frame.add(group);
    frame.show();

    EXPECT_EQ(group->titleLabel()->isVisible(), c.titled);
    const int inset = 10 + 1;  // padding and the card's border
    // The max() keeps a group without children from subtracting a gap.
    int content = c.children * kChild + std::max(0, c.children - 1) * OverlayFormGroup::kGap;
    if (c.titled) content += group->titleLabel()->height() + (c.children > 0 ? OverlayFormGroup::kGap : 0);
    EXPECT_EQ(group->height(), content + 2 * inset);
    const int firstTop = c.titled ? group->titleLabel()->height() + OverlayFormGroup::kGap : 0;
    for (int i = 0; i < c.children; ++i) {
        // Measured from the card, whose border and padding form the inset; child i lies i heights
        // and i gaps below the first.
        EXPECT_EQ(children[i]->mapTo(group->card(), QPoint(0, 0)).y(), inset + firstTop + i * (kChild + OverlayFormGroup::kGap));
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, OverlayFormGroupTest,
                         ::testing::Values(GroupCase{"untitled_one_child", false, 1},
                                           GroupCase{"untitled_three_children", false, 3},
                                           GroupCase{"titled_one_child", true, 1},
                                           GroupCase{"titled_two_children", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- OverlayCard, OverlayNavTile, OverlayHint ---------------------------------------------

TEST(OverlayCardTest, TappableOnlyWithAnAction) {
    Frame frame;
    int taps = 0;
    auto* card = new OverlayCard({.child = block(50, 20), .padding = QMargins(10, 10, 10, 10), .highlighted = true, .onTap = {}});
    frame.add(card);
    frame.show();
    // The point lies within the 11 pixels of border and padding, so the click hits the card and
    // not its child.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(taps, 0);
    // The current child is passed back in, because the fields describe the whole card and not just
    // what changes.
    card->apply({.child = card->fields().child, .padding = QMargins(10, 10, 10, 10), .highlighted = false, .onTap = [&] { ++taps; }});
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(taps, 1);
    // The child's 20 pixels plus 10 of padding and 1 of border on both sides, 42 in all.
    EXPECT_EQ(card->height(), 20 + 2 * 11);
}

TEST(OverlayNavTileTest, EmptySubtitleShowsTheTitleAloneAndATapAnywhereRunsTheAction) {
    Frame frame;
    int taps = 0;
    auto* tile = new OverlayNavTile({.title = "Catalog lab", .subtitle = "", .icon = Icon::scienceOutlined, .onTap = [&] { ++taps; }});
    frame.add(tile);
    frame.show();
    EXPECT_FALSE(tile->subtitleLabel()->isVisible());
    EXPECT_TRUE(tile->titleLabel()->isVisible());
    // The click lands on the label, so it has to get from the child to the tile, and must be
    // counted once only.
    QTest::mouseClick(tile->titleLabel(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    tile->apply({.title = "Catalog lab", .subtitle = "Fine-tune built-in tools", .icon = Icon::scienceOutlined, .onTap = [&] { ++taps; }});
    frame.relayout();
    EXPECT_TRUE(tile->subtitleLabel()->isVisible());
}

TEST(OverlayHintTest, ErrorHintsUseTheErrorColourAndFollowTheTheme) {
    // A copy, so the theme in use before the test can be put back at the end whatever it was.
    const Theme before = Theme::current();
    OverlayHint hint({.text = "Backend unreachable", .isError = true});
    EXPECT_EQ(hint.effectiveColor(), Theme::current().colors().error);
    EXPECT_EQ(hint.effectiveStyle(), Theme::current().text().bodySmall);
    // The hint is not told of the change; its colour and style must come from the theme that is
    // current when they are asked for. The scale turns the text size from 12 into 15.6.
    Theme::setCurrent(Theme::forBrightness(Brightness::dark, 1.3));
    EXPECT_EQ(hint.effectiveColor(), ColorScheme::forBrightness(Brightness::dark).error);
    EXPECT_DOUBLE_EQ(hint.effectiveStyle().size, 12 * 1.3);
    hint.apply({.text = "Checking backend", .isError = false});
    EXPECT_EQ(hint.effectiveColor(), ColorScheme::forBrightness(Brightness::dark).onSurfaceVariant);
    Theme::setCurrent(before);
}

// --- CaptureSelectionButton ---------------------------------------------------------------

TEST(CaptureSelectionButtonTest, KeyedOutlinedButtonThatExpandsOnlyWhenAsked) {
    Frame frame(400);
    int presses = 0;
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* capture = new CaptureSelectionButton({.onPressed = [&] { ++presses; }, .expand = false});
    auto* neighbour = new QWidget;
    // An expanding neighbour takes the spare width, so the button stays at its size hint unless it
    // asks to grow.
    neighbour->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rowLayout->addWidget(capture);
    rowLayout->addWidget(neighbour);
    frame.add(row);
    frame.show();
    EXPECT_EQ(capture->objectName(), "capture-selection");
    EXPECT_EQ(capture->text(), "Capture selection");
    EXPECT_EQ(capture->x(), 0);
    EXPECT_EQ(capture->width(), capture->sizeHint().width());
    QTest::mouseClick(capture, Qt::LeftButton);
    EXPECT_EQ(presses, 1);

    capture->apply({.onPressed = [&] { ++presses; }, .expand = true});
    // A hidden widget is left out by the layout, so the expanding button has the full 400 pixels
    // to itself.
    neighbour->hide();
    frame.relayout();
    EXPECT_EQ(capture->width(), 400);

    capture->apply({.onPressed = {}, .expand = true});
    EXPECT_FALSE(capture->isEnabled());
}

// --- ResearchWorkspaceScaffold ------------------------------------------------------------

TEST(ResearchWorkspaceScaffoldTest, NewStateKeepsChildrenAndScrollPosition) {
    Frame frame(360);
    auto* header = new OverlayHeader({.title = "Grants & Funding", .icon = Icon::accountBalanceOutlined, .onBack = [] {}});
    std::vector<QWidget*> children;
    for (int i = 0; i < 8; ++i) {
        auto* child = new QWidget;
        // Eight of these make 960 pixels in a 500-pixel window, which guarantees something to
        // scroll.
        child->setFixedHeight(120);
        children.push_back(child);
    }
    auto* close = block(60, 30);
    auto* scaffold = new ResearchWorkspaceScaffold({.header = header, .children = children, .actions = {close}});
    // Added with a stretch and shown by hand, because the stretch that Frame::show() appends would
    // share the height and the actions would not reach the bottom.
    frame.layout->addWidget(scaffold, 1);
    frame.root.resize(360, 500);
    frame.root.show();
    frame.relayout();

    EXPECT_EQ(header->y(), 0);
    EXPECT_EQ(scaffold->actionBar()->geometry().bottom(), 499) << "actions at the bottom";
    QScrollBar* bar = scaffold->scrollArea()->verticalScrollBar();
    // Without a scroll range setValue(200) would be cut to 0 and the position check would prove
    // nothing.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(children[0]->width(), scaffold->scrollArea()->viewport()->width() - 12 - 12)
        << "children stretched to the padded width";
    EXPECT_EQ(children[0]->mapTo(scaffold->scrollArea()->widget(), QPoint(0, 0)), QPoint(12, 6));
    bar->setValue(200);

    auto* extra = block(100, 40);
    children.push_back(extra);
    // Hands in the same header, children and action with one child added. Widgets already in place
    // must stay there; taking them out and back would shrink the content for a moment and could
    // reset the scroll position.
    scaffold->apply({.header = header, .children = children, .actions = {close}});
    frame.relayout();
    EXPECT_EQ(bar->value(), 200);
    EXPECT_EQ(children[0]->parentWidget(), scaffold->scrollArea()->widget());
    EXPECT_FALSE(scaffold->scrollArea()->widget()->autoFillBackground()) << "the panel shows through";
}

TEST(OverlayBusyPanelTest, CentresTheSpinnerAboveTheLabel) {
    Frame frame(300);
    auto* panel = new OverlayBusyPanel({.label = "Working on it"});
    frame.layout->addWidget(panel, 1);
    frame.root.resize(300, 300);
    frame.root.show();
    frame.relayout();
    EXPECT_EQ(panel->busyLabel()->displayedText(), "Working on it.");
    // Direct children only, because the busy label inside the panel has a spinner of its own that
    // a full search could find.
    auto* spinner = panel->findChild<Spinner*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->width(), OverlayBusyPanel::kSpinnerSize);
    // The centre of a QRect is rounded to whole pixels, so one pixel of tolerance is allowed
    // around 150.
    EXPECT_NEAR(spinner->geometry().center().x(), 150, 1);
    EXPECT_EQ(panel->busyLabel()->y() - spinner->geometry().bottom() - 1, OverlayBusyPanel::kGap);
}

// At a larger UI scale the controls' icons, paddings and heights grow with the text, by the
// same factor (rounded), where they kept their 1.0 sizes before.
struct GrowCase {
    const char* name;
    // A function and not a number, because the widget must be built after the test has set the
    // theme. Only lambdas without captures convert to this type.
    int (*measure)();
    int atOne;
    // Without this gtest would print the raw bytes of the struct, pointers included.
    friend void PrintTo(const GrowCase& c, std::ostream* os) { *os << c.name; }
};

class ScaleGrowthTest : public ::testing::TestWithParam<GrowCase> {
protected:
    // Runs after failures too, so an enlarged theme does not leak into later tests.
    void TearDown() override { Theme::setCurrent(Theme::forBrightness(Brightness::light, 1.0)); }
};

TEST_P(ScaleGrowthTest, GrowsWithTheUiScale) {
    for (const double scale : {1.0, 1.3}) {
        Theme::setCurrent(Theme::forBrightness(Brightness::light, scale));
        // Rounded to the nearest pixel: a 16-pixel icon at 1.3 is 20.8 and becomes 21.
        EXPECT_EQ(GetParam().measure(), static_cast<int>(std::lround(GetParam().atOne * scale))) << "scale " << scale;
    }
}

// Each lambda builds a temporary widget that lives until its size has been read. The badge case
// takes off the scaled padding, so a padding that grows cannot hide an icon that does not.
INSTANTIATE_TEST_SUITE_P(
    Controls, ScaleGrowthTest,
    ::testing::Values(
        GrowCase{"BackArrow", [] { return OverlayHeader({.title = "T"}).backButton()->iconSize().width(); },
                 OverlayHeader::kBackIconSize},
        GrowCase{"BackButton", [] { return OverlayHeader({.title = "T"}).backButton()->width(); },
                 OverlayHeader::kBackButtonSize},
        GrowCase{"CaptureIcon", [] { return CaptureSelectionButton({}).iconSize().width(); },
                 CaptureSelectionButton::kIconSize},
        GrowCase{"Spinner", [] { return Spinner(16, 2).sizeHint().width(); }, 16},
        GrowCase{"BadgeIcon",
                 [] {
                     // The badge is its icon and its padding on both sides.
                     return OverlayIconBadge({.icon = Icon::tune, .size = 16}).sizeHint().width() -
                            2 * Theme::current().scaled(OverlayIconBadge::kPadding);
                 },
                 16}),
    [](const auto& info) { return std::string(info.param.name); });

// The capture button keeps one gap between its icon and its label at every scale, and is wide
// enough for its whole label.
TEST(CaptureSelectionButtonTest, IconAndLabelKeepTheirGapAndTheLabelIsWhole) {
    for (const double scale : {1.0, 1.3}) {
        Theme::setCurrent(Theme::forBrightness(Brightness::light, scale));
        QWidget panel;
        // The theme goes on the panel before the button joins it, so the button is measured with
        // the scaled font.
        Theme::current().applyTo(&panel);
        auto* column = new QVBoxLayout(&panel);
        auto* button = new CaptureSelectionButton({.onPressed = [] {}, .expand = false});
        // Left alignment keeps the button at its preferred width; stretched over the column it
        // could pass the width check with a hint that is too small.
        column->addWidget(button, 0, Qt::AlignLeft);
        panel.show();
        QApplication::processEvents();
        EXPECT_EQ(IconLabelButton::iconGap(), static_cast<int>(std::lround(IconLabelButton::kIconGap * scale)));
        const QFontMetricsF metrics(button->font());
        // A lower bound, since the button's own padding comes on top. The metrics are fractional
        // so that rounding does not hide a label cut by part of a pixel.
        EXPECT_GE(button->width(), button->iconSize().width() + IconLabelButton::iconGap() +
                                       metrics.horizontalAdvance(button->text()))
            << "scale " << scale;
    }
    // The loop ends on 1.3, so the plain theme is set again for later tests.
    Theme::setCurrent(Theme::forBrightness(Brightness::light, 1.0));
}

}  // namespace
}  // namespace quillon
