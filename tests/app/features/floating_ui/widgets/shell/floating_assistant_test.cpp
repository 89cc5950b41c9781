/*
 * Drives a FloatingAssistant root widget against the shell controller and the recording host
 * supplied by ShellTest. A test starts the shell, shows the root, then changes state through the
 * controller or through synthetic mouse events, and checks the widgets against geometry worked out
 * from the layout and metrics. What reaches the host is checked too: click regions come out in
 * layout units times the pixel ratio, and window moves are counted. Much of the work finishes in
 * later event loop turns, so tests poll with eventually() and then call settleFrames() before
 * exact counts. The shell must have a layout before the root is made.
 */
#include "app/features/floating_ui/models/floating_metrics.h"
#include "app/features/floating_ui/notice_service.h"
#include "app/features/floating_ui/widgets/base/notice_area.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/shell/floating_menu.h"
#include "app/features/floating_ui/widgets/workspaces/research/grants_workspace.h"
#include "app/features/floating_ui/widgets/shell/orb_view.h"
#include "app/features/floating_ui/widgets/shell/panel_size_menu_button.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "tests/app/features/floating_ui/shell/shell_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>

#include <cmath>

namespace quillon::test {
namespace {

// The whole program draws at this ratio: set before main makes the QApplication.
constexpr double kRatio = 1.5;
// Runs during static initialisation, because Qt reads this variable when the application object is
// constructed. The returned bool merely gives the lambda a variable to initialise. The text must
// be kept equal to kRatio by hand, since the expected regions are computed from the constant.
[[maybe_unused]] const bool kRatioSet = [] {
    qputenv("QT_SCALE_FACTOR", "1.5");
    return true;
}();

// Rounds position and size separately instead of rounding the edges. A box at x 10.4 with width
// 20.3 becomes x 10, width 20, so it ends at 30 although its true right edge, 30.7, would round to
// 31. Exact halves round away from zero.
QRect onPixels(const QRectF& box) {
    return QRect(static_cast<int>(std::lround(box.x())), static_cast<int>(std::lround(box.y())),
                 static_cast<int>(std::lround(box.width())), static_cast<int>(std::lround(box.height())));
}

QRectF times(const QRectF& box, double r) { return QRectF(box.x() * r, box.y() * r, box.width() * r, box.height() * r); }

// Keeps the order of the regions, so a comparison against a list also checks that the orb comes
// first and the panel second.
std::vector<QRectF> rects(const std::vector<ClickableRegion>& regions) {
    std::vector<QRectF> out;
    for (const ClickableRegion& region : regions) out.push_back(region.rect);
    return out;
}

// Splits the start into startShell() and showRoot() so that a test can act between the two, as the
// early notice cases do. startRoot() runs both.
class FloatingAssistantTest : public ShellTest {
protected:
    // The shell started and laid out at `uiScale`, then the root shown at the window's size.
    void startRoot(double uiScale = 1.0) {
        // An ASSERT inside startShell() leaves that helper alone, not its caller. The check below
        // stops showRoot() from dereferencing a layout that may never have been made.
        startShell(uiScale);
        if (HasFatalFailure()) return;
        showRoot();
    }
    void startShell(double uiScale = 1.0) {
        start();
        if (uiScale != 1.0) {
            // The preference has to settle before applyLayout() runs, or the layout could still be
            // computed from the old scale. A scale of 1.0 skips both steps and keeps the layout
            // that start() left.
            ASSERT_TRUE(settle(preferences().setUiScale(uiScale)));
            settle(shell().applyLayout());
        }
    }
    void showRoot() {
        // Taken before the root exists, so that moves caused by starting the shell are not counted
        // as the root's own.
        movesBeforeRoot = host->moves().size();
        root = std::make_unique<FloatingAssistant>(*container);
        root->resize(shell().state().layout()->windowSize.toSize());
        root->show();
        // The first region update shows that a frame has reached the host. It also gives
        // lastRegions() an entry to read, since back() on an empty list is undefined.
        ASSERT_TRUE(eventually([&] { return !host->regionUpdates().empty(); }));
        settleFrames();
    }

