/*
 * Calls the host window's method channel from the application side and checks the replies, the
 * real Win32 window and the calls sent back. The fixture opens a window before each of its tests;
 * Call sends a method and returns the reply, while SendMessageW stands for menu, tray and hotkey
 * events, whose effects are read with TakeAppCalls. That list is shared, so tests drain it before
 * the event they count. The tray icon test also reads recorded shell calls, and the last test uses
 * a channel with no window.
 */
#include "tests/host/win/window/window_test_support.h"

namespace quillon::host {
namespace {

using namespace testing_support;
using quillon::engine::EncodableList;
using quillon::engine::EncodableMap;
using quillon::engine::EncodableValue;
using quillon::engine::MethodReply;

// The base SetUp must run first. The screen size checks are fatal, so on a screen of another size
// the test body does not run at all, rather than failing on clamp results such as 1872, which is
// 1920 - 48.
class HostWindowChannelTest : public HostWindowTest {
protected:
    void SetUp() override {
        HostWindowTest::SetUp();
        OpenWindow();
        ASSERT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1920) << "the cases assume a 1920 x 1080 screen";
        ASSERT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
    }
};

struct Placement {
    int x, y, width, height;
};

Placement PlacementOf(HWND window) {
    const RECT rect = WindowRect(window);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

struct MoveCase {
    const char* name;
    EncodableValue arguments;
    Placement expected;
};

class MoveNoActivate : public HostWindowChannelTest, public ::testing::WithParamInterface<MoveCase> {};

// A successful reply carries no value, so the result is read back from the window. Topmost and
// activation are checked as well, because a move can also show the window.
TEST_P(MoveNoActivate, ClampsAndMovesWithoutActivation) {
    const MethodReply reply = Call("moveNoActivate", GetParam().arguments);
    ASSERT_TRUE(reply.ok());
    EXPECT_TRUE(reply.value.isNull());
    const Placement placement = PlacementOf(Window());
    EXPECT_EQ(placement.x, GetParam().expected.x);
    EXPECT_EQ(placement.y, GetParam().expected.y);
    EXPECT_EQ(placement.width, GetParam().expected.width);
    EXPECT_EQ(placement.height, GetParam().expected.height);
    EXPECT_TRUE(ExStyle(Window()) & WS_EX_TOPMOST);
    EXPECT_NE(GetActiveWindow(), Window());
}

EncodableValue MoveArgs(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return Map({{"x", x}, {"y", y}, {"width", width}, {"height", height}});
}

// Width and height rise to at least 48, and the position is limited so that 48 pixels stay on the
// screen: x = 1900 becomes 1920 - 48 = 1872 and y = 1075 becomes 1080 - 48 = 1032, with the size
// kept. On the left no overhang is allowed, so x = -100 becomes 0. Doubles are not read as
// numbers: all four count as 0, which gives position 0, 0 and size 48 x 48.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveNoActivate,
    ::testing::Values(
        MoveCase{"tinyGrowsTo48", MoveArgs(10, 20, 10, 30), {10, 20, 48, 48}},
        MoveCase{"leftOverhangSnaps", MoveArgs(-100, 0, 120, 200), {0, 0, 120, 200}},
        MoveCase{"rightOverhangStops", MoveArgs(1900, 0, 120, 200), {1872, 0, 120, 200}},
        MoveCase{"bottomOverhangStops", MoveArgs(300, 1075, 420, 700), {300, 1032, 420, 700}},
        MoveCase{"int64Values",
                 Map({{"x", std::int64_t{400}}, {"y", std::int64_t{300}}, {"width", std::int64_t{320}},
                      {"height", std::int64_t{560}}}),
                 {400, 300, 320, 560}},
        MoveCase{"doublesReadAsZero", Map({{"x", 400.0}, {"y", 300.0}, {"width", 320.0}, {"height", 560.0}}),
                 {0, 0, 48, 48}}),
    [](const auto& info) { return std::string(info.param.name); });

// Null, a list, a string and a boolean are refused as a whole. A map with unusable values is
// different: it succeeds and the values read as 0, as doublesReadAsZero shows.
TEST_F(HostWindowChannelTest, MoveWithoutAMapIsBadArgsAndChangesNothing) {
    const Placement before = PlacementOf(Window());
    for (const EncodableValue& arguments :
         {EncodableValue(), List({std::int32_t{1}, std::int32_t{2}}), EncodableValue("x"), EncodableValue(true)}) {
        const MethodReply reply = Call("moveNoActivate", arguments);
        EXPECT_EQ(reply.kind, MethodReply::Kind::error);
        EXPECT_EQ(reply.code, "bad_args");
        EXPECT_EQ(reply.message, std::optional<std::string>("moveNoActivate expects a map"));
        EXPECT_TRUE(reply.details.isNull());
    }
    const Placement after = PlacementOf(Window());
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.width, before.width);
}

