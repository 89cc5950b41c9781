/*
 * Runs the application's bridge to the Windows host against a scripted handler at the other end of
 * an in-process messenger pair. One group of tests checks the method name and argument that reach
 * the host, another what the bridge makes of a reply, including the kind of error it throws. The
 * last group calls from the host's side and watches the bridge's event streams. The fixture's
 * reply, error and notImplemented fields steer the handler, so a test sets them before it makes
 * the call.
 */
#include "app/core/window/display_geometry.h"
#include "app/core/window/method_channel_windows_host.h"
#include "app/core/window/windows_host_error.h"
#include "engine/core/channels.h"
#include "engine/core/messenger.h"
#include "engine/view/qt_task_runner.h"
#include "tests/support/qt_test_support.h"

#include <QObject>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <optional>
#include <vector>

namespace quillon {
namespace {

using namespace std::chrono_literals;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodReply;
using engine::MethodResult;

// Builds a channel map with text keys. A repeated key would keep its first value, since emplace
// does not overwrite.
EncodableValue map(std::initializer_list<std::pair<const char*, EncodableValue>> items) {
    EncodableMap m;
    for (const auto& [key, value] : items) m.emplace(EncodableValue(key), value);
    return m;
}

EncodableValue i32(std::int32_t v) { return EncodableValue(v); }

// The bridge against a scripted host on the other end of a real messenger pair: every argument
// is checked as the host decodes it, every reply goes through the codec and the event loop.
class WindowsHostBridgeTest : public testing::Test {
protected:
    // The call is recorded before it is answered, so it can be inspected even when the answer is a
    // failure. An error code takes precedence over notImplemented, and reply is used only when
    // neither is set.
    WindowsHostBridgeTest() {
        _hostChannel.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            calls.push_back(call);
            if (error) {
                result->error(*error, std::string("moveNoActivate expects a map"));
            } else if (notImplemented) {
                result->notImplemented();
            } else {
                result->success(reply);
            }
        });
    }

    // Calls the application as the host does, and waits for its answer.
    MethodReply hostCalls(const std::string& method, EncodableValue argument = {}) {
        // The answer comes back through the event loop, so it can't be read straight after
        // invokeMethod.
        std::optional<MethodReply> answer;
        _hostChannel.invokeMethod(method, argument, [&](MethodReply r) { answer = std::move(r); });
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        // After a timeout the failure is already recorded; a notImplemented reply lets the test
        // carry on without reading an empty optional.
        return answer.value_or(MethodReply::notImplemented());
    }

    // An answered host call does not prove that subscribers have run. Tests call this before
    // checking events, and also before claiming that none arrived.
    void settle() { test::processEventsFor(5ms); }

    // The order of these members matters: the runner is built from the context, the pair from the
    // runner, and both channel ends from the pair. Destruction runs the other way, so each goes
    // before what it was built from.
    QObject _context;
    engine::QtTaskRunner _runner{&_context};
    engine::InProcessMessengerPair _pair{_runner};
    engine::MethodChannel _hostChannel{_pair.hostSide(), "quillon/windows_host"};
    MethodChannelWindowsHost bridge{_pair.appSide()};

    std::vector<MethodCall> calls;
    EncodableValue reply;
    std::optional<std::string> error;
    bool notImplemented = false;
};

// Pairs one call on the interface with the exact message it must produce. A call that returns a
// value is wrapped in a small coroutine that drops it, so that all cases share one function type.
struct OutgoingCase {
    const char* name;
    std::function<QCoro::Task<>(WindowsHost&)> call;
    const char* method;
    EncodableValue argument;
};

