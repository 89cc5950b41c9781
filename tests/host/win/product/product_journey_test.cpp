// The Windows product as a user meets it, under Wine: QuillonAI.exe from its deployed folder,
// Wine's Notepad with a selection, the global shortcut pressed through SendInput, the tray.
// Screenshots of each stop go into the output folder.
//
// Run by tools/scripts/wine-product-journey.sh, which deploys the product built against the
// stand-in backend on loopback, starts that backend and sets
//   QUILLON_PRODUCT_DIR     the deployed folder (holding QuillonAI.exe)
//   QUILLON_JOURNEY_OUTPUT  where the screenshots go
#include "screen_capture.h"

#include "host/win/window/host_window_channel.h"
#include "host/win/window/win32_window.h"
#include "tests/host/win/selection/wine_desktop.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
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

std::wstring environmentPath(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    std::wstring path = value == nullptr ? std::wstring() : std::wstring(value);
    if (!path.empty() && path.front() == L'/') path = L"Z:" + path;
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

struct HostSearch {
    DWORD processId;
    HWND window;
};

HWND findHostWindow(DWORD processId) {
    HostSearch search{processId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<HostSearch*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (owner == s->processId && std::wstring(name) == kHostWindowClassName) {
                s->window = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.window;
}

// The part of the window its region lets through, in screen coordinates.
RECT visibleBox(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    RECT box = frame;
    if (GetWindowRgn(window, region) != ERROR) {
        RECT inner{};
        GetRgnBox(region, &inner);
        box = {frame.left + inner.left, frame.top + inner.top, frame.left + inner.right, frame.top + inner.bottom};
    }
    DeleteObject(region);
    return box;
}

long area(const RECT& r) { return static_cast<long>(r.right - r.left) * (r.bottom - r.top); }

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

class ProductJourney : public ::testing::Test {
protected:
    void SetUp() override {
        _product = environmentPath(L"QUILLON_PRODUCT_DIR");
        _output = environmentPath(L"QUILLON_JOURNEY_OUTPUT");
        ASSERT_FALSE(_product.empty()) << "QUILLON_PRODUCT_DIR names the deployed folder";
        ASSERT_FALSE(_output.empty()) << "QUILLON_JOURNEY_OUTPUT names the screenshot folder";
        CreateDirectoryW(_output.c_str(), nullptr);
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
        ASSERT_TRUE(waitFor(
            [this] {
                _host = findHostWindow(_process.dwProcessId);
                return (_host != nullptr && IsWindowVisible(_host)) ||
                       WaitForSingleObject(_process.hProcess, 0) != WAIT_TIMEOUT;
            },
            kStartLimit));
        ASSERT_EQ(WaitForSingleObject(_process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the product ended";
        GetWindowRect(_host, &_firstPlace);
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
    RECT settled{};
    GetWindowRect(_host, &settled);
    EXPECT_TRUE(EqualRect(&settled, &_firstPlace)) << "the window moved after it first showed";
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