// The first move fixes the rectangle, so the second asks for exactly what the hidden window
// already has. Repeating a move must not undo hide.
TEST_F(HostWindowChannelTest, MoveToTheSameRectangleLeavesAHiddenWindowHidden) {
    ASSERT_TRUE(Call("moveNoActivate", MoveArgs(500, 200, 420, 700)).ok());
    ASSERT_TRUE(Call("hide").ok());
    ASSERT_FALSE(IsWindowVisible(Window()));
    ASSERT_TRUE(Call("moveNoActivate", MoveArgs(500, 200, 420, 700)).ok());
    EXPECT_FALSE(IsWindowVisible(Window()));
}

TEST_F(HostWindowChannelTest, MoveToANewRectangleShowsAHiddenWindowWithoutActivation) {
    ASSERT_TRUE(Call("hide").ok());
    ASSERT_TRUE(Call("moveNoActivate", MoveArgs(600, 220, 400, 640)).ok());
    EXPECT_TRUE(IsWindowVisible(Window()));
    // GetActiveWindow reports the active window of the calling thread only; the foreground window
    // of the whole desktop is checked in the serial cases.
    EXPECT_NE(GetActiveWindow(), Window());
    const Placement placement = PlacementOf(Window());
    EXPECT_EQ(placement.x, 600);
    EXPECT_EQ(placement.height, 640);
}

struct ActivationCase {
    const char* name;
    EncodableValue argument;
    bool accepts;
};

class SetAcceptsActivation : public HostWindowChannelTest, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(SetAcceptsActivation, OnlyTheBooleanTrueLetsTheWindowActivate) {
    // Starts from the accepting state, so a false result must come from the case's own call and
    // not from the state the window opened in.
    ASSERT_TRUE(Call("setAcceptsActivation", EncodableValue(true)).ok());
    const MethodReply reply = Call("setAcceptsActivation", GetParam().argument);
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(window->hostWindowChannel()->acceptsActivation(), GetParam().accepts);
    // The channel's flag and the window style must stay opposite: accepting activation means
    // WS_EX_NOACTIVATE is off.
    EXPECT_EQ((ExStyle(Window()) & WS_EX_NOACTIVATE) != 0, !GetParam().accepts);
}