    void TearDown() override {
        // The root was built on the container, so it must be gone before the base fixture takes
        // its own objects down. Resetting it here also covers tests that already destroyed it,
        // because resetting a null pointer does nothing.
        root.reset();
        ShellTest::TearDown();
    }

    // Lets layout passes, repaints and after-frame work run out.
    void settleFrames() { processEventsFor(std::chrono::milliseconds(30)); }

    // Worked out afresh from the current preferences and work area rather than read from the
    // widgets, so the expected geometry does not depend on the code under test. It needs a layout
    // to be present.
    FloatingMetrics metrics() const {
        const UiPreferences prefs = container->read(uiPreferencesProvider).state();
        return FloatingMetrics::scaled(prefs.uiScale, prefs.panelSize, shell().state().layout()->workAreaSize,
                                       prefs.customPanelSize());
    }
    // In window coordinates and layout units, before the pixel ratio is applied.
    QRectF expectedOrb() const { return QRectF(shell().state().layout()->orbOffset, metrics().orb); }
    // Follows the current mode and category, so a call made after a state change gives a different
    // box. The size is dereferenced unchecked: call this only in a state for which panelSizeFor()
    // returns one.
    QRectF expectedPanel() const {
        const FloatingShellState& s = shell().state();
        return QRectF(s.layout()->panelOffset, *metrics().panelSizeFor(s.mode(), s.selectedCategory()));
    }
    // Lets the const helpers above read the state. A function of this name hides the base class's
    // versions, so the using-declaration that follows brings them back for tests that change the
    // shell.
    const FloatingShellController& shell() const { return *controller; }
    using ShellTest::shell;

    std::vector<QRectF> lastRegions() const { return rects(host->regionUpdates().back()); }

    // The panel shows its content for the current state.
    bool panelShows(FloatingUiMode mode) {
        // The mode is compared first, then the panel pointer, which stays null until a frame is
        // made. That order lets the check be polled from the moment the root starts.
        return shell().state().mode() == mode && root->panel() && root->panel()->isVisible() &&
               root->panel()->content() != nullptr;
    }

