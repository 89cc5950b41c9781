// The window's notices: one at a time, four seconds on a stepped clock, plain text, and never a
// window of their own.
#include "app/features/floating_ui/notice_service.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/notice_area.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand.
struct SteppedClock {
    // The due time is absolute on the stepped clock, not a delay that counts down.
    struct Pending {
        std::chrono::milliseconds due;
        std::function<void()> callback;
    };
    std::chrono::milliseconds now{0};
    std::vector<Pending> pending;

    // The returned function keeps a pointer to this clock, so the clock must outlive the service
    // that holds it. A 4 s delay asked for at 3 s is stored as due at 7 s.
    NoticeService::Schedule schedule() {
        return [this](std::chrono::milliseconds delay, std::function<void()> callback) {
            pending.push_back({now + delay, std::move(callback)});
        };
    }
    // Moves the list out before running anything, so a callback may schedule again without
    // disturbing the loop. What it schedules waits for a later step, even if already due.
    // Callbacks run in the order they were scheduled, not by due time.
    void step(std::chrono::milliseconds by) {
        now += by;
        auto due = std::move(pending);
        pending.clear();
        for (auto& p : due) {
            if (p.due <= now) p.callback(); else pending.push_back(std::move(p));
        }
    }
};

class NoticeAreaTest : public ::testing::Test {
protected:
    // Must stay above the service, which is built from its schedule; members are destroyed in
    // reverse, so the panel goes first and the clock last.
    SteppedClock clock;
    NoticeService service{clock.schedule()};
    std::unique_ptr<QWidget> panel = std::make_unique<QWidget>();
};

TEST_F(NoticeAreaTest, ANewerNoticeReplacesTheFirstAndKeepsItsFullTime) {
    auto* area = new NoticeArea(service, panel.get());
    panel->resize(360, 500);
    panel->show();
    service.post(QStringLiteral("First."));
    clock.step(3s);
    service.post(QStringLiteral("Second."));
    EXPECT_EQ(area->text(), QStringLiteral("Second."));
    clock.step(1500ms);  // the first one's time has passed
    EXPECT_EQ(area->text(), QStringLiteral("Second."));
    // The clock is now at 6.9 s; the second notice was posted at 3 s and is due at 7 s.
    clock.step(2400ms);
    EXPECT_EQ(area->text(), QStringLiteral("Second."));
    clock.step(200ms);
    EXPECT_FALSE(service.current().has_value());
    EXPECT_TRUE(area->isHidden());
}

TEST_F(NoticeAreaTest, SitsAtTheBottomInsideThePanelAsPlainText) {
    // The fixture's panel is already in this list, so only additional windows change the count.
    const QWidgetList before = QApplication::topLevelWidgets();
    auto* area = new NoticeArea(service, panel.get());
    panel->resize(360, 500);
    panel->show();
    service.post(QStringLiteral("<b>Saved</b> &amp; done"));
    EXPECT_EQ(area->label()->text(), QStringLiteral("<b>Saved</b> &amp; done"));
    EXPECT_EQ(area->parentWidget(), panel.get());
    EXPECT_FALSE(area->isWindow());
    // QRect's bottom is the last row inside it, hence the 1: a panel 500 high ends at row 499.
    EXPECT_EQ(area->geometry().bottom(), panel->height() - 1 - NoticeArea::kMargin);
    EXPECT_TRUE(panel->rect().contains(area->geometry()));
    // Nothing is posted again, so the area has to move because of the resize alone.
    panel->resize(300, 400);
    EXPECT_EQ(area->geometry().bottom(), 399 - NoticeArea::kMargin);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before.size());
}

TEST_F(NoticeAreaTest, ANoticePostedBeforeThePanelShowsFollowsItsSize) {
    auto* area = new NoticeArea(service, panel.get());
    service.post(QStringLiteral("Copied."));
    // The panel's resize reaches it only as it shows, before anything in it counts as visible.
    panel->resize(300, 400);
    panel->show();
    EXPECT_EQ(area->geometry().bottom(), 399 - NoticeArea::kMargin);
    EXPECT_EQ(area->geometry().width(), 300 - 2 * NoticeArea::kMargin);
}

TEST_F(NoticeAreaTest, ABlankNoticeIsIgnored) {
    // Two spaces rather than an empty string, so whitespace alone has to count as blank.
    service.post(QStringLiteral("  "));
    EXPECT_FALSE(service.current().has_value());
}

}  // namespace
}  // namespace quillon::test