// A value that is not a boolean true turns activation off and still gets a successful reply, even
// the integer 1 and the text "true".
INSTANTIATE_TEST_SUITE_P(Arguments, SetAcceptsActivation,
                         ::testing::Values(ActivationCase{"true", EncodableValue(true), true},
                                           ActivationCase{"false", EncodableValue(false), false},
                                           ActivationCase{"integer", EncodableValue(std::int32_t{1}), false},
                                           ActivationCase{"text", EncodableValue("true"), false},
                                           ActivationCase{"null", EncodableValue(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostWindowChannelTest, WorkAreasDescribeEveryMonitor) {
    const MethodReply reply = Call("getWorkAreas");
    ASSERT_TRUE(reply.ok());
    const auto* areas = reply.value.getIf<EncodableList>();
    ASSERT_NE(areas, nullptr);
    ASSERT_EQ(areas->size(), static_cast<std::size_t>(GetSystemMetrics(SM_CMONITORS)));
    const EncodableValue& first = areas->front();
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // The primary monitor has the origin of the virtual screen at its top-left corner, so the
    // point 0, 0 finds it. Comparing it with the front entry requires the primary monitor to come
    // first in the list.
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    EXPECT_EQ(*quillon::engine::findKey(first, "left"), EncodableValue(static_cast<std::int32_t>(info.rcWork.left)));
    EXPECT_EQ(*quillon::engine::findKey(first, "top"), EncodableValue(static_cast<std::int32_t>(info.rcWork.top)));
    EXPECT_EQ(*quillon::engine::findKey(first, "width"),
              EncodableValue(static_cast<std::int32_t>(info.rcWork.right - info.rcWork.left)));
    EXPECT_EQ(*quillon::engine::findKey(first, "height"),
              EncodableValue(static_cast<std::int32_t>(info.rcWork.bottom - info.rcWork.top)));
    EXPECT_EQ(*quillon::engine::findKey(first, "scale"), EncodableValue(1.0));
    EXPECT_EQ(*quillon::engine::findKey(first, "primary"), EncodableValue(true));
}

// Method names are matched with case: ShowNoActivate is unknown although showNoActivate exists.
// onHotkey is a call the window sends to the application, not one it answers.
TEST_F(HostWindowChannelTest, UnknownMethodsAreNotImplemented) {
    for (const char* method : {"maximize", "ShowNoActivate", "", "onHotkey"}) {
        EXPECT_EQ(Call(method, EncodableValue(true)).kind, MethodReply::Kind::notImplemented) << method;
    }
}

struct CommandCase {
    const char* name;
    UINT command;
    const char* action;  // null: nothing is sent
};

class TrayCommand : public HostWindowChannelTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(TrayCommand, MenuCommandsBecomeTrayActions) {
    TakeAppCalls();
    // The low word holds the command identifier, and a high word of 0 marks it as coming from a
    // menu. 40003 must give one onTrayAction with "settings"; 40005, just past the known
    // identifiers, must give none.
    SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(GetParam().command, 0), 0);
    const auto calls = TakeAppCalls();
    if (GetParam().action == nullptr) {
        EXPECT_TRUE(calls.empty());
        return;
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "onTrayAction");
    EXPECT_EQ(calls[0].arguments, EncodableValue(GetParam().action));
}

INSTANTIATE_TEST_SUITE_P(Commands, TrayCommand,
                         ::testing::Values(CommandCase{"show", 40001, "show"}, CommandCase{"hide", 40002, "hide"},
                                           CommandCase{"settings", 40003, "settings"},
                                           CommandCase{"exit", 40004, "exit"}, CommandCase{"unknown", 40005, nullptr},
                                           CommandCase{"zero", 0, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TrayEventCase {
    const char* name;
    UINT event;
    bool sendsShow;
};

class TrayCallback : public HostWindowChannelTest, public ::testing::WithParamInterface<TrayEventCase> {};

// The show action hangs on the button's release, not its press, so pressing and letting go does
// not send it twice.
TEST_P(TrayCallback, LeftClicksShow) {
    TakeAppCalls();
    // NOTIFYICON_VERSION_4: the event in the low word, the icon id in the high word.
    SendMessageW(Window(), kTrayCallbackMessage, MAKEWPARAM(10, 10), MAKELPARAM(GetParam().event, kTrayIconId));
    const auto calls = TakeAppCalls();
    if (!GetParam().sendsShow) {
        EXPECT_TRUE(calls.empty());
        return;
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "onTrayAction");
    EXPECT_EQ(calls[0].arguments, EncodableValue("show"));
}

INSTANTIATE_TEST_SUITE_P(Events, TrayCallback,
                         ::testing::Values(TrayEventCase{"leftButtonUp", WM_LBUTTONUP, true},
                                           TrayEventCase{"leftDoubleClick", WM_LBUTTONDBLCLK, true},
                                           TrayEventCase{"leftButtonDown", WM_LBUTTONDOWN, false},
                                           TrayEventCase{"mouseMove", WM_MOUSEMOVE, false},
                                           TrayEventCase{"balloonClick", WM_USER + 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostWindowChannelTest, TrayIconIsAddedWithItsCallbackAndRemovedWithTheWindow) {
    // SetUp has already opened a window, whose shell calls would mix with those under test. It is
    // closed, the records are emptied and passTrayToShell is set before opening again, so
    // notifyCalls[0] belongs to the new window and the shell can be asked about its icon.
    DestroyHostWindow();
    recording.notifyCalls.clear();
    recording.passTrayToShell = true;
    OpenWindow();
    ASSERT_TRUE(window->hostWindowChannel()->trayIconAdded());
    ASSERT_GE(recording.notifyCalls.size(), 2u);
    const auto& add = recording.notifyCalls[0];
    EXPECT_EQ(add.operation, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(add.data.hWnd, Window());
    EXPECT_EQ(add.data.uID, kTrayIconId);
    EXPECT_EQ(add.data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(add.data.uCallbackMessage, static_cast<UINT>(WM_APP + 20));
    EXPECT_NE(add.data.hIcon, nullptr);
    EXPECT_STREQ(add.data.szTip, L"Quillon AI");
    // NIM_SETVERSION works on an existing icon, so it must follow NIM_ADD. Version 4 sets the
    // parameter layout that LeftClicksShow uses.
    EXPECT_EQ(recording.notifyCalls[1].operation, static_cast<DWORD>(NIM_SETVERSION));
    EXPECT_EQ(recording.notifyCalls[1].data.uVersion, static_cast<UINT>(NOTIFYICON_VERSION_4));

    // The shell knows the icon: modifying it succeeds while it exists and fails once removed.
    NOTIFYICONDATAW probe{};
    probe.cbSize = sizeof(probe);
    // The shell finds an icon by window handle and identifier together. The probe keeps both, so
    // the same request can be repeated after the window is gone.
    probe.hWnd = Window();
    probe.uID = kTrayIconId;
    probe.uFlags = NIF_TIP;
    lstrcpynW(probe.szTip, L"Quillon AI", 128);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &probe));

    recording.notifyCalls.clear();
    DestroyHostWindow();
    ASSERT_EQ(recording.notifyCalls.size(), 1u);
    EXPECT_EQ(recording.notifyCalls[0].operation, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(recording.notifyCalls[0].data.uID, kTrayIconId);
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &probe));
}

// wParam carries the hotkey's identifier. A message with another one returns 0 and tells the
// application nothing; the matching one sends onHotkey without arguments, so the chord in lParam
// is not passed on.
TEST_F(HostWindowChannelTest, HotkeyMessageForOurIdentifierOnly) {
    TakeAppCalls();
    EXPECT_EQ(SendMessageW(Window(), WM_HOTKEY, kHotkeyId + 1, 0), 0);
    EXPECT_TRUE(TakeAppCalls().empty());
    SendMessageW(Window(), WM_HOTKEY, kHotkeyId, MAKELPARAM(MOD_CONTROL | MOD_ALT, 'R'));
    const auto calls = TakeAppCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "onHotkey");
    EXPECT_TRUE(calls[0].arguments.isNull());
}

// With a null window handle the methods still reply in their usual form and the activation flag
// still follows the calls, but no region, tray or frame call may be recorded.
TEST(HostWindowChannelWithoutWindow, RepliesAsUsualAndTouchesNoWindow) {
    RecordingSystemCalls recording;
    StandInEngine engine;
    auto controller = engine.createViewController(10, 10, EngineProject{});
    auto* standIn = static_cast<StandInViewController*>(controller.get());
    HostWindowChannel channel(nullptr, controller->messenger());
    quillon::engine::MethodChannel app(standIn->appMessenger(), kWindowsHostChannelName);
    auto call = [&](const std::string& method, const EncodableValue& arguments) {
        // The reply comes through a callback, so messages are pumped until it is there. On a
        // timeout the check fails and a no_reply failure stands in, which lets the remaining lines
        // run.
        std::optional<MethodReply> reply;
        app.invokeMethod(method, arguments, [&reply](MethodReply answer) { reply = std::move(answer); });
        EXPECT_TRUE(PumpUntil([&reply] { return reply.has_value(); }));
        return reply.value_or(MethodReply::failure("no_reply"));
    };
    EXPECT_EQ(call("registerHotkey", Map({{"vk", std::int32_t{82}}})).value, EncodableValue(false));
    EXPECT_TRUE(call("moveNoActivate", Map({{"x", std::int32_t{1}}})).ok());
    EXPECT_EQ(call("moveNoActivate", EncodableValue()).code, "bad_args");
    EXPECT_TRUE(call("focusForTextInput", {}).ok());
    EXPECT_TRUE(channel.acceptsActivation());
    EXPECT_TRUE(call("showNoActivate", {}).ok());
    EXPECT_FALSE(channel.acceptsActivation());
    EXPECT_TRUE(call("setClickableRegions", List({Map({{"w", std::int32_t{5}}, {"h", std::int32_t{5}}})})).ok());
    EXPECT_TRUE(recording.regionCalls.empty());
    EXPECT_TRUE(recording.notifyCalls.empty());
    EXPECT_TRUE(recording.frameExtensions.empty());
    EXPECT_FALSE(channel.trayIconAdded());
}

}  // namespace
}  // namespace quillon::host
