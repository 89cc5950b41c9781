// The Windows product as a user meets it, under Wine: QuillonAI.exe from its deployed folder,
// Wine's Notepad with a selection, the global shortcut pressed and the panel clicked through
// SendInput, a writing tool run against the stand-in backend and its result written into
// Notepad, the tray. Screenshots of each stop go into the output folder.
//
// Run by tools/scripts/wine-product-journey.sh, which deploys the product built against the
// stand-in backend on loopback, starts that backend and sets
//   QUILLON_PRODUCT_DIR     the deployed folder (holding QuillonAI.exe)
//   QUILLON_JOURNEY_OUTPUT  where the screenshots go
#include "product_window.h"
#include "screen_capture.h"

#include "host/win/window/host_window_channel.h"
#include "tests/host/win/selection/wine_desktop.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace quillon::host::testing {
namespace {

using namespace std::chrono_literals;

// Wine starts a process with Qt and the application in a few seconds; the bounds only stop a
// broken run.
constexpr auto kStartLimit = 120s;
constexpr auto kStepLimit = 30s;
// A drawn orb has a gradient, a glyph and a soft edge: many colours; a flat disc has one.
constexpr std::size_t kDrawnOrbColours = 24;

void pressShortcut(WORD key, std::initializer_list<WORD> modifiers) {
    std::vector<INPUT> inputs;
    auto add = [&inputs](WORD vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (WORD modifier : modifiers) add(modifier, false);
    add(key, false);
    add(key, true);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) add(*it, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void moveMouse(POINT to, DWORD buttons = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(to.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(to.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    SendInput(1, &input, sizeof(INPUT));
}

void clickAt(POINT at) {
    moveMouse(at);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    moveMouse(at, MOUSEEVENTF_LEFTDOWN);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    moveMouse(at, MOUSEEVENTF_LEFTUP);
}

// Where the views sit in the open panel, from its top-left corner, as the product draws them at
// 96 DPI with its default preferences.
constexpr POINT kAcademicPolishChip{290, 167};
constexpr POINT kPolishButton{472, 647};
constexpr POINT kReplaceButton{100, 692};

POINT centreOf(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

bool sameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

class ProductJourney : public ::testing::Test {
protected:
    void SetUp() override {
        _product = environmentPath(L"QUILLON_PRODUCT_DIR");
        _output = environmentPath(L"QUILLON_JOURNEY_OUTPUT");
        ASSERT_FALSE(_product.empty()) << "QUILLON_PRODUCT_DIR names the deployed folder";
        ASSERT_FALSE(_output.empty()) << "QUILLON_JOURNEY_OUTPUT names the screenshot folder";
        CreateDirectoryW(_output.c_str(), nullptr);
        // A first start: no orb place or panel size kept from an earlier run.
        const std::wstring appData = environmentPath(L"APPDATA");
        if (!appData.empty()) DeleteFileW((appData + L"\\QuillonAI\\preferences.json").c_str());
    }

    void TearDown() override {
        if (_process.hProcess != nullptr) {
            if (WaitForSingleObject(_process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(_process.hProcess, 9);
            CloseHandle(_process.hProcess);
            CloseHandle(_process.hThread);
        }
    }

    // Started from another working folder than its own: the product must find data\app.so
    // beside the executable.
    void startProduct() {
        const std::wstring exe = _product + L"\\QuillonAI.exe";
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        ASSERT_TRUE(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   _output.c_str(), &startup, &_process))
            << "cannot start " << std::string(exe.begin(), exe.end());
        // First seen: the window is visible and its region lets something through.
        ASSERT_TRUE(waitFor(
            [this] {
                _host = findHostWindow(_process.dwProcessId);
                return (_host != nullptr && IsWindowVisible(_host) && area(visibleBox(_host)) > 0) ||
                       WaitForSingleObject(_process.hProcess, 0) != WAIT_TIMEOUT;
            },
            kStartLimit));
        ASSERT_EQ(WaitForSingleObject(_process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the product ended";
        GetWindowRect(_host, &_firstPlace);
        _firstSeen = visibleBox(_host);
    }

    void snapshot(const wchar_t* name, const RECT& area) {
        const ScreenImage image = captureScreen(area);
        EXPECT_TRUE(writePng(image, _output + L"\\" + name)) << "screenshot not written";
    }

    std::wstring _product;
    std::wstring _output;
    PROCESS_INFORMATION _process{};
    HWND _host = nullptr;
    RECT _firstPlace{};
    RECT _firstSeen{};
};

TEST_F(ProductJourney, CapturesFromNotepadAndEndsFromTheTray) {
    putOnClipboard(L"what the user had copied", testFormat(), "kept bytes");
    const ClipboardImage clipboardBefore = clipboardImage();

    auto notepad = RunningProgram::start(L"notepad.exe");
    ASSERT_TRUE(notepad);
    HWND edit = notepad->child(L"Edit");
    ASSERT_NE(edit, nullptr);
    setWindowText(edit, L"Hello brave new world");
    select(edit, 6, 11);
    ASSERT_TRUE(bringToFront(notepad->window()));

    ASSERT_NO_FATAL_FAILURE(startProduct());

    // Topmost, never activated: Notepad keeps the keyboard.
    const LONG_PTR exStyle = GetWindowLongPtrW(_host, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
    EXPECT_EQ(GetForegroundWindow(), notepad->window());

    // The orb is drawn: the disc the region lets through holds the orb's colours, not a fill.
    std::size_t colours = 0;
    const bool drawn = waitFor(
        [&] {
            colours = captureScreen(visibleBox(_host)).distinctColours();
            return colours >= kDrawnOrbColours;
        },
        kStepLimit);
    snapshot(L"orb.png", visibleBox(_host));
    EXPECT_TRUE(drawn) << "the orb shows " << colours << " colours";
    // What the user first sees is where the layout put the window, not where it was created.
    RECT settled{};
    GetWindowRect(_host, &settled);
    EXPECT_TRUE(EqualRect(&settled, &_firstPlace)) << "the window moved after it first showed";
    const RECT orbBox = visibleBox(_host);
    EXPECT_TRUE(EqualRect(&orbBox, &_firstSeen)) << "the orb moved after it first showed";
    EXPECT_EQ(GetForegroundWindow(), notepad->window());

    // A drag the tray's Hide interrupts ends there: the button's release goes elsewhere while the
    // window is hidden, and once shown again the orb no longer follows the pointer.
    const POINT grip = centreOf(visibleBox(_host));
    moveMouse(grip);
    std::this_thread::sleep_for(200ms);
    moveMouse(grip, MOUSEEVENTF_LEFTDOWN);
    for (int step = 1; step <= 6; ++step) {
        moveMouse({grip.x - 10 * step, grip.y});
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(waitFor([&] { return !sameRect(visibleBox(_host), orbBox); }, kStepLimit)) << "the orb did not follow the drag";
    PostMessageW(_host, WM_COMMAND, MAKEWPARAM(kTrayCommandHide, 0), 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(_host); }, kStepLimit)) << "the tray's Hide left the window shown";
    moveMouse({grip.x - 200, grip.y + 200}, MOUSEEVENTF_LEFTUP);
    PostMessageW(_host, WM_COMMAND, MAKEWPARAM(kTrayCommandShow, 0), 0);
    EXPECT_TRUE(waitFor([&] { return IsWindowVisible(_host) != FALSE; }, kStepLimit)) << "the tray's Show left the window hidden";
    std::this_thread::sleep_for(500ms);
    const RECT afterShow = visibleBox(_host);
    for (int step = 1; step <= 6; ++step) {
        moveMouse({grip.x - 200 + 20 * step, grip.y + 200 - 20 * step});
        std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(sameRect(visibleBox(_host), afterShow)) << "the orb still follows the pointer after the tray's Hide";
    EXPECT_EQ(GetForegroundWindow(), notepad->window());

    // The shortcut captures Notepad's selection and opens the panel.
    const long orbArea = area(visibleBox(_host));
    pressShortcut('R', {VK_CONTROL, VK_MENU});
    const bool opened = waitFor([&] { return area(visibleBox(_host)) > 4 * orbArea; }, kStepLimit);
    std::this_thread::sleep_for(1s);
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    snapshot(L"panel.png", screen);
    ASSERT_TRUE(opened) << "the panel did not open";
    EXPECT_EQ(windowText(edit), L"Hello brave new world");
    EXPECT_EQ(clipboardImage(), clipboardBefore);

    // A writing tool runs over the stream on the captured text.
    const RECT panelBox = visibleBox(_host);
    const auto inPanel = [&panelBox](POINT offset) { return POINT{panelBox.left + offset.x, panelBox.top + offset.y}; };
    clickAt(inPanel(kAcademicPolishChip));
    std::this_thread::sleep_for(2s);
    snapshot(L"workbench.png", screen);
    clickAt(inPanel(kPolishButton));

    // Replace writes the result over the selection in Notepad; it is offered once the result is
    // in, so the press is repeated until Notepad's text changes.
    const std::wstring original = windowText(edit);
    bool replaced = false;
    for (int attempt = 0; attempt < 30 && !replaced; ++attempt) {
        std::this_thread::sleep_for(2s);
        if (attempt == 0) snapshot(L"result.png", screen);
        clickAt(inPanel(kReplaceButton));
        replaced = waitFor([&] { return windowText(edit) != original; }, 1s);
    }
    snapshot(L"replaced.png", screen);
    ASSERT_TRUE(replaced) << "Notepad still holds \"" << std::string(original.begin(), original.end()) << "\"";
    // The stand-in answers a writing tool with the tool's id before the text.
    EXPECT_EQ(windowText(edit), L"Hello [qx_academic_polish] brave new world");
    EXPECT_EQ(clipboardImage(), clipboardBefore);

    // Tray Hide hides the window; Exit ends the process with code 0.
    PostMessageW(_host, WM_COMMAND, MAKEWPARAM(kTrayCommandHide, 0), 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(_host); }, kStepLimit));
    PostMessageW(_host, WM_COMMAND, MAKEWPARAM(kTrayCommandExit, 0), 0);
    ASSERT_EQ(WaitForSingleObject(_process.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD exitCode = 99;
    GetExitCodeProcess(_process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
}  // namespace quillon::host::testing
