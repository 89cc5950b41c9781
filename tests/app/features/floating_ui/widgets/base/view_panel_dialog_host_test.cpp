/*
 * Checks that dialogs opened in a panel live in one host widget laid over it, and that closing
 * them hands back a result. A test opens content with a callback or awaits it as a task, then ends
 * it by its button, the scrim, Escape, a direct close or the panel's destruction. A valid QVariant
 * carries the chosen value, an invalid one means the dialog was dismissed. Callbacks write to test
 * locals by reference, so a dialog must be closed before those locals go out of scope.
 */
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"

#include "tests/support/qt_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <optional>
#include <vector>

namespace quillon {
namespace {

using namespace std::chrono_literals;

// A content widget of a fixed height with a button that closes its dialog with a value.
QWidget* makeContent(const QVariant& value, int height = 120) {
    auto* content = new QWidget;
    // This is a floor, not an exact height; the bottom sheet test passes 900 to ask for more than
    // its panel has.
    content->setMinimumHeight(height);
    auto* layout = new QVBoxLayout(content);
    auto* button = new QPushButton(QStringLiteral("Choose"), content);
    button->setObjectName(QStringLiteral("choose"));
    layout->addWidget(button);
    // The content serves as the connection's context, so the link ends with it, and as the widget
    // from which the host finds the dialog to close.
    QObject::connect(button, &QPushButton::clicked, content, [content, value] { PanelDialogHost::closeFrom(content, value); });
    return content;
}

class PanelDialogHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt treats the panel as shown, so visibility, layout and events work, but no window
        // appears on the screen.
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        panel.resize(360, 560);
        panel.show();
        // The test never deletes the host; it goes with the panel.
        host = PanelDialogHost::forPanel(&panel);
    }

    // The point is close to the layer's corner, to land beside the dialog's frame and not on it.
    void clickScrim() { QTest::mouseClick(topLayer(), Qt::LeftButton, {}, QPoint(5, 5)); }
    // Needs an open dialog, because it goes through the top frame. The frame's parent is the layer
    // that takes scrim presses and Escape.
    QWidget* topLayer() const { return host->topFrame()->parentWidget(); }

    QWidget panel;
    PanelDialogHost* host = nullptr;
};

TEST_F(PanelDialogHostTest, IsOneChildOverThePanelNeverAWindow) {
    EXPECT_EQ(PanelDialogHost::forPanel(&panel), host);
    EXPECT_FALSE(host->isWindow());
    // Both baselines are read before the first open, so whatever opening changes shows up in the
    // comparisons below.
    QWidget* active = QApplication::activeWindow();
    const auto windows = QApplication::topLevelWidgets().size();
    host->open(makeContent(1), {});
    host->open(makeContent(2), {.kind = PanelDialogKind::bottomSheet});
    EXPECT_FALSE(host->isHidden());
    EXPECT_EQ(host->geometry(), panel.rect());
    EXPECT_FALSE(host->topFrame()->isWindow());
    EXPECT_TRUE(panel.rect().contains(host->topFrame()->geometry()));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows) << "no window of its own";
    EXPECT_EQ(QApplication::activeWindow(), active) << "opening changes no activation";
}

TEST_F(PanelDialogHostTest, ClosingReturnsTheValueOnceAfterTheDialogIsGone) {
    std::vector<QVariant> results;
    int depthSeen = -1;
    // A QPointer turns null when its widget is destroyed, which the last check relies on.
    QPointer<QWidget> content = makeContent(QStringLiteral("docx"));
    host->open(content, {}, [&](const QVariant& v) {
        results.push_back(v);
        // Read inside the callback: 0 shows that the dialog had already left the stack when the
        // result arrived.
        depthSeen = host->depth();
    });
    EXPECT_EQ(host->depth(), 1);
    QTest::mouseClick(content->findChild<QPushButton*>("choose"), Qt::LeftButton);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].toString(), "docx");
    EXPECT_EQ(depthSeen, 0);
    EXPECT_TRUE(host->isHidden());
    // Deferred deletions normally wait for the event loop, which does not run here, so they are
    // delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(content.isNull()) << "the host deletes the content it was given";
}

struct DismissCase {
    const char* name;
    bool dismissible;
    bool byEscape;
    bool closes;
};

class PanelDialogDismissTest : public PanelDialogHostTest, public ::testing::WithParamInterface<DismissCase> {};

TEST_P(PanelDialogDismissTest, ScrimAndEscapeDismissOnlyWhenAllowed) {
    const DismissCase& c = GetParam();
    // The optional tells a callback that never ran (empty) from one that ran with an invalid value
    // (dismissed).
    std::optional<QVariant> result;
    host->open(makeContent(7), {.dismissible = c.dismissible}, [&](const QVariant& v) { result = v; });
    if (c.byEscape) {
        // Sent straight to the layer, so the test does not depend on which widget has the keyboard
        // focus.
        QTest::keyClick(topLayer(), Qt::Key_Escape);
    } else {
        clickScrim();
    }
    EXPECT_EQ(result.has_value(), c.closes);
    if (result) {
        EXPECT_FALSE(result->isValid()) << "dismissed means no value";
    }
    EXPECT_EQ(host->depth(), c.closes ? 0 : 1);
    host->close();  // before `result` goes: the host calls back when it is destroyed
}