    std::unique_ptr<FloatingAssistant> root;
    std::size_t movesBeforeRoot = 0;
};

// The parameter is the UI scale, which is separate from the pixel ratio: the first changes the
// metrics and the layout, the second multiplies the published regions.
class PlacementTest : public FloatingAssistantTest, public testing::WithParamInterface<double> {};

TEST_P(PlacementTest, PutsTheOrbAndThePanelWhereTheLayoutSaysAndPublishesThemTimesTheRatio) {
    startRoot(GetParam());
    ASSERT_TRUE(shell().state().layout().has_value());

    // Collapsed: the orb alone.
    EXPECT_EQ(root->orb()->geometry(), onPixels(expectedOrb()));
    // The widget can sit only on whole pixels, whereas orbRect() keeps the fractions. The
    // published regions are scaled from the unrounded box, so both forms are checked.
    EXPECT_EQ(root->orbRect(), expectedOrb());
    EXPECT_EQ(root->panel(), nullptr) << "no frame before the first panel";
    EXPECT_EQ(lastRegions(), std::vector<QRectF>{times(expectedOrb(), kRatio)});

    shell().openCategory(AssistantCategory::grants);
    // The panel opens at once and moves to its place with the layout pass that follows.
    const auto regionsOfState = [&] {
        // Computed on every call, because the layout may still change while the test waits. A list
        // captured right after openCategory() could describe the old placement.
        return std::vector<QRectF>{times(expectedOrb(), kRatio), times(expectedPanel(), kRatio)};
    };
    // panelShows() has to come first: it confirms the workbench mode before regionsOfState()
    // dereferences the panel size for that mode.
    ASSERT_TRUE(eventually([&] {
        return panelShows(FloatingUiMode::selectionWorkbench) && !host->regionUpdates().empty() &&
               lastRegions() == regionsOfState();
    })) << "the regions of the workbench's layout";
    settleFrames();
    EXPECT_EQ(root->orb()->geometry(), onPixels(expectedOrb()));
    EXPECT_EQ(root->panel()->geometry(), onPixels(expectedPanel()));
    EXPECT_EQ(root->panelRect(), expectedPanel());
    // Guards the helper itself. Without this line a wrong size from panelSizeFor() would be both
    // the expectation and the result, and the checks above would still agree.
    EXPECT_EQ(expectedPanel().size(), metrics().grants) << "the category's own size";
    EXPECT_EQ(lastRegions(), regionsOfState());
}

// Test names may hold only letters, digits and underscores, so the scale is spelled as a
// percentage instead of printing 1.3 with its dot.
INSTANTIATE_TEST_SUITE_P(UiScales, PlacementTest, testing::Values(1.0, 1.3),
                         [](const auto& info) { return info.param == 1.0 ? std::string("scale100") : "scale130"; });

// Follows one set of widgets through menu, workbench, usage meter and collapse, comparing
// pointers. Equal pointers prove an update in place; for the content, a different pointer proves
// that the panel was given new content.
TEST_F(FloatingAssistantTest, AModeChangeUpdatesTheSameWidgetsAndOnlyANewPanelGetsNewContent) {
    startRoot();
    OrbView* const orb = root->orb();

    shell().expand();
    ASSERT_TRUE(eventually([&] { return panelShows(FloatingUiMode::expanded); }));
    FloatingAssistantPanel* const panel = root->panel();
    QWidget* const menu = panel->content();
    EXPECT_TRUE(orb->looks().expanded);
    EXPECT_TRUE(panel->showsSizeControls());

    // Same panel, newer state: the content stays.
    shell().setAskPrompt(QStringLiteral("What next?"));
    // The prompt changes the state without changing the mode. The content pointer must survive
    // that, otherwise whatever the content widget holds would be lost on every state change.
    settleFrames();
    EXPECT_EQ(panel->content(), menu);

    shell().openCategory(AssistantCategory::grants);
    ASSERT_TRUE(eventually([&] { return panelShows(FloatingUiMode::selectionWorkbench); }));
    EXPECT_EQ(root->orb(), orb);
    EXPECT_EQ(root->panel(), panel);
    // The cast gives null for content of another type, so the assertion after it also checks which
    // workspace the category opened.
    auto* workbench = qobject_cast<GrantsWorkspace*>(panel->content());
    ASSERT_NE(workbench, nullptr);
    EXPECT_NE(static_cast<QWidget*>(workbench), menu);
    EXPECT_EQ(workbench->header()->fields().title, QStringLiteral("Grants & Funding"));

    // Its Back goes to the menu through the controller.
    workbench->header()->backButton()->click();
    ASSERT_TRUE(eventually([&] { return panelShows(FloatingUiMode::expanded); }));

    shell().openUsageMeter();
    ASSERT_TRUE(eventually([&] { return panelShows(FloatingUiMode::usageMeter); }));
    EXPECT_FALSE(panel->showsSizeControls()) << "not a workspace";

    shell().collapse();
    // Waits for both effects, since the widget being hidden does not show that the host has been
    // told. The panel pointer stays usable here because collapsing hides the frame and keeps it.
    ASSERT_TRUE(eventually([&] { return !panel->isVisible() && lastRegions().size() == 1; })) << "the orb alone";
    EXPECT_EQ(root->orb(), orb);
    EXPECT_FALSE(orb->looks().expanded);
}

TEST_F(FloatingAssistantTest, AFailedCaptureFromTheShortcutOpensTheMenuWithTheFailure) {
    startRoot();
    // Set before the hotkey is emitted, because the shortcut starts the capture that returns this
    // outcome.
    selection->setCaptureOutcome(SelectionOutcome::fail(QStringLiteral("unsupported_platform"),
                                                        QStringLiteral("Selection capture needs the Windows host.")));
    host->emitHotkey();
    // Mode and session phase are awaited together: the menu must be open and the failure recorded
    // before the hint is read.
    ASSERT_TRUE(eventually([&] {
        return panelShows(FloatingUiMode::expanded) && shell().state().session().phase() == SelectionPhase::failed;
    }));
    ASSERT_TRUE(eventually([&] { return lastRegions().size() == 2; })) << "orb and panel";
    auto* menu = qobject_cast<FloatingMenu*>(root->panel()->content());
    ASSERT_NE(menu, nullptr);
    // isVisibleTo() judges visibility up to the menu, leaving out whatever is above it.
    EXPECT_TRUE(menu->failureHint()->isVisibleTo(menu));
    EXPECT_EQ(menu->failureHint()->fields().text, QStringLiteral("Selection capture needs the Windows host."));
    EXPECT_TRUE(menu->failureHint()->fields().isError);
}

TEST_F(FloatingAssistantTest, ReportsAChangedPixelRatioOnceAndLaysTheWindowOutAgain) {
    startRoot();
    // The first frame found 1.5 where the shell assumed 1.0.
    ASSERT_TRUE(eventually([&] { return host->moves().size() >= movesBeforeRoot + 1; }));
    settleFrames();
    EXPECT_DOUBLE_EQ(container->read(devicePixelRatioProvider).value(), kRatio);
    // The wait above accepts one move or more. The exact count after settleFrames() is what would
    // catch a second, needless layout pass.
    ASSERT_EQ(host->moves().size(), movesBeforeRoot + 1) << "one pass";
    EXPECT_DOUBLE_EQ(host->moves().back().devicePixelRatio, kRatio);

    // A ratio put into the provider, the value expected there after the next frame, and how many
    // window moves that frame should cause.
    struct Step {
        double stored;
        double afterFrame;
        std::size_t newMoves;
    };
    // Within the tolerance nothing moves; beyond it the ratio is stored and one pass follows.
    for (const Step step : {Step{1.505, 1.505, 0}, Step{1.51, 1.51, 0}, Step{1.52, kRatio, 1}, Step{1.0, kRatio, 1}}) {
        // The frame compares the stored value with the real 1.5. A stored 1.51 is 0.01 away and
        // stays, with no move; 1.52 is 0.02 away, is replaced by 1.5 and causes one move. The
        // counts are taken after this line, so they measure what the rebuild below brings.
        container->read(devicePixelRatioProvider).set(step.stored);
        const std::size_t before = host->moves().size();
        const std::size_t regionsBefore = host->regionUpdates().size();
        // The text differs at each step ("1.505", "1.51", "1.52", "1"), so the state really
        // changes and a frame follows.
        shell().setAskPrompt(QString::number(step.stored));  // a rebuild
        // For steps that expect no move the second condition holds from the start. The new region
        // update is then the proof that a frame has passed and had its chance to move the window.
        ASSERT_TRUE(eventually([&] {
            return host->regionUpdates().size() > regionsBefore && host->moves().size() >= before + step.newMoves;
        }));
        settleFrames();
        EXPECT_DOUBLE_EQ(container->read(devicePixelRatioProvider).value(), step.afterFrame) << step.stored;
        EXPECT_EQ(host->moves().size() - before, step.newMoves) << step.stored;
    }
}

// The orb's pointer: a press that moves less than 8 pixels is a tap, 8 or more a drag.
TEST_F(FloatingAssistantTest, TheOrbTapsToggleThePanelAndItsDragsMoveTheWindow) {
    startRoot();
    OrbView* orb = root->orb();
    // Goes through QRectF because the centre of a QRect is rounded to whole pixels.
    const QPointF centre = QRectF(orb->rect()).center();
    // Offsets are measured from the orb's centre, so the distance from the press can be read
    // straight from the call. The event goes directly to the orb and is handled before send()
    // returns; `buttons` is what is still held, hence NoButton on release.
    const auto send = [&](QEvent::Type type, QPointF offset, Qt::MouseButtons buttons) {
        const QPointF local = centre + offset;
        QMouseEvent event(type, local, orb->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(orb, &event);
    };

    send(QEvent::MouseButtonPress, {}, Qt::LeftButton);
    send(QEvent::MouseMove, {5, 5}, Qt::LeftButton);  // 7.07 pixels
    send(QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    ASSERT_TRUE(eventually([&] { return shell().state().mode() == FloatingUiMode::expanded; }));
    EXPECT_FALSE(shell().state().dragging());

    const std::size_t movesBefore = host->moves().size();
    // Read after the tap has opened the panel, so that a shift of the orb caused by the opening is
    // not counted as part of the drag.
    const QPointF orbBefore = shell().state().orbScreen();
    // The host's cursor is where the events put the pointer: the press takes the orb at its centre.
    const QPointF pressPoint = orbBefore + centre;
    send(QEvent::MouseButtonPress, {}, Qt::LeftButton);
    // The host's cursor is placed before each move event, so it is already at the new point when
    // the event is handled. An offset of exactly 8 tests the inclusive end of the drag threshold.
    host->setCursorPosition(pressPoint + QPointF(8, 0));
    send(QEvent::MouseMove, {8, 0}, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return shell().state().dragging(); }));
    host->setCursorPosition(pressPoint + QPointF(-200, -100));
    send(QEvent::MouseMove, {-200, -100}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {-200, -100}, Qt::NoButton);
    ASSERT_TRUE(eventually([&] { return !shell().state().dragging(); }));
    settleFrames();
    EXPECT_EQ(shell().state().mode(), FloatingUiMode::expanded) << "a drag is no tap";
    // The whole distance from the press counts, with no 8 pixels lost to the threshold: an orb at
    // (500, 400) has to end at (300, 300).
    EXPECT_EQ(shell().state().orbScreen(), orbBefore + QPointF(-200, -100)) << "follows the cursor";
    ASSERT_TRUE(eventually([&] {
        return !host->moves().empty() && host->moves().back().origin == shell().state().layout()->windowOrigin &&
               host->moves().size() > movesBefore;
    })) << "the window went with it";
}

// The frame's drag bar starts a drag at 6 pixels; its grip resizes the panel live and the size
// is stored only when the grip is released.
TEST_F(FloatingAssistantTest, ThePanelsBarDragsTheWindowAndItsGripResizesThePanel) {
    startRoot();
    shell().expand();
    ASSERT_TRUE(eventually([&] { return panelShows(FloatingUiMode::expanded); }));
    FloatingAssistantPanel* panel = root->panel();
    // Takes the target as an argument because the bar and the grip are both driven here, with
    // positions local to the widget that gets the event.
    const auto send = [](QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };

    const QPointF onBar(40, FloatingAssistantPanel::kDragBarHeight / 2.0);
    // A press, 5 pixels of travel and a release stay under the threshold of 6. On the orb the same
    // gesture would be a tap, so the mode is checked as well.
    send(panel->dragHandle(), QEvent::MouseButtonPress, onBar, Qt::LeftButton);
    send(panel->dragHandle(), QEvent::MouseMove, onBar + QPointF(5, 0), Qt::LeftButton);
    send(panel->dragHandle(), QEvent::MouseButtonRelease, onBar + QPointF(5, 0), Qt::NoButton);
    settleFrames();
    EXPECT_FALSE(shell().state().dragging());
    EXPECT_EQ(shell().state().mode(), FloatingUiMode::expanded) << "the bar has no tap";
    // The same gesture with one pixel more reaches the threshold exactly, and the drag must begin.
    send(panel->dragHandle(), QEvent::MouseButtonPress, onBar, Qt::LeftButton);
    send(panel->dragHandle(), QEvent::MouseMove, onBar + QPointF(6, 0), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return shell().state().dragging(); }));
    send(panel->dragHandle(), QEvent::MouseButtonRelease, onBar + QPointF(6, 0), Qt::NoButton);
    ASSERT_TRUE(eventually([&] { return !shell().state().dragging(); }));