void PrintTo(const OutgoingCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WindowsHostOutgoing : public WindowsHostBridgeTest, public testing::WithParamInterface<OutgoingCase> {};

TEST_P(WindowsHostOutgoing, SendsTheArgumentInPhysicalPixels) {
    test::waitFor(GetParam().call(bridge));
    // Exactly one message may be sent per operation; this also guards the reads of calls[0] below.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, GetParam().method);
    EXPECT_EQ(calls[0].arguments, GetParam().argument);
}

// Moves are multiplied by the ratio and then rounded: 100.5 * 1.25 = 125.625 becomes 126, and
// 50.25 * 1.25 = 62.8125 becomes 63. Halves go away from zero, also below it, so -0.5 becomes -1
// and 2.5 becomes 3. Calls without an argument must send a null value, whereas an empty set of
// regions is sent as an empty list.
INSTANTIATE_TEST_SUITE_P(
    Methods, WindowsHostOutgoing,
    testing::ValuesIn(std::vector<OutgoingCase>{
        {"ShowNoActivate", [](WindowsHost& h) { return h.showNoActivate(); }, "showNoActivate", {}},
        {"Hide", [](WindowsHost& h) { return h.hide(); }, "hide", {}},
        {"RestoreNoActivate", [](WindowsHost& h) { return h.restoreNoActivate(); }, "restoreNoActivate", {}},
        {"FocusForTextInput", [](WindowsHost& h) { return h.focusForTextInput(); }, "focusForTextInput", {}},
        {"MoveScalesAndRounds",
         [](WindowsHost& h) { return h.moveNoActivate({100.5, 50.25}, {320, 560}, 1.25); }, "moveNoActivate",
         map({{"x", i32(126)}, {"y", i32(63)}, {"width", i32(400)}, {"height", i32(700)}})},
        {"MoveRoundsHalvesAwayFromZero",
         [](WindowsHost& h) { return h.moveNoActivate({-0.5, -1.5}, {10.5, 2.5}, 1.0); }, "moveNoActivate",
         map({{"x", i32(-1)}, {"y", i32(-2)}, {"width", i32(11)}, {"height", i32(3)}})},
        {"MoveOnAMonitorLeftOfThePrimary",
         [](WindowsHost& h) { return h.moveNoActivate({-988, -200}, {462, 596}, 1.5); }, "moveNoActivate",
         map({{"x", i32(-1482)}, {"y", i32(-300)}, {"width", i32(693)}, {"height", i32(894)}})},
        {"RegisterHotkeySendsTheFiveValues",
         [](WindowsHost& h) -> QCoro::Task<> { co_await h.registerHotkey(true, true, false, false, 82); },
         "registerHotkey",
         map({{"control", true}, {"alt", true}, {"shift", false}, {"win", false}, {"vk", i32(82)}})},
        {"RegionsAreRoundedNotScaled",
         [](WindowsHost& h) {
             // Position and size are rounded separately. The first width is 60.5 - 10.4 = 50.1,
             // sent as 50, while subtracting the rounded edges would give 61 - 10 = 51. No ratio
             // is passed to this call, so nothing is scaled.
             return h.setClickableRegions({{QRectF(QPointF(10.4, 20.6), QPointF(60.5, 70.4))},
                                           {QRectF(QPointF(-3.5, 0), QPointF(0, 2.5))}});
         },
         "setClickableRegions",
         EncodableList{map({{"x", i32(10)}, {"y", i32(21)}, {"w", i32(50)}, {"h", i32(50)}}),
                       map({{"x", i32(-4)}, {"y", i32(0)}, {"w", i32(4)}, {"h", i32(3)}})}},
        {"NoRegionsIsAnEmptyList", [](WindowsHost& h) { return h.setClickableRegions({}); }, "setClickableRegions",
         EncodableList{}},
        {"WorkAreasAskWithoutArgument",
         [](WindowsHost& h) -> QCoro::Task<> { co_await h.getWorkAreas(1.0); }, "getWorkAreas", {}},
        {"CursorAsksWithoutArgument",
         [](WindowsHost& h) -> QCoro::Task<> { co_await h.getCursorPosition(2.0); }, "getCursorPosition", {}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The expected edges are written with two decimals, as 2986.67 for 4480 / 1.5, hence the tolerance
// of 0.005. Scale and primary are passed through and compared exactly.
void expectArea(const WorkArea& area, double l, double t, double r, double b, double scale, bool primary) {
    EXPECT_NEAR(area.rect.left(), l, 0.005);
    EXPECT_NEAR(area.rect.top(), t, 0.005);
    EXPECT_NEAR(area.rect.right(), r, 0.005);
    EXPECT_NEAR(area.rect.bottom(), b, 0.005);
    EXPECT_EQ(area.scale, scale);
    EXPECT_EQ(area.primary, primary);
}

TEST_F(WindowsHostBridgeTest, WorkAreasAreDividedByTheViewsRatioWhateverTheMonitorScale) {
    reply = EncodableList{
        map({{"left", i32(1920)}, {"top", i32(0)}, {"width", i32(2560)}, {"height", i32(1400)}, {"scale", 1.5},
             {"primary", false}}),
        map({{"left", i32(-1600)}, {"top", i32(-250)}, {"width", i32(1600)}, {"height", i32(1280)},
             {"scale", 1.25}, {"primary", true}}),
    };
    // Both monitors are divided by the 1.5 passed in, even the one whose own scale is 1.25: its
    // left edge is -1600 / 1.5 = -1066.67 and its bottom (-250 + 1280) / 1.5 = 686.67. A single
    // divisor keeps neighbouring monitors edge to edge in one coordinate space.
    const auto areas = test::waitFor(bridge.getWorkAreas(1.5));
    ASSERT_EQ(areas.size(), 2u);
    expectArea(areas[0], 1280, 0, 2986.67, 933.33, 1.5, false);
    expectArea(areas[1], -1066.67, -166.67, 0, 686.67, 1.25, true);
}

TEST_F(WindowsHostBridgeTest, WorkAreaDefaultsAndSkippedItems) {
    // An item that is not a map is left out, and the others survive. Numbers may come as 32-bit,
    // 64-bit or floating values, and a null scale counts as a missing one.
    reply = EncodableList{
        EncodableValue("not a map"),
        map({{"left", 0.0}, {"top", i32(0)}, {"width", std::int64_t{1920}}, {"height", i32(1040)},
             {"primary", i32(1)}}),
        map({{"left", i32(1920)}, {"top", i32(0)}, {"width", i32(1280)}, {"height", i32(1024)}, {"scale", {}},
             {"primary", true}}),
    };
    const auto areas = test::waitFor(bridge.getWorkAreas(1.0));
    ASSERT_EQ(areas.size(), 2u);
    expectArea(areas[0], 0, 0, 1920, 1040, 1.0, false);  // no scale: 1.0; 1 is not a boolean
    expectArea(areas[1], 1920, 0, 3200, 1024, 1.0, true);
}

TEST_F(WindowsHostBridgeTest, AHostThatReportsNoMonitorGivesTheStandInArea) {
    for (const EncodableValue& nothing : {EncodableValue(), EncodableValue(EncodableList{})}) {
        reply = nothing;
        const auto areas = test::waitFor(bridge.getWorkAreas(2.0));
        ASSERT_EQ(areas.size(), 1u);
        expectArea(areas[0], 0, 0, 1920, 1080, 1.0, true);
    }
    reply = EncodableList{EncodableValue("text")};
    EXPECT_TRUE(test::waitFor(bridge.getWorkAreas(1.0)).empty());
}

TEST_F(WindowsHostBridgeTest, CursorIsDividedByTheRatio) {
    reply = map({{"x", i32(250)}, {"y", i32(-125)}});
    const auto cursor = test::waitFor(bridge.getCursorPosition(1.25));
    EXPECT_DOUBLE_EQ(cursor.x(), 200);
    EXPECT_DOUBLE_EQ(cursor.y(), -100);
    // A null reply gives the origin instead of an error; a map that lacks a coordinate is a bad
    // reply.
    reply = EncodableValue();
    EXPECT_EQ(test::waitFor(bridge.getCursorPosition(1.25)), QPointF(0, 0));
}

TEST_F(WindowsHostBridgeTest, HotkeyReplyIsTheRegistration) {
    reply = true;
    EXPECT_TRUE(test::waitFor(bridge.registerHotkey(true, true, false, false, 82)));
    reply = false;
    EXPECT_FALSE(test::waitFor(bridge.registerHotkey(true, true, false, false, 82)));
    // Null counts as not registered, but any other value that is not a boolean fails the call, as
    // the cases with 1 and "true" show.
    reply = EncodableValue();
    EXPECT_FALSE(test::waitFor(bridge.registerHotkey(true, true, false, false, 82)));
}

struct BadReplyCase {
    const char* name;
    std::function<QCoro::Task<>(WindowsHost&)> call;
    EncodableValue reply;
};

void PrintTo(const BadReplyCase& c, std::ostream* os) { *os << c.name; }

class WindowsHostBadReplies : public WindowsHostBridgeTest, public testing::WithParamInterface<BadReplyCase> {};

TEST_P(WindowsHostBadReplies, FailTheOperation) {
    reply = GetParam().reply;
    try {
        test::waitFor(GetParam().call(bridge));
        // Reached only when the bad reply was accepted. Without it the test would pass even though
        // nothing was thrown.
        ADD_FAILURE() << "no error";
    } catch (const WindowsHostError& e) {
        EXPECT_EQ(e.kind(), WindowsHostError::Kind::badReply);
    }
}

// These wrappers drop the results so that the three operations fit the case's function type. The
// arguments don't matter, since the scripted handler ignores them.
QCoro::Task<> workAreas(WindowsHost& h) { co_await h.getWorkAreas(1.0); }
QCoro::Task<> cursor(WindowsHost& h) { co_await h.getCursorPosition(1.0); }
QCoro::Task<> hotkey(WindowsHost& h) { co_await h.registerHotkey(false, false, false, false, 32); }

// Text is not parsed as a number, a boolean is not taken for a coordinate, and 1 is not taken for
// true. One map with a missing or mistyped field fails the whole list, unlike an item that is no
// map at all.
INSTANTIATE_TEST_SUITE_P(
    Replies, WindowsHostBadReplies,
    testing::ValuesIn(std::vector<BadReplyCase>{
        {"WorkAreasNotAList", workAreas, map({{"left", i32(0)}})},
        {"WorkAreasText", workAreas, EncodableValue("[]")},
        {"WorkAreaWithoutWidth", workAreas,
         EncodableList{map({{"left", i32(0)}, {"top", i32(0)}, {"height", i32(10)}})}},
        {"WorkAreaWidthAsText", workAreas,
         EncodableList{map({{"left", i32(0)}, {"top", i32(0)}, {"width", "1920"}, {"height", i32(10)}})}},
        {"WorkAreaScaleAsText", workAreas,
         EncodableList{map({{"left", i32(0)}, {"top", i32(0)}, {"width", i32(5)}, {"height", i32(10)},
                            {"scale", "1.5"}})}},
        {"CursorNotAMap", cursor, EncodableList{i32(1), i32(2)}},
        {"CursorWithoutY", cursor, map({{"x", i32(1)}})},
        {"CursorXAsBool", cursor, map({{"x", true}, {"y", i32(1)}})},
        {"HotkeyAsInteger", hotkey, i32(1)},
        {"HotkeyAsText", hotkey, "true"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowsHostBridgeTest, HostErrorsAndMissingHandlersFailTheOperation) {
    error = "bad_args";
    try {
        test::waitFor(bridge.moveNoActivate({0, 0}, {10, 10}, 1.0));
        ADD_FAILURE() << "no error";
    } catch (const WindowsHostError& e) {
        EXPECT_EQ(e.kind(), WindowsHostError::Kind::hostError);
        // The host's own code must survive the trip, so that callers can tell host errors apart.
        EXPECT_EQ(e.code(), "bad_args");
    }
    // The handler looks at error first, so it has to be cleared before notImplemented can take
    // effect.
    error.reset();
    notImplemented = true;
    try {
        test::waitFor(bridge.showNoActivate());
        ADD_FAILURE() << "no error";
    } catch (const WindowsHostError& e) {
        EXPECT_EQ(e.kind(), WindowsHostError::Kind::notImplemented);
    }
}

TEST_F(WindowsHostBridgeTest, HostCallsBecomeEventsForEverySubscriber) {
    std::vector<QString> trayA;
    std::vector<QString> trayB;
    int hotkeys = 0;
    int displays = 0;
    auto a = bridge.trayActions().subscribe([&](const QString& s) { trayA.push_back(s); });
    auto b = bridge.trayActions().subscribe([&](const QString& s) { trayB.push_back(s); });
    auto h = bridge.hotkeys().subscribe([&] { ++hotkeys; });
    auto d = bridge.displayChanges().subscribe([&] { ++displays; });

    // The host gets a successful, empty answer whatever the subscribers do; the streams are
    // separate from the reply.
    EXPECT_EQ(hostCalls("onTrayAction", "settings").kind, MethodReply::Kind::success);
    EXPECT_TRUE(hostCalls("onHotkey").value.isNull());
    EXPECT_TRUE(hostCalls("onDisplaysChanged").value.isNull());
    settle();
    EXPECT_EQ(trayA, std::vector<QString>{"settings"});
    EXPECT_EQ(trayB, trayA);
    EXPECT_EQ(hotkeys, 1);
    EXPECT_EQ(displays, 1);
}

TEST_F(WindowsHostBridgeTest, AHostCallWithNobodyListeningIsLost) {
    hostCalls("onTrayAction", "exit");
    hostCalls("onHotkey");
    // Both host calls have been answered by now, so these subscriptions are truly late. Events are
    // not kept for later subscribers, and the count stays at 0.
    int count = 0;
    auto t = bridge.trayActions().subscribe([&](const QString&) { ++count; });
    auto h = bridge.hotkeys().subscribe([&] { ++count; });
    settle();
    EXPECT_EQ(count, 0);
}

TEST_F(WindowsHostBridgeTest, UnknownOrMalformedHostCallsChangeNothing) {
    int count = 0;
    auto t = bridge.trayActions().subscribe([&](const QString&) { ++count; });
    const auto unknown = hostCalls("onSomethingElse", "show");
    // An unknown method is answered with success and null, not with notImplemented. Names are
    // case-sensitive, so "ontrayaction" below counts as unknown too; only the tray action with an
    // argument that isn't text is an error.
    EXPECT_EQ(unknown.kind, MethodReply::Kind::success);
    EXPECT_TRUE(unknown.value.isNull());
    EXPECT_EQ(hostCalls("onTrayAction", i32(3)).kind, MethodReply::Kind::error);
    EXPECT_EQ(hostCalls("ontrayaction", "show").kind, MethodReply::Kind::success);
    settle();
    EXPECT_EQ(count, 0);
}

TEST_F(WindowsHostBridgeTest, DisposeStopsHostCallsAndClosesTheStreams) {
    int count = 0;
    auto h = bridge.hotkeys().subscribe([&] { ++count; });
    bridge.dispose();
    // Dispose takes the handler off the channel, so even a known method is now reported as
    // notImplemented.
    EXPECT_EQ(hostCalls("onHotkey").kind, MethodReply::Kind::notImplemented);
    settle();
    EXPECT_EQ(count, 0);
    // Subscribing to a closed stream is allowed but yields a subscription that is not active.
    EXPECT_FALSE(bridge.trayActions().subscribe([](const QString&) {}).active());
    EXPECT_FALSE(bridge.displayChanges().subscribe([] {}).active());
    bridge.dispose();  // twice is harmless
}

}  // namespace
}  // namespace quillon
