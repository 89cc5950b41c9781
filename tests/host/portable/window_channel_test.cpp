/*
 * Exercises the portable window channel from both ends. Most tests send a method call over the
 * host channel, then compare the reply and the state of a real Qt window with what the call should
 * have caused. The tray tests go the other way: a menu entry is triggered on the host side and has
 * to arrive as a call to the application, which happens only while events are processed. Tests
 * that expect a state to change first bring the window into a different one, so that a call
 * without effect can't pass.
 */
#include "engine/view/engine_view.h"
#include "host/portable/portable_tray.h"
#include "host/portable/portable_window_channel.h"
#include "tests/host/portable/channel_fixture.h"

#include <QAction>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

namespace quillon::host::test {
namespace {

class WindowChannelTest : public ChannelFixture {
protected:
    // Runs after the members are built, so the channel is already attached when the window gets
    // its rectangle. Later tests rely on these numbers: the move cases ask for other rectangles,
    // and the mask tests use points inside 420 x 700.
    WindowChannelTest() { window.setGeometry(100, 100, 420, 700); }

    MethodReply host(const std::string& method, const EncodableValue& arguments = {}) {
        return call(kWindowsHostChannel, method, arguments);
    }

    static QRect screenRect() { return QGuiApplication::primaryScreen()->geometry(); }

    engine::EngineView window;
    // Declared after the window it refers to, so it is built later and destroyed first.
    PortableWindowChannel channel{window, hostSide()};
};

TEST_F(WindowChannelTest, MakesTheViewAFramelessToolWindowThatStaysOnTopWithoutTakingFocus) {
    // No host call comes before this, so these properties must hold as soon as the fixture is
    // constructed.
    const Qt::WindowFlags flags = window.windowFlags();
    // The window type is a value spread over several shared bits, so the whole field is compared.
    // Testing for the bits of Qt::Tool alone would also succeed for a splash screen.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(WindowChannelTest, ShowsWithoutActivationAndHides) {
    EXPECT_TRUE(host("showNoActivate").ok());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(channel.acceptsActivation());

    EXPECT_TRUE(host("hide").ok());
    EXPECT_FALSE(window.isVisible());
}

struct ActivationCase {
    const char* name;
    std::string method;
    EncodableValue argument;
    // The state expected after the call; it also decides which state the test starts from.
    bool accepts = false;
};

class ActivationTest : public WindowChannelTest, public testing::WithParamInterface<ActivationCase> {};

// Each call starts from the other state, so the expected one is really reached.
TEST_P(ActivationTest, SetsWhetherTheWindowMayTakeTheFocus) {
    const ActivationCase& c = GetParam();
    ASSERT_TRUE(host("showNoActivate").ok());
    // showNoActivate leaves the window refusing the focus, which is already the opposite state for
    // the accepting cases. The others have to be switched on first.
    if (!c.accepts) {
        ASSERT_TRUE(host("focusForTextInput").ok());
        ASSERT_TRUE(channel.acceptsActivation());
    }
    const MethodReply reply = host(c.method, c.argument);
    EXPECT_TRUE(reply.ok());
    EXPECT_TRUE(reply.value.isNull());
    EXPECT_EQ(channel.acceptsActivation(), c.accepts);
    EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus), !c.accepts);
    // QWidget::setWindowFlags hides a visible widget, so a focus change made through it must be
    // followed by showing the window again.
    EXPECT_TRUE(window.isVisible()) << "activation changes never hide the window";
}

