/*
 * Exercises the fake host with the same awaited calls the application makes, then reads back its
 * fixed answers and its records. Its event side is driven by emitting events by hand and running
 * the event loop before the subscribers' counts are checked.
 */
#include "app/core/window/fake_windows_host.h"
#include "tests/support/qt_test_support.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using namespace std::chrono_literals;

TEST(FakeWindowsHost, StandsInForOnePrimaryScreenWhateverTheRatio) {
    FakeWindowsHost host;
    // Unlike the channel bridge, which divides by the ratio, the fake gives the same area and
    // cursor at 1.0 and 2.0, so tests built on it can use literal numbers.
    for (double ratio : {1.0, 2.0}) {
        const auto areas = test::waitFor(host.getWorkAreas(ratio));
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_EQ(areas[0].rect, QRectF(0, 0, 1920, 1080));
        EXPECT_EQ(areas[0].scale, 1.0);
        EXPECT_TRUE(areas[0].primary);
        EXPECT_EQ(test::waitFor(host.getCursorPosition(ratio)), QPointF(200, 200));
    }
    EXPECT_TRUE(test::waitFor(host.registerHotkey(true, true, false, false, 82)));
}

TEST(FakeWindowsHost, RecordsWhatTheApplicationAskedFor) {
    FakeWindowsHost host;
    test::waitFor(host.showNoActivate());
    test::waitFor(host.moveNoActivate({10, 20}, {300, 400}, 1.5));
    test::waitFor(host.setClickableRegions({{QRectF(0, 0, 5, 5)}}));
    test::waitFor(host.hide());
    EXPECT_EQ(host.showCount(), 1);
    EXPECT_EQ(host.hideCount(), 1);
    ASSERT_EQ(host.moves().size(), 1u);
    EXPECT_EQ(host.moves()[0].origin, QPointF(10, 20));
    EXPECT_EQ(host.moves()[0].devicePixelRatio, 1.5);
    ASSERT_EQ(host.regionUpdates().size(), 1u);
}

TEST(FakeWindowsHost, TestEventsReachSubscribersUntilDisposed) {
    FakeWindowsHost host;
    std::vector<QString> actions;
    int hotkeys = 0;
    auto t = host.trayActions().subscribe([&](const QString& s) { actions.push_back(s); });
    auto h = host.hotkeys().subscribe([&] { ++hotkeys; });
    host.emitTrayAction("hide");
    host.emitHotkey();
    // Running the loop here keeps the check valid whether an event is delivered directly or
    // queued.
    test::processEventsFor(5ms);
    EXPECT_EQ(actions, std::vector<QString>{"hide"});
    EXPECT_EQ(hotkeys, 1);
    host.dispose();
    // Emitting after dispose must do no harm and must leave the count at 1.
    host.emitHotkey();
    test::processEventsFor(5ms);
    EXPECT_EQ(hotkeys, 1);
    EXPECT_TRUE(host.disposed());
}

}  // namespace
}  // namespace quillon
