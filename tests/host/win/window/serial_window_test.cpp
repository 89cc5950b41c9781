// Cases that use process-wide state of the window station (keyboard input, the foreground
// window, the cursor, the z-order under a point, the user's theme setting); ctest runs them
// alone so parallel tests cannot disturb them, nor they the others.
#include "tests/host/win/window/window_test_support.h"

#include "host/win/platform/win32_declarations.h"

namespace quillon::host {
namespace {

using namespace testing_support;
using quillon::engine::EncodableValue;
using quillon::engine::MethodReply;

// Puts one key event into the system's input stream, where it meets registered hotkeys and open
// menus like a real key press. A key sent down stays down until its up event follows.
void Key(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
}

// Holds the modifiers down around the key and lets them go in reverse order. A modifier left down
// would change the key presses of whatever runs next.
void PressChord(std::initializer_list<WORD> modifiers, WORD key) {
    for (WORD modifier : modifiers) {
        Key(modifier, false);
    }
    Key(key, false);
    Key(key, true);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) {
        Key(*it, true);
    }
}

// Whether RegisterHotKey of the same chord fails because someone holds it.
bool ChordIsTaken(UINT modifiers, UINT virtualKey) {
    HWND probe = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    const bool registered = RegisterHotKey(probe, 0x42, modifiers | MOD_NOREPEAT, virtualKey) != FALSE;
    // Read at once, because the calls below may replace the last error.
    const DWORD error = GetLastError();
    // A free chord now belongs to the probe, so it is given back.
    if (registered) {
        UnregisterHotKey(probe, 0x42);
    }
    DestroyWindow(probe);
    // Only the already-registered error counts as taken; a failure for another reason reads as not
    // taken.
    return !registered && error == ERROR_HOTKEY_ALREADY_REGISTERED;
}

class SerialHostWindowTest : public HostWindowTest {
protected:
    // Empties the call list as it counts, so calls of other methods are gone too and a second
    // count starts from nothing.
    std::size_t CountCalls(const char* method) {
        std::size_t count = 0;
        for (const auto& call : TakeAppCalls()) {
            count += call.method == method ? 1 : 0;
        }
        return count;
    }
};

// Goes the whole way from the channel to the keyboard: key code 82 is 'R', the system must hold
// the chord, and one press must reach the application as one onHotkey. The list is emptied after
// registering so that earlier calls do not count.
TEST_F(SerialHostWindowTest, CtrlAltRPressedOnceGivesExactlyOneOnHotkey) {
    OpenWindow();
    const MethodReply reply =
        Call("registerHotkey", Map({{"vk", std::int32_t{82}}, {"control", true}, {"alt", true}, {"shift", false}, {"win", false}}));
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.value, EncodableValue(true));
    EXPECT_TRUE(ChordIsTaken(MOD_CONTROL | MOD_ALT, 'R'));
    TakeAppCalls();

    PressChord({VK_CONTROL, VK_MENU}, 'R');
    ASSERT_TRUE(PumpUntil([this] { return !appCalls.empty(); }));
    // Give a second, wrong delivery the chance to arrive before counting.
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(CountCalls("onHotkey"), 1u);
}

struct ShortcutCase {
    const char* name;
    EncodableValue arguments;
    UINT modifiers;
    UINT virtualKey;
};

class RegisterShortcut : public SerialHostWindowTest, public ::testing::WithParamInterface<ShortcutCase> {};

// ChordIsTaken asks the system itself, so the test also fails if the channel reports success but a
// different chord was registered. After unregisterHotkey the same question must find the chord
// free.
TEST_P(RegisterShortcut, RegistersTheChordTheArgumentsSay) {
    OpenWindow();
    ASSERT_EQ(Call("registerHotkey", GetParam().arguments).value, EncodableValue(true));
    EXPECT_TRUE(window->hostWindowChannel()->hotkeyRegistered());
    EXPECT_TRUE(ChordIsTaken(GetParam().modifiers, GetParam().virtualKey));
    ASSERT_TRUE(Call("unregisterHotkey").ok());
    EXPECT_FALSE(ChordIsTaken(GetParam().modifiers, GetParam().virtualKey));
}

