#include "tests/host/win/window/window_test_support.h"

#include "host/win/engine/host_plugins.h"
#include "host/win/startup/host_process.h"

#include <dwmapi.h>

namespace quillon::host {
namespace {

using namespace testing_support;

class EngineHostWindowTest : public HostWindowTest {};

TEST_F(EngineHostWindowTest, OpensAsANonActivatingTopmostToolWindowAt96Dpi) {
    // The place and size below are the unscaled values, so another DPI would make them fail for
    // the wrong reason.
    ASSERT_EQ(GetDpiForWindow(GetDesktopWindow()), 96u) << "this suite expects a 96 DPI prefix";
    OpenWindow();
    HWND host = Window();
    ASSERT_NE(host, nullptr);

    wchar_t className[64] = {};
    GetClassNameW(host, className, 64);
    EXPECT_STREQ(className, L"QUILLON_HOST_WINDOW");
    wchar_t title[64] = {};
    GetWindowTextW(host, title, 64);
    EXPECT_STREQ(title, L"Quillon AI");

    const RECT rect = WindowRect(host);
    EXPECT_EQ(rect.left, 80);
    EXPECT_EQ(rect.top, 80);
    EXPECT_EQ(rect.right - rect.left, 420);
    EXPECT_EQ(rect.bottom - rect.top, 700);

    EXPECT_TRUE(IsWindowVisible(host));
    // The mask takes in the caption, the sizing frame and the system menu, and the result must be
    // WS_POPUP alone, so none of the other bits may be set.
    EXPECT_EQ(Style(host) & (WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), WS_POPUP);
    const LONG_PTR exStyle = ExStyle(host);
    // The first style keeps a click from activating the window, the second keeps it off the
    // taskbar and the third above ordinary windows. WS_EX_APPWINDOW would force a taskbar button
    // and undo the second.
    EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
    EXPECT_FALSE(exStyle & WS_EX_LAYERED);
}

TEST_F(EngineHostWindowTest, HiddenOwnerKeepsItOffTheTaskbar) {
    OpenWindow();
    HWND owner = GetWindow(Window(), GW_OWNER);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner, HostWindowChannel::HiddenOwnerWindow());
    EXPECT_FALSE(IsWindowVisible(owner));
    wchar_t className[32] = {};
    GetClassNameW(owner, className, 32);
    // Window class names do not depend on case, and the system may report its own class in another
    // spelling than the one used to create the window.
    EXPECT_EQ(_wcsicmp(className, L"Static"), 0);
}

TEST_F(EngineHostWindowTest, SetsTheDesktopWindowManagerAttributes) {
    OpenWindow();
    ASSERT_EQ(recording.frameExtensions.size(), 1u);
    const MARGINS& margins = recording.frameExtensions[0];
    // A margin of -1 extends the frame over the whole client area instead of by a number of
    // pixels.
    EXPECT_EQ(margins.cxLeftWidth, -1);
    EXPECT_EQ(margins.cxRightWidth, -1);
    EXPECT_EQ(margins.cyTopHeight, -1);
    EXPECT_EQ(margins.cyBottomHeight, -1);
    // Each attribute must be set exactly once, on the host window and not on the view.
    for (DWORD attribute : {static_cast<DWORD>(DWMWA_DISALLOW_PEEK), static_cast<DWORD>(DWMWA_EXCLUDED_FROM_PEEK)}) {
        const auto calls = recording.attributeCallsFor(attribute);
        ASSERT_EQ(calls.size(), 1u) << attribute;
        EXPECT_EQ(calls[0].window, Window());
        EXPECT_EQ(calls[0].value, TRUE);
    }
}

TEST_F(EngineHostWindowTest, EmbedsTheViewOverTheClientAreaWithoutFocus) {
    OpenWindow();
    HWND view = View();
    EXPECT_EQ(GetParent(view), Window());
    EXPECT_EQ(GetWindow(Window(), GW_CHILD), view);
    RECT client{};
    GetClientRect(Window(), &client);
    RECT viewRect{};
    // A client rectangle starts at 0, 0, so comparing right and bottom compares the sizes.
    GetClientRect(view, &viewRect);
    EXPECT_EQ(viewRect.right, client.right);
    EXPECT_EQ(viewRect.bottom, client.bottom);
    EXPECT_NE(GetFocus(), view);

    // Activation must never hand the keyboard to the view.
    SendMessageW(Window(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_NE(GetFocus(), view);
}

// Once the window does take the focus (a panel the user types into), the keys must reach the
// view: it is the view's native window that receives them, not the host's.
TEST_F(EngineHostWindowTest, PassesTheFocusOnToTheViewWhenTheWindowTakesIt) {
    OpenWindow();
    // SetFocus delivers WM_SETFOCUS before it returns, so the focus has already gone on to the
    // view when it is read. Activation alone, as tested above, must not move it there.
    SetFocus(Window());
    EXPECT_EQ(GetFocus(), View());
}

TEST_F(EngineHostWindowTest, RegistersThePluginsInOrderAndHandsTheProjectOn) {
    OpenWindow();
    // The comparison covers the order as well as the names, so registering the same plugins in
    // another order fails.
    EXPECT_EQ(Controller().registeredPlugins(),
              (std::vector<std::string>{kFileDialogPluginName, kDisplayInfoPluginName, kWindowManagerPluginName}));
    EXPECT_EQ(Controller().project().aotLibraryPath, L"data\\app.so");
    EXPECT_EQ(Controller().project().icuDataPath, L"data\\icudtl.dat");
    EXPECT_EQ(Controller().project().assetsPath, L"data\\engine_assets");
    EXPECT_EQ(Controller().project().entryArguments, (std::vector<std::string>{"--from-test"}));
}

TEST_F(EngineHostWindowTest, FirstFrameShowsTheWindowAgainWithoutActivation) {
    engine = StandInEngine();
    window = std::make_unique<EngineHostWindow>(engine, BuildEngineProject(kDataFolder, {}));
    ASSERT_TRUE(window->Open(kMainWindowTitle, {kMainWindowOriginX, kMainWindowOriginY},
                             {kMainWindowWidth, kMainWindowHeight}));
    // Visible already: the window-host component showed it.
    EXPECT_TRUE(IsWindowVisible(Window()));
    // Hiding the window again tells the two ways of showing it apart: from here on only the
    // engine's first frame, which arrives while messages are pumped, can make it visible.
    ShowWindow(Window(), SW_HIDE);
    ASSERT_TRUE(PumpUntil([this] { return IsWindowVisible(Window()) != FALSE; }));
    EXPECT_NE(GetActiveWindow(), Window());
}

struct FailureCase {
    const char* name;
    StandInViewController::Options options;
};

class EngineHostWindowFailure : public HostWindowTest, public ::testing::WithParamInterface<FailureCase> {};

// Both failures must leave the same state: Open returns false, the view controller and the native
// window exist, but no plugin, channel or tray icon has been set up. The hidden window lives on
// until its owner is destroyed.
TEST_P(EngineHostWindowFailure, OpenFailsBeforeAnyPluginOrComponentAndShowsNothing) {
    engine = StandInEngine(GetParam().options);
    window = std::make_unique<EngineHostWindow>(engine, BuildEngineProject(kDataFolder, {}));
    EXPECT_FALSE(window->Open(kMainWindowTitle, {kMainWindowOriginX, kMainWindowOriginY},
                              {kMainWindowWidth, kMainWindowHeight}));
    EXPECT_EQ(window->hostWindowChannel(), nullptr);
    ASSERT_NE(window->viewController(), nullptr);
    EXPECT_TRUE(static_cast<StandInViewController*>(window->viewController())->registeredPlugins().empty());
    ASSERT_NE(window->NativeHandle(), nullptr);
    EXPECT_FALSE(IsWindowVisible(window->NativeHandle()));
    EXPECT_TRUE(recording.notifyCalls.empty());
    // A first frame callback already under way would run now, and it must not show a window whose
    // Open has failed.
    PumpMessages();
    EXPECT_FALSE(IsWindowVisible(window->NativeHandle()));
    // The handle is copied first, since the object that holds it is gone after the reset and the
    // check needs it.
    HWND native = window->NativeHandle();
    window.reset();
    EXPECT_FALSE(IsWindow(native));
}

INSTANTIATE_TEST_SUITE_P(Engine, EngineHostWindowFailure,
                         ::testing::Values(FailureCase{"noView", {.failView = true}},
                                           FailureCase{"noEngine", {.failEngine = true}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineHostWindowTest, TheEngineAnswersMessagesBeforeTheBaseWindow) {
    OpenWindow();
    Controller().setTopLevelHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Default handling would answer a private message like this with 0, so 1234 can only have
        // come from the engine's handler.
        if (message == WM_APP + 7) {
            return 1234;
        }
        return std::nullopt;
    });
    EXPECT_EQ(SendMessageW(Window(), WM_APP + 7, 0, 0), 1234);
}

TEST_F(EngineHostWindowTest, DisplayChangesReachTheApplicationAndThenTheEngineAndTheBase) {
    OpenWindow();
    std::vector<UINT> offered;
    // The handler notes the messages and answers neither. An empty result lets them go on to the
    // base window, which the move to the suggested rectangle below depends on.
    Controller().setTopLevelHandler([&offered](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DISPLAYCHANGE || message == WM_DPICHANGED) {
            offered.push_back(message);
        }
        return std::nullopt;
    });
    // Throws away what opening the window sent, so the two calls counted later belong to the two
    // messages below.
    TakeAppCalls();

    SendMessageW(Window(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
    RECT suggested{200, 150, 200 + 630, 150 + 1050};
    // wparam holds the new DPI for both axes and lparam points to the suggested rectangle. That is
    // a local variable, so the message has to be sent; posted, it might be handled after the
    // variable is gone.
    SendMessageW(Window(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));

    const auto calls = TakeAppCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "onDisplaysChanged");
    EXPECT_TRUE(calls[0].arguments.isNull());
    EXPECT_EQ(calls[1].method, "onDisplaysChanged");
    EXPECT_EQ(offered, (std::vector<UINT>{WM_DISPLAYCHANGE, WM_DPICHANGED}));
    // The base handler moved the window to the suggested rectangle.
    const RECT rect = WindowRect(Window());
    EXPECT_EQ(rect.left, 200);
    EXPECT_EQ(rect.top, 150);
    EXPECT_EQ(rect.right - rect.left, 630);
    EXPECT_EQ(rect.bottom - rect.top, 1050);
}

TEST_F(EngineHostWindowTest, ResizeRedrawsTheViewAndFontChangeReloadsFonts) {
    OpenWindow();
    const int redraws = Controller().redrawCount();
    SetWindowPos(Window(), nullptr, 0, 0, 500, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The count need only grow, because one resize may cause more than one redraw.
    EXPECT_GT(Controller().redrawCount(), redraws);
    RECT viewRect{};
    GetClientRect(View(), &viewRect);
    EXPECT_EQ(viewRect.right, 500);
    EXPECT_EQ(viewRect.bottom, 600);

    EXPECT_EQ(Controller().fontReloadCount(), 0);
    SendMessageW(Window(), WM_FONTCHANGE, 0, 0);
    EXPECT_EQ(Controller().fontReloadCount(), 1);
}

TEST_F(EngineHostWindowTest, ClosingReleasesTheComponentsAndTheViewAndEndsTheLoop) {
    OpenWindow();
    // Windows gives a shortcut to one holder at a time. Taking one here lets the end of the test
    // show that closing has given it back.
    ASSERT_TRUE(Call("registerHotkey", Map({{"vk", std::int32_t{0x7B}}, {"control", true}, {"shift", true}, {"alt", true}})).value ==
                quillon::engine::EncodableValue(true));
    // Both handles are copied because the window object drops its own when the window is
    // destroyed.
    HWND host = Window();
    HWND view = View();
    app.reset();
    window->SetEndLoopOnClose(true);
    PostMessageW(host, WM_CLOSE, 0, 0);
    // The entry's loop: it must end on the WM_QUIT that destroying the window posts.
    MSG message{};
    bool quit = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Peeking instead of waiting in GetMessageW lets the test fail after three seconds if WM_QUIT
    // does not come, where a blocking loop would hang.
    while (!quit && std::chrono::steady_clock::now() < deadline) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                // Leaves the inner loop before another message overwrites this one; its wParam is
                // the exit code that is checked below.
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    ASSERT_TRUE(quit);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_FALSE(IsWindow(host));
    EXPECT_FALSE(IsWindow(view));
    EXPECT_EQ(window->NativeHandle(), nullptr);
    EXPECT_EQ(window->hostWindowChannel(), nullptr);
    EXPECT_EQ(window->viewController(), nullptr);
    EXPECT_EQ(engine.lastViewController(), nullptr);
    // The shortcut was given back with the window-host component.
    HWND probe = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // Registering fails while another window holds the same combination, so success proves that
    // the host has released it. The test then gives it up itself.
    EXPECT_TRUE(RegisterHotKey(probe, 7, MOD_CONTROL | MOD_SHIFT | MOD_ALT | MOD_NOREPEAT, 0x7B));
    UnregisterHotKey(probe, 7);
    DestroyWindow(probe);
}

TEST_F(EngineHostWindowTest, TheLastWindowObjectUnregistersTheClass) {
    OpenWindow();
    WNDCLASSEXW info{};
    // GetClassInfoExW needs the size of the structure filled in before the call.
    info.cbSize = sizeof(info);
    EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), kHostWindowClassName, &info));
    EXPECT_NE(info.hIcon, nullptr) << "icon 101 of the executable";
    app.reset();
    // Windows does not unregister a class while a window of it exists, so the window must be
    // destroyed before the class goes. The lookup below then finds nothing.
    window.reset();
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), kHostWindowClassName, &info));
}

}  // namespace
}  // namespace quillon::host
