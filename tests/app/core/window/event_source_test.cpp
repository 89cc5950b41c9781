/*
 * Checks how an event source passes events to its subscribers: add() only queues an event, and the
 * callbacks run in a later turn of the event loop. The tests therefore add, call settle() and then
 * look at what arrived. Between those two points they drop handles, close the source or destroy
 * it, to pin down which pending deliveries still take place.
 */
#include "app/core/window/event_source.h"
#include "tests/support/qt_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace quillon {
namespace {

using namespace std::chrono_literals;

// Runs the event loop for 5 ms so that queued deliveries happen; without it the counters would be
// read too early.
void settle() { test::processEventsFor(5ms); }

TEST(EventSource, DeliversToEverySubscriberInALaterTurnInOrder) {
    EventSource<QString> source;
    std::vector<QString> first;
    std::vector<QString> second;
    auto a = source.subscribe([&](const QString& s) { first.push_back(s); });
    auto b = source.subscribe([&](const QString& s) { second.push_back(s); });
    source.add("show");
    source.add("hide");
    EXPECT_TRUE(first.empty());  // never inside the call that produced the event
    settle();
    EXPECT_EQ(first, (std::vector<QString>{"show", "hide"}));
    EXPECT_EQ(second, first);
}

TEST(EventSource, AnEventWithoutSubscribersIsLost) {
    EventSource<> source;
    source.add();
    int count = 0;
    // The receivers are settled when add() is called, so this subscriber misses the queued event
    // and count stays 0 until the next add().
    auto late = source.subscribe([&] { ++count; });  // joins before delivery, still too late
    settle();
    EXPECT_EQ(count, 0);
    source.add();
    settle();
    EXPECT_EQ(count, 1);
}

TEST(EventSource, ASubscriptionEndsWithItsHandle) {
    EventSource<> source;
    int kept = 0;
    int dropped = 0;
    auto keep = source.subscribe([&] { ++kept; });
    {
        auto gone = source.subscribe([&] { ++dropped; });
        source.add();  // produced while subscribed, delivered after the handle is gone
    }
    settle();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);

    EventSubscription moved = std::move(keep);
    EXPECT_FALSE(keep.active());  // NOLINT(bugprone-use-after-move): the moved-from handle is empty
    source.add();
    settle();
    EXPECT_EQ(kept, 2);
    moved.cancel();
    EXPECT_EQ(source.subscriberCount(), 0u);
}

TEST(EventSource, ASubscriberMayCancelAnotherOrItselfDuringDelivery) {
    EventSource<> source;
    int later = 0;
    std::optional<EventSubscription> second;
    // The callback refers to first while first is still being initialised. That works because
    // delivery waits for a later turn, when the handle has been assigned.
    EventSubscription first = source.subscribe([&] {
        second.reset();
        first.cancel();
    });
    second = source.subscribe([&] { ++later; });
    source.add();
    settle();
    EXPECT_EQ(later, 0);
    EXPECT_EQ(source.subscriberCount(), 0u);
}

TEST(EventSource, AThrowingSubscriberDoesNotKeepTheEventFromTheOthers) {
    EventSource<> source;
    int reached = 0;
    // Subscribed ahead of the good one, so the throw comes first and delivery has to carry on past
    // it.
    auto bad = source.subscribe([] { throw std::runtime_error("subscriber failed"); });
    auto good = source.subscribe([&] { ++reached; });
    source.add();
    settle();
    EXPECT_EQ(reached, 1);
}

TEST(EventSource, CloseDropsPendingEventsAndRefusesSubscribers) {
    EventSource<> source;
    int count = 0;
    auto sub = source.subscribe([&] { ++count; });
    source.add();
    source.close();
    settle();
    EXPECT_EQ(count, 0);
    // Subscribing to a closed source does not throw; it returns a handle that is not active.
    EXPECT_FALSE(source.subscribe([&] { ++count; }).active());
    source.add();
    settle();
    EXPECT_EQ(count, 0);
}

TEST(EventSource, HandlesAndPendingEventsMayOutliveTheSource) {
    int count = 0;
    EventSubscription sub;
    {
        EventSource<> source;
        sub = source.subscribe([&] { ++count; });
        // The event is still queued when the source is destroyed at the end of this block, and it
        // must then reach nobody.
        source.add();
    }
    settle();
    EXPECT_EQ(count, 0);
    sub.cancel();
}

}  // namespace
}  // namespace quillon