// With no vk the key falls back to space. Modifier flags count only as booleans, so control = 1 is
// ignored and 0x7A, which is F11, is registered with no modifier. The key code may be int32 or
// int64: 0x51 is 'Q'.
INSTANTIATE_TEST_SUITE_P(
    Chords, RegisterShortcut,
    ::testing::Values(ShortcutCase{"controlAloneIsCtrlSpace", Map({{"control", true}}), MOD_CONTROL, VK_SPACE},
                      ShortcutCase{"integerFlagIsPlainKey", Map({{"vk", std::int32_t{0x7A}}, {"control", std::int32_t{1}}}), 0,
                                   VK_F11},
                      ShortcutCase{"everyModifier",
                                   Map({{"vk", std::int64_t{0x51}}, {"control", true}, {"alt", true}, {"shift", true}, {"win", true}}),
                                   MOD_CONTROL | MOD_ALT | MOD_SHIFT | MOD_WIN, 'Q'}),
    [](const auto& info) { return std::string(info.param.name); });

// A list is no error here, unlike in moveNoActivate: the reply succeeds with false, and the
// shortcut registered before is given up.
TEST_F(SerialHostWindowTest, ListArgumentDropsTheShortcut) {
    OpenWindow();
    ASSERT_EQ(Call("registerHotkey", Map({{"vk", std::int32_t{82}}, {"control", true}, {"alt", true}})).value, EncodableValue(true));
    const MethodReply reply = Call("registerHotkey", List({std::int32_t{82}}));
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.value, EncodableValue(false));
    EXPECT_FALSE(window->hostWindowChannel()->hotkeyRegistered());
    EXPECT_FALSE(ChordIsTaken(MOD_CONTROL | MOD_ALT, 'R'));
    TakeAppCalls();
    PressChord({VK_CONTROL, VK_MENU}, 'R');
    // The condition is never true, so this pumps for the full 100 milliseconds; a call that should
    // not come cannot be waited for directly.
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(CountCalls("onHotkey"), 0u);
}

// A second window holds Ctrl+Shift+K, so the change must fail. Ctrl+Alt+R is free afterwards: a
// failed change leaves no shortcut instead of falling back to the earlier one.
TEST_F(SerialHostWindowTest, ShortcutHeldElsewhereRepliesFalseAndTheOldOneIsGone) {
    OpenWindow();
    ASSERT_EQ(Call("registerHotkey", Map({{"vk", std::int32_t{82}}, {"control", true}, {"alt", true}})).value, EncodableValue(true));
    HWND holder = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(RegisterHotKey(holder, 9, MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, 'K'));
    EXPECT_EQ(Call("registerHotkey", Map({{"vk", std::int32_t{'K'}}, {"control", true}, {"shift", true}})).value,
              EncodableValue(false));
    EXPECT_FALSE(ChordIsTaken(MOD_CONTROL | MOD_ALT, 'R'));
    UnregisterHotKey(holder, 9);
    DestroyWindow(holder);
}

// focusForTextInput brings the window to the foreground, which the other tests of the prefix
// must not see.
class ActivationTest : public SerialHostWindowTest {
protected:
    void SetUp() override {
        SerialHostWindowTest::SetUp();
        OpenWindow();
    }

    // Repeated here because the helpers of the same names in host_window_channel_test.cpp sit in
    // an unnamed namespace and cannot be seen from this file.
    struct Placement {
        int x, y, width, height;
    };
    static Placement PlacementOf(HWND target) {
        const RECT rect = WindowRect(target);
        return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    }
    static EncodableValue MoveArgs(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
        return Map({{"x", x}, {"y", y}, {"width", width}, {"height", height}});
    }
};

// The handler only notes WM_MOUSEACTIVATE and returns no result, so normal handling goes on. While
// activation is off, the window answers MA_NOACTIVATE without offering the message to the handler;
// after focusForTextInput the handler gets it once, and restoreNoActivate brings the refusal back.
TEST_F(ActivationTest, MouseActivationIsRefusedUntilTheWindowAcceptsIt) {
    std::vector<UINT> offered;
    Controller().setTopLevelHandler([&offered](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_MOUSEACTIVATE) {
            offered.push_back(message);
        }
        return std::nullopt;
    });
    // WM_MOUSEACTIVATE packs the hit-test result in the low word and the mouse message in the high
    // word.
    const LPARAM click = MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN);
    EXPECT_EQ(SendMessageW(Window(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Window()), click), MA_NOACTIVATE);
    EXPECT_TRUE(offered.empty()) << "a refused click must not reach the engine";

    ASSERT_TRUE(Call("focusForTextInput").ok());
    const LRESULT accepted = SendMessageW(Window(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Window()), click);
    EXPECT_NE(accepted, MA_NOACTIVATE);
    EXPECT_EQ(offered, std::vector<UINT>{WM_MOUSEACTIVATE});

    ASSERT_TRUE(Call("restoreNoActivate").ok());
    EXPECT_EQ(SendMessageW(Window(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Window()), click), MA_NOACTIVATE);
}