    QWidget* grip = panel->resizeGrip();
    ASSERT_TRUE(grip->isVisible());
    const QPointF inGrip = QRectF(grip->rect()).center();
    send(grip, QEvent::MouseButtonPress, inGrip, Qt::LeftButton);
    // Far more than the panel can give up, so the result depends on the minimum size and not on
    // the size the panel started with.
    send(grip, QEvent::MouseMove, inGrip + QPointF(-2000, -2000), Qt::LeftButton);
    // Read without waiting: the preference has to change within the move event itself, while the
    // file stays untouched until release.
    EXPECT_EQ(preferences().state().customPanelSize(), QSizeF(320, 400)) << "held at the smallest panel";
    settleFrames();
    EXPECT_EQ(root->panel()->size(), QSize(320, 400)) << "shown at once";
    // A file that cannot be opened counts as empty, so the check below also passes if nothing has
    // been saved yet.
    const QByteArray storedBefore = [&] {
        QFile file(folder.filePath("preferences.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_FALSE(storedBefore.contains("320")) << "not stored while resizing";
    // The release comes back at the press point, yet the size stored must be the last one dragged
    // to. The file is then read again on each poll, since the write may finish later.
    send(grip, QEvent::MouseButtonRelease, inGrip, Qt::NoButton);
    ASSERT_TRUE(eventually([&] {
        QFile file(folder.filePath("preferences.json"));
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("320");
    })) << "stored on release";
}

// A fast drag on the bar: the pointer is far past the threshold by the time the drag takes hold,
// and the window still keeps the point the press took under the pointer, as the orb does.
TEST_F(FloatingAssistantTest, ADragOnThePanelsBarKeepsThePointThePressGrabbedUnderThePointer) {
    startRoot();
    shell().expand();
    ASSERT_TRUE(eventually([&] { return panelShows(FloatingUiMode::expanded); }));
    PanelDragHandle* bar = root->panel()->dragHandle();
    const QPointF onBar(40, FloatingAssistantPanel::kDragBarHeight / 2.0);
    const auto send = [&](QEvent::Type type, QPointF offset, Qt::MouseButtons buttons) {
        const QPointF at = onBar + offset;
        QMouseEvent event(type, at, bar->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    };

    const QPointF orbBefore = shell().state().orbScreen();
    // The grabbed point in the screen coordinates the host's cursor uses: the layout's window
    // origin plus the point's place within the root.
    const QPointF pressPoint = shell().state().layout()->windowOrigin + bar->mapTo(root.get(), onBar);
    send(QEvent::MouseButtonPress, {}, Qt::LeftButton);
    // The first move jumps 60 pixels, ten times the threshold. If the drag took its grab point
    // here instead of at the press, the orb would end 210 pixels to the left rather than 150.
    host->setCursorPosition(pressPoint + QPointF(60, 0));
    send(QEvent::MouseMove, {60, 0}, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return shell().state().dragging(); }));
    host->setCursorPosition(pressPoint + QPointF(-150, -80));
    send(QEvent::MouseMove, {-150, -80}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {-150, -80}, Qt::NoButton);
    ASSERT_TRUE(eventually([&] { return !shell().state().dragging(); }));
    settleFrames();
    EXPECT_EQ(shell().state().orbScreen(), orbBefore + QPointF(-150, -80));
}

// ---- The frame waits for the first panel ----------------------------------------------------

// The widgets under the root that are not the orb's (the orb and its paint layer, and theirs).
std::vector<QWidget*> besidesTheOrb(FloatingAssistant& root) {
    std::vector<QWidget*> out;
    // findChildren() searches the whole tree and includes hidden widgets, so a frame that was made
    // but not shown would be found.
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        // isAncestorOf() is false for the widget itself, hence the separate equality tests. The
        // paint layer is tested in its own right, so the result does not depend on whether it is a
        // child of the orb.
        const bool orbs = widget == root.orb() || root.orb()->isAncestorOf(widget) ||
                          widget == root.orb()->paintBox() || root.orb()->paintBox()->isAncestorOf(widget);
        if (!orbs) out.push_back(widget);
    }
    return out;
}

TEST_F(FloatingAssistantTest, TheOrbStartsAloneAndTheFirstPanelMakesTheFrameOnceWithItsNoticeArea) {
    startRoot();
    EXPECT_EQ(root->panel(), nullptr);
    EXPECT_EQ(besidesTheOrb(*root), std::vector<QWidget*>{}) << "nothing of a frame, not even hidden";

    shell().expand();
    ASSERT_TRUE(eventually([&] { return panelShows(FloatingUiMode::expanded) && lastRegions().size() == 2; }));
    FloatingAssistantPanel* const panel = root->panel();
    EXPECT_EQ(root->findChildren<FloatingAssistantPanel*>().size(), 1);
    const QList<NoticeArea*> areas = root->findChildren<NoticeArea*>();
    ASSERT_EQ(areas.size(), 1);
    EXPECT_EQ(areas.front()->parentWidget(), panel) << "at the bottom of the frame";
    // isHidden() reads the area's own state. It would stay false for an area that is invisible
    // merely because its parent is.
    EXPECT_TRUE(areas.front()->isHidden()) << "no notice";
    ASSERT_NE(panel->shadowLayer(), nullptr);
    EXPECT_TRUE(panel->shadowLayer()->isVisible());
    EXPECT_EQ(root->findChildren<PanelSizeMenuButton*>().size(), 1);

    // Closed and opened again: the same frame, nothing made twice.
    shell().collapse();
    ASSERT_TRUE(eventually([&] { return !panel->isVisible() && lastRegions().size() == 1; }));
    EXPECT_EQ(root->panel(), panel);
    EXPECT_FALSE(panel->shadowLayer()->isVisible()) << "the shadow goes with the frame";
    shell().openCategory(AssistantCategory::grants);
    ASSERT_TRUE(eventually([&] { return panelShows(FloatingUiMode::selectionWorkbench); }));
    EXPECT_EQ(root->panel(), panel);
    EXPECT_EQ(root->findChildren<FloatingAssistantPanel*>().size(), 1);
    EXPECT_EQ(root->findChildren<NoticeArea*>().size(), 1);
    EXPECT_EQ(root->findChildren<PanelSizeMenuButton*>().size(), 1);
}

// A notice that arrives before the first panel: whether it shows once the panel opens.
struct EarlyNotice {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Posted before the root is made, else while the orb shows alone.
    bool beforeTheRoot;
    // Taken down before the panel opens (as its time running out does).
    bool takenDown;
};

class EarlyNoticeTest : public FloatingAssistantTest, public testing::WithParamInterface<EarlyNotice> {};

TEST_P(EarlyNoticeTest, ShowsInThePanelThatOpensAfterItWhileItLasts) {
    const EarlyNotice c = GetParam();
    const QString text = QStringLiteral("Saved to Documents.");
    // The shell starts apart from the root so that a notice can already be waiting when the root
    // is built.
    startShell();
    NoticeService& notices = container->read(noticeProvider);
    if (c.beforeTheRoot) notices.post(text);
    showRoot();
    if (!c.beforeTheRoot) notices.post(text);

    // The frame holds the notice, hidden with it: the window still shows and takes clicks at the
    // orb alone.
    ASSERT_NE(root->panel(), nullptr);
    // The notice alone makes the frame while the shell is still collapsed. There is no wait before
    // this point, so the frame must exist as soon as showRoot() or post() has returned.
    auto* area = root->panel()->findChild<NoticeArea*>();
    ASSERT_NE(area, nullptr);
    settleFrames();
    EXPECT_FALSE(root->panel()->isVisible());
    ASSERT_NE(root->panel()->shadowLayer(), nullptr);
    EXPECT_FALSE(root->panel()->shadowLayer()->isVisible()) << "no shadow without its frame";
    EXPECT_FALSE(area->isVisible());
    EXPECT_EQ(area->text(), text);
    EXPECT_EQ(lastRegions(), std::vector<QRectF>{times(expectedOrb(), kRatio)});

    // Cleared while the panel is still hidden, so opening it must not bring back a text the area
    // showed earlier.
    if (c.takenDown) notices.clear();
    shell().expand();
    ASSERT_TRUE(eventually([&] { return panelShows(FloatingUiMode::expanded); }));
    settleFrames();
    EXPECT_EQ(root->findChildren<NoticeArea*>().size(), 1);
    if (c.takenDown) {
        EXPECT_FALSE(area->isVisible());
        EXPECT_EQ(area->text(), QString());
        return;
    }
    ASSERT_TRUE(area->isVisible());
    EXPECT_EQ(area->text(), text);
    // Placed for the panel's own size, over its content.
    FloatingAssistantPanel* panel = root->panel();
    // The bottom of a QRect is top plus height minus one. In a panel 400 high the last row is 399,
    // and the area ends one margin above that.
    EXPECT_EQ(area->geometry().bottom(), panel->height() - 1 - NoticeArea::kMargin);
    EXPECT_EQ(area->geometry().width(), panel->width() - 2 * NoticeArea::kMargin);
    const QObjectList& stack = panel->children();
    // Qt paints siblings in the order of the child list, so a later index means the notice lies
    // over the content.
    EXPECT_GT(stack.indexOf(area), stack.indexOf(panel->content())) << "above the content";
}

INSTANTIATE_TEST_SUITE_P(Notices, EarlyNoticeTest,
                         testing::Values(EarlyNotice{"postedWhileTheOrbShowsAlone", false, false},
                                         EarlyNotice{"postedBeforeTheRootWasMade", true, false},
                                         EarlyNotice{"takenDownBeforeThePanelOpens", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FloatingAssistantTest, WithNoFrameMadeAThemeChangeRepaintsTheOrbAndTheGoneRootHearsNothing) {
    startRoot();
    ASSERT_EQ(root->panel(), nullptr);
    // Returns false so that the paint still reaches the widget; returning true would swallow it.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    root->orb()->paintBox()->installEventFilter(&counter);
    // Lets paints left over from showing the root run out, so they do not count as a response to
    // the theme change.
    settleFrames();
    const int paintsBefore = counter.paints;
    const Theme before = Theme::current();
    const Theme other =
        Theme::forBrightness(before.brightness() == Brightness::dark ? Brightness::light : Brightness::dark);
    Theme::setCurrent(other);
    settleFrames();
    // The theme is global to the process, so the original is put back at once and later tests
    // start from it.
    Theme::setCurrent(before);
    EXPECT_GT(counter.paints, paintsBefore) << "the orb repainted in the new theme";
    EXPECT_EQ(root->panel(), nullptr) << "a theme change makes no frame";
    root->orb()->paintBox()->removeEventFilter(&counter);

    // Gone without a frame: the first notice, a theme change and a new panel reach it no more.
    root.reset();
    // Each of these steps signals something the root listened to. A listener left behind would run
    // on a destroyed widget, so getting through them, with the shell still changing mode, is the
    // check.
    container->read(noticeProvider).post(QStringLiteral("Copied."));
    Theme::setCurrent(other);
    Theme::setCurrent(before);
    shell().expand();
    EXPECT_TRUE(eventually([&] { return shell().state().mode() == FloatingUiMode::expanded; }));
    settleFrames();
}

}  // namespace
}  // namespace quillon::test