// An argument that is no bool counts as false, not as "no change": the integer 1 and the text
// "yes" both start from an accepting window and end with one that refuses the focus.
INSTANTIATE_TEST_SUITE_P(
    Calls, ActivationTest,
    testing::Values(ActivationCase{"focusForTextInput", "focusForTextInput", {}, true},
                    ActivationCase{"restoreNoActivate", "restoreNoActivate", {}, false},
                    ActivationCase{"acceptsTrue", "setAcceptsActivation", true, true},
                    ActivationCase{"acceptsFalse", "setAcceptsActivation", false, false},
                    ActivationCase{"acceptsOneIsNoBool", "setAcceptsActivation", std::int32_t{1}, false},
                    ActivationCase{"acceptsText", "setAcceptsActivation", "yes", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
    const char* name;
    // Requested and expected rectangles, as offsets from the screen's right and bottom edges where
    // `fromRight` / `fromBottom` say so (the offscreen screen's size is the platform's choice).
    int x, y, width, height;
    bool fromRight = false;
    QRect expected;
    bool expectedFromRight = false;
};

class MoveTest : public WindowChannelTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, PlacesTheWindowInPhysicalPixelsKeptReachable) {
    const MoveCase& c = GetParam();
    // Requests are in physical pixels while geometry() is logical; the two can be compared
    // directly only at ratio 1.
    ASSERT_DOUBLE_EQ(window.devicePixelRatioF(), 1.0) << "the cases are written for an unscaled screen";
    const QRect screen = screenRect();
    // QRect::right() is the last column inside the rectangle, hence the + 1. On a screen 1920 wide
    // starting at 0, an offset of 20 asks for x = 1900.
    const int x = c.fromRight ? screen.right() + 1 - c.x : c.x;
    QRect expected = c.expected;
    // moveLeft keeps the size. On that same screen the expected offset of 48 gives x = 1872, so 48
    // columns stay visible where the request would have left 20.
    if (c.expectedFromRight) expected.moveLeft(screen.right() + 1 - c.expected.x());

    const MethodReply reply = host("moveNoActivate", map({{"x", x}, {"y", c.y}, {"width", c.width}, {"height", c.height}}));
    EXPECT_TRUE(reply.ok());
    EXPECT_EQ(window.geometry(), expected);
}

// In offTheLeftSnapsToTheEdge the width of 20 is raised to 48. At x = -100 such a window would end
// at -52, wholly off the screen, so it is placed at 0.
INSTANTIATE_TEST_SUITE_P(
    Placements, MoveTest,
    testing::Values(
        MoveCase{"asAsked", 30, 40, 320, 560, false, QRect(30, 40, 320, 560)},
        MoveCase{"atLeast48Square", 10, 20, 10, 30, false, QRect(10, 20, 48, 48)},
        MoveCase{"offTheLeftSnapsToTheEdge", -100, 0, 20, 200, false, QRect(0, 0, 48, 200)},
        MoveCase{"rightEdgeKeeps48Visible", 20, 0, 120, 200, true, QRect(48, 0, 120, 200), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowChannelTest, MoveAcceptsSixtyFourBitIntegersAndShowsAHiddenWindowOnlyWhenItMoves) {
    ASSERT_FALSE(window.isVisible());
    const QRect current = window.geometry();
    EXPECT_TRUE(host("moveNoActivate", map({{"x", std::int64_t{current.x()}},
                                           {"y", std::int64_t{current.y()}},
                                           {"width", std::int64_t{current.width()}},
                                           {"height", std::int64_t{current.height()}}}))
                    .ok());
    EXPECT_FALSE(window.isVisible()) << "the same rectangle changes nothing";

    // Mixes a 64-bit x with plain int values, so each number has to be read by its own type.
    EXPECT_TRUE(host("moveNoActivate", map({{"x", std::int64_t{50}}, {"y", 60}, {"width", 200}, {"height", 300}})).ok());
    EXPECT_EQ(window.geometry(), QRect(50, 60, 200, 300));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST_F(WindowChannelTest, MoveWithoutAMapIsTheOnlyBadArgument) {
    for (const EncodableValue& argument : {EncodableValue(), EncodableValue(EncodableList{std::int32_t{1}}),
                                           EncodableValue("x=1")}) {
        // Taken anew for each argument, to show that a rejected call leaves the window where it
        // was.
        const QRect before = window.geometry();
        const MethodReply reply = host("moveNoActivate", argument);
        EXPECT_EQ(reply.kind, MethodReply::Kind::error);
        EXPECT_EQ(reply.code, "bad_args");
        EXPECT_EQ(reply.message, std::optional<std::string>("moveNoActivate expects a map"));
        EXPECT_EQ(window.geometry(), before);
    }
    // Keys of the wrong type read as 0 instead.
    EXPECT_TRUE(host("moveNoActivate", map({{"x", 12.5}, {"y", "7"}, {"width", 300}, {"height", 300}})).ok());
    // The window stood at (100, 100), so this corner proves that the move was carried out.
    // Truncating 12.5 or parsing "7" would have given 12 or 7.
    EXPECT_EQ(window.geometry().topLeft(), QPoint(0, 0));
}

TEST_F(WindowChannelTest, ReportsEachScreensWorkAreaInPhysicalPixels) {
    const MethodReply reply = host("getWorkAreas");
    ASSERT_TRUE(reply.ok());
    const auto* areas = reply.value.getIf<EncodableList>();
    ASSERT_NE(areas, nullptr);
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(areas->size(), static_cast<std::size_t>(screens.size()));
    const QScreen* screen = screens.front();
    const QRect available = screen->availableGeometry();
    const double ratio = screen->devicePixelRatio();
    const EncodableValue& area = areas->front();
    // The corner is reported as Qt gives it, while the size below is multiplied by the ratio.
    // Scaling the corner too would shift screens that don't start at 0.
    EXPECT_EQ(*engine::findKey(area, "left"), EncodableValue(available.x()));
    EXPECT_EQ(*engine::findKey(area, "top"), EncodableValue(available.y()));
    EXPECT_EQ(*engine::findKey(area, "width"), EncodableValue(static_cast<std::int32_t>(std::lround(available.width() * ratio))));
    EXPECT_EQ(*engine::findKey(area, "height"), EncodableValue(static_cast<std::int32_t>(std::lround(available.height() * ratio))));
    EXPECT_EQ(*engine::findKey(area, "scale"), EncodableValue(ratio));
    EXPECT_EQ(*engine::findKey(area, "primary"), EncodableValue(screen == QGuiApplication::primaryScreen()));
}

TEST_F(WindowChannelTest, ReportsTheCursorPosition) {
    QCursor::setPos(123, 45);
    const QPoint expected = QCursor::pos();  // what the platform made of it
    const MethodReply reply = host("getCursorPosition");
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.value, map({{"x", expected.x()}, {"y", expected.y()}}));
}

TEST_F(WindowChannelTest, HasNoGlobalShortcuts) {
    // A complete shortcut, a null and a list all get a successful false: the argument's type makes
    // no difference here, unlike for moveNoActivate.
    for (const EncodableValue& argument :
         {map({{"vk", 82}, {"control", true}, {"alt", true}, {"shift", false}, {"win", false}}), EncodableValue(),
          EncodableValue(EncodableList{})}) {
        const MethodReply reply = host("registerHotkey", argument);
        ASSERT_TRUE(reply.ok());
        EXPECT_EQ(reply.value, EncodableValue(false));
    }
    const MethodReply unregister = host("unregisterHotkey");
    EXPECT_TRUE(unregister.ok());
    EXPECT_TRUE(unregister.value.isNull());
}

TEST_F(WindowChannelTest, UnknownMethodIsNotImplemented) {
    EXPECT_EQ(host("maximize").kind, MethodReply::Kind::notImplemented);
    EXPECT_EQ(host("onTrayAction", "exit").kind, MethodReply::Kind::notImplemented)
        << "the application's own methods are not the host's";
}

// Regions use the short keys w and h, whereas moveNoActivate reads width and height.
EncodableValue rect(int x, int y, int w, int h) { return map({{"x", x}, {"y", y}, {"w", w}, {"h", h}}); }

TEST_F(WindowChannelTest, OneRectangleBecomesAnEllipticMaskWithItsMargin) {
    ASSERT_TRUE(host("setClickableRegions", EncodableList{rect(100, 100, 56, 56)}).ok());
    const QRegion mask = window.mask();
    EXPECT_EQ(mask, channel.appliedMask());
    // The ellipse's box is the rectangle 10 pixels larger on every side; polygon rounding may cut
    // a pixel off an edge.
    const QRect box = mask.boundingRect();
    // 100 - 10 = 90 on the near sides and 100 + 56 + 10 = 166 on the far ones, a box of 76 centred
    // on (128, 128).
    EXPECT_NEAR(box.left(), 90, 1);
    EXPECT_NEAR(box.top(), 90, 1);
    EXPECT_NEAR(box.right() + 1, 166, 1);
    EXPECT_NEAR(box.bottom() + 1, 166, 1);
    EXPECT_TRUE(mask.contains(QPoint(128, 128)));
    EXPECT_TRUE(mask.contains(QPoint(92, 128))) << "the margin takes input";
    // This point is inside the box but about 49.5 pixels from the centre, beyond the radius of 38.
    EXPECT_FALSE(mask.contains(QPoint(93, 93))) << "the ellipse leaves the corners out";
    EXPECT_FALSE(mask.contains(QPoint(300, 300)));
}

TEST_F(WindowChannelTest, SeveralRectanglesBecomeTheUnionOfRoundedBoxes) {
    ASSERT_TRUE(host("setClickableRegions", EncodableList{rect(0, 0, 56, 56), rect(200, 200, 100, 100)}).ok());
    const QRegion mask = window.mask();
    EXPECT_TRUE(mask.contains(QPoint(28, 28)));
    EXPECT_TRUE(mask.contains(QPoint(250, 250)));
    // The panel starts at y = 200, so its box reaches up to 128 and takes in this point 60 pixels
    // above the panel.
    EXPECT_TRUE(mask.contains(QPoint(250, 140))) << "72 pixels of margin around the panel";
    // Above the panel's box and 144 pixels to the right of the first rectangle. One bounding box
    // around both would wrongly include it.
    EXPECT_FALSE(mask.contains(QPoint(200, 60))) << "nothing between the two boxes";
}

TEST_F(WindowChannelTest, EmptyOrUnreadableRegionsGiveTheWholeWindowBack) {
    ASSERT_TRUE(host("setClickableRegions", EncodableList{rect(100, 100, 56, 56)}).ok());
    ASSERT_FALSE(window.mask().isEmpty());
    ASSERT_TRUE(host("setClickableRegions", EncodableList{}).ok());
    // Qt returns an empty region when a widget has no mask, so empty means here that the whole
    // window takes input.
    EXPECT_TRUE(window.mask().isEmpty());

    ASSERT_TRUE(host("setClickableRegions", EncodableList{rect(100, 100, 56, 56)}).ok());
    ASSERT_TRUE(host("setClickableRegions", map({{"x", 1}})).ok());
    EXPECT_TRUE(window.mask().isEmpty()) << "an argument that is no list clears the regions";
}

TEST_F(WindowChannelTest, OnlyEmptyRectanglesLetEveryClickThrough) {
    ASSERT_TRUE(host("setClickableRegions", EncodableList{rect(10, 10, 0, 50), rect(10, 10, 50, 0)}).ok());
    const QRegion mask = window.mask();
    ASSERT_FALSE(mask.isEmpty()) << "an empty Qt mask would make the whole window take input";
    // The mask has to hold something, yet lie entirely outside the window, so that no point of the
    // window takes input.
    EXPECT_FALSE(mask.intersects(window.rect()));
}

TEST_F(WindowChannelTest, AnEmptySingleRectangleKeepsTheMaskItHad) {
    ASSERT_TRUE(host("setClickableRegions", EncodableList{rect(100, 100, 56, 56)}).ok());
    const QRegion before = window.mask();
    // The text is no rectangle, which leaves one entry, of zero width. A single empty rectangle
    // changes nothing, whereas the two empty ones in the test above let clicks through.
    ASSERT_TRUE(host("setClickableRegions", EncodableList{EncodableValue("orb"), rect(0, 0, 0, 56)}).ok());
    EXPECT_EQ(window.mask(), before);
}

TEST_F(WindowChannelTest, AHugeRectangleIsMaskedAtOnce) {
    QElapsedTimer clock;
    clock.start();
    // The rectangle runs from -1e9 to 1e9 on both axes and is centred on (0, 0), so it covers the
    // whole window, including the point checked below.
    ASSERT_TRUE(host("setClickableRegions", EncodableList{rect(-1'000'000'000, -1'000'000'000, 2'000'000'000, 2'000'000'000)}).ok());
    // Not a timing goal: without a bound the mask's scan conversion would take hours.
    EXPECT_LT(clock.elapsed(), 10'000);
    EXPECT_TRUE(window.mask().contains(QPoint(10, 10)));
}

struct TrayCase {
    const char* label;
    const char* action;
};

class TrayTest : public WindowChannelTest, public testing::WithParamInterface<TrayCase> {};

TEST_P(TrayTest, EachMenuEntrySendsItsActionToTheApplication) {
    // Recording has to start before the entry is triggered, or the call could be missed.
    recordAppCalls(kWindowsHostChannel);
    QAction* entry = nullptr;
    for (QAction* action : channel.tray().menu().actions()) {
        if (action->text() == QString::fromLatin1(GetParam().label)) entry = action;
    }
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_TRUE(quillon::test::waitUntil([&] { return !appCalls.empty(); }));
    EXPECT_EQ(appCalls.front().method, "onTrayAction");
    EXPECT_EQ(appCalls.front().arguments, EncodableValue(GetParam().action));
    // Keeps events running a little longer, so that a second call for the same click would be
    // counted.
    quillon::test::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(appCalls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Menu, TrayTest,
                         testing::Values(TrayCase{"Show", "show"}, TrayCase{"Hide", "hide"},
                                         TrayCase{"Settings", "settings"}, TrayCase{"Exit", "exit"}),
                         [](const auto& info) { return std::string(info.param.action); });

// Asking the desktop for its tray waits for the window to be on the screen; a window that never
// shows still gets the icon, the way back to it.
TEST_F(WindowChannelTest, LooksForTheTrayOnceTheWindowHasBeenShown) {
    // Gives a lookup that didn't wait for the window a chance to run. The check relies on this
    // pause being shorter than kTrayIconAtTheLatest.
    quillon::test::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(channel.tray().iconPlaced());
    ASSERT_TRUE(host("showNoActivate").ok());
    EXPECT_TRUE(quillon::test::waitUntil([&] { return channel.tray().iconPlaced(); }));
}

TEST_F(WindowChannelTest, LooksForTheTrayWithoutAShowAfterTheLatestDelay) {
    // Half the delay is early enough that the icon must still be absent; the wait below then
    // allows twice the delay, leaving room for a slow machine.
    quillon::test::processEventsFor(PortableWindowChannel::kTrayIconAtTheLatest / 2);
    EXPECT_FALSE(channel.tray().iconPlaced());
    EXPECT_TRUE(quillon::test::waitUntil([&] { return channel.tray().iconPlaced(); },
                                         PortableWindowChannel::kTrayIconAtTheLatest * 2));
    // Confirms that the delay placed the icon, not a show that happened meanwhile.
    EXPECT_FALSE(window.isVisible());
}

TEST_F(WindowChannelTest, TrayMenuListsShowHideSettingsThenExitAfterASeparator) {
    QStringList entries;
    for (QAction* action : channel.tray().menu().actions()) {
        // The dash stands for a separator, so the comparison also fixes its place in the menu.
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(entries, (QStringList{"Show", "Hide", "Settings", "-", "Exit"}));
}

}  // namespace
}  // namespace quillon::host::test