// Puts the window in the opposite state first, activatable and hidden, so that one showNoActivate
// has to reverse both.
TEST_F(ActivationTest, ShowNoActivateUndoesFocusAndHide) {
    ASSERT_TRUE(Call("focusForTextInput").ok());
    ASSERT_FALSE(ExStyle(Window()) & WS_EX_NOACTIVATE);
    ASSERT_TRUE(Call("hide").ok());
    EXPECT_FALSE(IsWindowVisible(Window()));

    const MethodReply reply = Call("showNoActivate");
    ASSERT_TRUE(reply.ok());
    EXPECT_TRUE(reply.value.isNull());
    EXPECT_TRUE(IsWindowVisible(Window()));
    EXPECT_TRUE(ExStyle(Window()) & WS_EX_TOPMOST);
    EXPECT_TRUE(ExStyle(Window()) & WS_EX_NOACTIVATE);
    EXPECT_FALSE(window->hostWindowChannel()->acceptsActivation());
}

TEST_F(ActivationTest, FocusAndRestoreToggleActivationWithoutMovingTheWindow) {
    ASSERT_TRUE(Call("moveNoActivate", MoveArgs(700, 100, 420, 700)).ok());
    ASSERT_TRUE(Call("focusForTextInput").ok());
    EXPECT_TRUE(window->hostWindowChannel()->acceptsActivation());
    EXPECT_FALSE(ExStyle(Window()) & WS_EX_NOACTIVATE);

    // Hidden first, because restoreNoActivate must change the flag and the style without making
    // the window visible. The x = 700 from the first move must survive as well.
    ASSERT_TRUE(Call("hide").ok());
    ASSERT_TRUE(Call("restoreNoActivate").ok());
    EXPECT_FALSE(window->hostWindowChannel()->acceptsActivation());
    EXPECT_TRUE(ExStyle(Window()) & WS_EX_NOACTIVATE);
    EXPECT_FALSE(IsWindowVisible(Window())) << "restoring does not show";
    EXPECT_EQ(PlacementOf(Window()).x, 700);
}

// Starts with another window in the foreground, so that a test can tell whether the host window
// took it. The wait is fatal: if the other window never gets there, the test body does not run, as
// its checks would mean nothing.
class ForegroundTest : public SerialHostWindowTest {
protected:
    void SetUp() override {
        SerialHostWindowTest::SetUp();
        other = EditorWindow();
        ASSERT_NE(other, nullptr);
        SetForegroundWindow(other);
        ASSERT_TRUE(PumpUntil([this] { return GetForegroundWindow() == other; }));
    }

    // The application the user works in. Made once and kept: Wine waits about two seconds for a
    // window manager whenever a framed window is destroyed.
    static HWND EditorWindow() {
        // The initialiser of a function-level static runs once, so the class is registered once
        // and later tests reuse the same handle.
        static HWND editor = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = &DefWindowProcW;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"QUILLON_TEST_FOREGROUND_APP";
            RegisterClassW(&windowClass);
            return CreateWindowExW(0, windowClass.lpszClassName, L"Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 900, 300,
                                   400, 300, nullptr, nullptr, windowClass.hInstance, nullptr);
        }();
        return editor;
    }

    HWND other = nullptr;
};