// The names become test name suffixes, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Dismiss, PanelDialogDismissTest,
                         ::testing::Values(DismissCase{"scrim", true, false, true},
                                           DismissCase{"escape", true, true, true},
                                           DismissCase{"scrim_not_dismissible", false, false, false},
                                           DismissCase{"escape_not_dismissible", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelDialogHostTest, PressOnTheDialogItselfDoesNotDismiss) {
    std::optional<QVariant> result;
    host->open(makeContent(1), {}, [&](const QVariant& v) { result = v; });
    // Aims 3 pixels in from the frame's lower left corner, to hit the frame itself and not the
    // button in its content.
    QTest::mouseClick(host->topFrame(), Qt::LeftButton, {}, QPoint(3, host->topFrame()->height() - 3));
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(host->depth(), 1);
    host->close();  // before `result` goes: the host calls back when it is destroyed
}

TEST_F(PanelDialogHostTest, AwaitedDialogEndsWithTheValueFromTheEventLoop) {
    QWidget* content = makeContent(42);
    bool resumed = false;
    // The captures live in the lambda object, not in the coroutine, so `run` has to stay alive
    // until the task is finished.
    auto run = [&]() -> QCoro::Task<QVariant> {
        QVariant v = co_await host->exec(content, {});
        resumed = true;
        co_return v;
    };
    auto task = run();
    // The timer fires only once the wait below runs the event loop. The check directly after
    // closing proves that the awaiting code is resumed later, not from within the close call.
    QTimer::singleShot(0, content, [&] {
        PanelDialogHost::closeFrom(content, 42);
        EXPECT_FALSE(resumed) << "never inside the press that closed it";
    });
    EXPECT_EQ(test::waitFor(std::move(task), 5s).toInt(), 42);
}

TEST_F(PanelDialogHostTest, DialogsStackAndClosingALowerOneDismissesTheOnesAbove) {
    std::vector<std::pair<int, QVariant>> closed;
    QWidget* lower = makeContent(1);
    host->open(lower, {}, [&](const QVariant& v) { closed.emplace_back(1, v); });
    host->open(makeContent(2), {.kind = PanelDialogKind::bottomSheet}, [&](const QVariant& v) { closed.emplace_back(2, v); });
    EXPECT_EQ(host->depth(), 2);
    // Closing dialog 1 takes dialog 2 down first: the list reads 2 with an invalid value, then 1
    // with "lower".
    EXPECT_TRUE(PanelDialogHost::closeFrom(lower, QStringLiteral("lower")));
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0].first, 2);
    EXPECT_FALSE(closed[0].second.isValid());
    EXPECT_EQ(closed[1].first, 1);
    EXPECT_EQ(closed[1].second.toString(), "lower");
    // A widget that is in no dialog finds nothing to close, and the call reports false.
    QWidget outside;
    EXPECT_FALSE(PanelDialogHost::closeFrom(&outside, 1));
}

TEST_F(PanelDialogHostTest, BottomSheetSitsAtTheBottomAndNeverTakesMoreThanItsShare) {
    // The content asks for 900 in a panel 560 high, so the height limit has to take effect.
    host->open(makeContent(1, 900), {.kind = PanelDialogKind::bottomSheet});
    const QRect frame = host->topFrame()->geometry();
    EXPECT_EQ(frame.bottom(), panel.rect().bottom());
    EXPECT_EQ(frame.width(), 360);
    EXPECT_LE(frame.height(), static_cast<int>(560 * PanelDialogHost::kSheetMaxHeightShare));
    panel.resize(300, 400);
    EXPECT_EQ(host->topFrame()->geometry().bottom(), 399) << "follows the panel's size";
}

TEST_F(PanelDialogHostTest, DialogKeepsItsInsetsAndWidthLimit) {
    // The insets leave 360 - 2 * 22 = 316 pixels of width, so the maximum of 300 is the tighter
    // limit.
    host->open(makeContent(1, 80), {.kind = PanelDialogKind::dialog, .maxWidth = 300, .insets = QMargins(22, 28, 22, 28)});
    const QRect frame = host->topFrame()->geometry();
    EXPECT_LE(frame.width(), 300);
    EXPECT_GE(frame.left(), 22);
    EXPECT_LE(frame.right(), 360 - 22);
    // One pixel of tolerance covers the rounding when a height is halved.
    EXPECT_NEAR(frame.center().y(), panel.rect().center().y(), 1);
}

TEST(PanelDialogHostLifetimeTest, DestroyingThePanelDismissesOpenDialogsAndResumesTheirTasks) {
    auto* panel = new QWidget;
    panel->setAttribute(Qt::WA_DontShowOnScreen);
    panel->resize(300, 300);
    panel->show();
    PanelDialogHost* host = PanelDialogHost::forPanel(panel);
    std::optional<QVariant> callbackValue;
    host->open(makeContent(1), {}, [&](const QVariant& v) { callbackValue = v; });
    // A second dialog on top is awaited instead of using a callback, so the one deletion has to
    // finish both kinds.
    auto task = host->exec(makeContent(2), {});
    delete panel;
    // No event loop has run since the deletion, so the callback must have been called while the
    // panel was being destroyed.
    ASSERT_TRUE(callbackValue.has_value());
    EXPECT_FALSE(callbackValue->isValid());
    EXPECT_FALSE(test::waitFor(std::move(task), 5s).isValid());
}

}  // namespace
}  // namespace quillon