// Runs the steps that could take the foreground in turn: opening, topmost, showing after a hide
// and moving. Messages are pumped before the later checks so that a pending activation has had its
// chance.
TEST_F(ForegroundTest, OpeningShowingAndMovingLeaveTheForegroundWhereItWas) {
    OpenWindow();
    ASSERT_TRUE(IsWindowVisible(Window()));
    EXPECT_EQ(GetForegroundWindow(), other);
    // What the entry does right after opening.
    window->SetTopmost(true);
    PumpMessages();
    EXPECT_EQ(GetForegroundWindow(), other);
    ASSERT_TRUE(Call("hide").ok());
    ASSERT_TRUE(Call("showNoActivate").ok());
    ASSERT_TRUE(Call("moveNoActivate", Map({{"x", std::int32_t{300}}, {"y", std::int32_t{100}},
                                            {"width", std::int32_t{420}}, {"height", std::int32_t{700}}}))
                    .ok());
    PumpMessages();
    EXPECT_EQ(GetForegroundWindow(), other);
}

TEST_F(ForegroundTest, AClickDoesNotActivateUntilFocusForTextInput) {
    OpenWindow();
    const RECT rect = WindowRect(Window());
    // Aims at a point inside the host window, since injected mouse clicks go to whatever lies
    // under the cursor.
    SetCursorPos(rect.left + 200, rect.top + 300);
    INPUT click[2]{};
    click[0].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].type = INPUT_MOUSE;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // Both events go in one call so that no other input can fall between press and release.
    SendInput(2, click, sizeof(INPUT));
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(GetForegroundWindow(), other);

    ASSERT_TRUE(Call("focusForTextInput").ok());
    EXPECT_TRUE(PumpUntil([this] { return GetForegroundWindow() == Window(); }));
    ASSERT_TRUE(Call("restoreNoActivate").ok());
}

TEST_F(SerialHostWindowTest, WindowFromPointHonoursTheRegion) {
    OpenWindow();
    ASSERT_TRUE(Call("moveNoActivate", Map({{"x", std::int32_t{1200}}, {"y", std::int32_t{200}},
                                            {"width", std::int32_t{420}}, {"height", std::int32_t{700}}}))
                    .ok());
    // Turns client coordinates into a screen point and asks the system which window is there. The
    // host window and its view both count as a hit.
    const auto ours = [this](int clientX, int clientY) {
        POINT point{clientX, clientY};
        ClientToScreen(Window(), &point);
        HWND hit = WindowFromPoint(point);
        return hit == Window() || hit == View();
    };
    EXPECT_TRUE(ours(350, 600)) << "no region yet";
    // The rectangle spans 100 to 156 both ways, so 128, 128 is its centre and must hit. 92, 92
    // lies 36 pixels off on both axes, about 51 in a straight line, while half the rectangle's
    // width is only 28.
    ASSERT_TRUE(Call("setClickableRegions", List({Map({{"x", std::int32_t{100}}, {"y", std::int32_t{100}},
                                                       {"w", std::int32_t{56}}, {"h", std::int32_t{56}}})}))
                    .ok());
    EXPECT_TRUE(ours(128, 128));
    EXPECT_FALSE(ours(350, 600));
    EXPECT_FALSE(ours(92, 92)) << "outside the ellipse";
    // An empty list removes the region instead of making nothing clickable, so 350, 600 hits
    // again.
    ASSERT_TRUE(Call("setClickableRegions", List({})).ok());
    EXPECT_TRUE(ours(350, 600));
}

TEST_F(SerialHostWindowTest, CursorPositionComesInScreenPixels) {
    OpenWindow();
    ASSERT_TRUE(SetCursorPos(333, 444));
    const MethodReply reply = Call("getCursorPosition");
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.value, Map({{"x", std::int32_t{333}}, {"y", std::int32_t{444}}}));
}

// Chooses from the open tray menu, or dismisses it, from a timer that runs inside the menu's
// modal loop.
struct MenuScript {
    // Static, because a timer callback gets no pointer to an object. The test sets chooseExit
    // before the menu opens and reads items after it closes.
    static inline std::vector<std::wstring> items;
    static inline bool chooseExit = false;

    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
        // Timers repeat, so this one is stopped first; otherwise it could send the keys a second
        // time.
        KillTimer(nullptr, id);
        // #32768 is the system's class name for menu windows, and MN_GETHMENU asks such a window
        // for its menu handle.
        HWND menuWindow = FindWindowW(L"#32768", nullptr);
        if (menuWindow != nullptr) {
            auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
            items.clear();
            // Goes by position, so separators are listed too. A separator has no text and gives
            // the empty fourth entry the test expects.
            for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
                wchar_t text[32] = {};
                GetMenuStringW(menu, static_cast<UINT>(i), text, 32, MF_BYPOSITION);
                items.emplace_back(text);
            }
        }
        if (chooseExit) {
            // Up from nothing selected lands on the last item.
            Key(VK_UP, false);
            Key(VK_UP, true);
            Key(VK_RETURN, false);
            Key(VK_RETURN, true);
        } else {
            EndMenu();
        }
    }
};

class TrayMenu : public SerialHostWindowTest, public ::testing::WithParamInterface<bool> {};

// The script and its timer are set before the right-click, because SendMessageW does not return
// while the menu is open and the callback has to close it from inside. Dismissing must send
// nothing; choosing the last item must send one "exit".
TEST_P(TrayMenu, RightClickOpensTheMenuAndOnlyAChoiceIsSent) {
    OpenWindow();
    MenuScript::items.clear();
    MenuScript::chooseExit = GetParam();
    TakeAppCalls();
    SetTimer(nullptr, 0, 50, &MenuScript::OnTimer);
    // Returns once the menu has closed.
    SendMessageW(Window(), kTrayCallbackMessage, 0, MAKELPARAM(WM_RBUTTONUP, kTrayIconId));
    EXPECT_EQ(MenuScript::items, (std::vector<std::wstring>{L"Show", L"Hide", L"Settings", L"", L"Exit"}));
    if (!GetParam()) {
        PumpUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_TRUE(TakeAppCalls().empty());
        return;
    }
    ASSERT_TRUE(PumpUntil([this] { return !appCalls.empty(); }));
    const auto calls = TakeAppCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "onTrayAction");
    EXPECT_EQ(calls[0].arguments, EncodableValue("exit"));
}

INSTANTIATE_TEST_SUITE_P(Choice, TrayMenu, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("exit") : std::string("dismissed"); });

// The user's theme lives in HKCU; each case puts back what it found.
class SystemTheme : public SerialHostWindowTest {
protected:
    static constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

    void SetUp() override {
        SerialHostWindowTest::SetUp();
        DWORD size = sizeof(_saved);
        // Remembers whether there was a value at all, not just what it was, since a setting that
        // was absent must be absent again afterwards.
        _hadValue = RegGetValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &_saved,
                                 &size) == ERROR_SUCCESS;
    }
    // GoogleTest runs this after a failed assertion in the test body too, so the user's setting is
    // put back then as well.
    void TearDown() override {
        if (_hadValue) {
            SetTheme(_saved);
        } else {
            ClearTheme();
        }
        SerialHostWindowTest::TearDown();
    }
    static void SetTheme(DWORD light) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme", REG_DWORD, &light, sizeof(light));
    }
    static void ClearTheme() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme"); }

    // Lists the values in the order they were recorded. An empty list means the attribute was not
    // set at all, which differs from setting it to FALSE.
    std::vector<BOOL> DarkModeValues() const {
        std::vector<BOOL> values;
        for (const auto& call : recording.attributeCallsFor(kDwmwaUseImmersiveDarkMode)) {
            values.push_back(call.value);
        }
        return values;
    }

private:
    DWORD _saved = 0;
    bool _hadValue = false;
};

// The registry value says light while the attribute says dark, so 0 gives TRUE and 1 gives FALSE.
// The colour-change message makes the window read the setting again, and the recorded list grows
// from {TRUE} to {TRUE, FALSE}.
TEST_F(SystemTheme, DarkSettingTurnsTheAttributeOnAndAColourChangeAppliesItAgain) {
    SetTheme(0);
    OpenWindow();
    EXPECT_EQ(DarkModeValues(), std::vector<BOOL>{TRUE});
    SetTheme(1);
    SendMessageW(Window(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    EXPECT_EQ(DarkModeValues(), (std::vector<BOOL>{TRUE, FALSE}));
}

TEST_F(SystemTheme, LightSettingTurnsItOff) {
    SetTheme(1);
    OpenWindow();
    EXPECT_EQ(DarkModeValues(), std::vector<BOOL>{FALSE});
}

TEST_F(SystemTheme, MissingSettingLeavesItUntouched) {
    // Must come before OpenWindow, because the setting is read while the window opens.
    ClearTheme();
    OpenWindow();
    EXPECT_TRUE(DarkModeValues().empty());
}

}  // namespace
}  // namespace quillon::host
