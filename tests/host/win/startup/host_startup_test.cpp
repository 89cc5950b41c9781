#include "host/win/engine/standin_engine.h"
#include "host/win/platform/text_conversion.h"
#include "host/win/startup/application_arguments.h"
#include "host/win/startup/console_setup.h"
#include "host/win/startup/host_process.h"
#include "host/win/window/win32_window.h"
#include "host/win/window/window_system_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon::host {
namespace {

// The command line includes the program; expected holds the arguments after it, in UTF-8.
struct ArgumentsCase {
    const char* name;
    std::wstring commandLine;
    std::vector<std::string> expected;
};

class ArgumentsFromCommandLineTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ArgumentsFromCommandLineTest, DropsTheProgramAndConvertsStrictly) {
    EXPECT_EQ(ArgumentsFromCommandLine(GetParam().commandLine.c_str()), GetParam().expected);
}

// The non-ASCII case shows the conversion: U+00E9 becomes C3 A9 and U+6F22 becomes E6 BC A2. A
// surrogate without its partner has no UTF-8 form, so that whole argument becomes empty, its
// trailing x included. It still keeps its place, and "last" stays the third argument.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ArgumentsFromCommandLineTest,
    ::testing::Values(
        ArgumentsCase{"programOnly", L"QuillonAI.exe", {}},
        ArgumentsCase{"quotedProgramOnly", L"\"C:\\Program Files\\Quillon AI\\QuillonAI.exe\"", {}},
        ArgumentsCase{"keepsOrderAndQuotes", L"QuillonAI.exe --alpha \"two words\" 3", {"--alpha", "two words", "3"}},
        ArgumentsCase{"nonAscii", L"QuillonAI.exe \u00e9t\u00e9 \u6f22", {"\xc3\xa9t\xc3\xa9", "\xe6\xbc\xa2"}},
        ArgumentsCase{"unpairedSurrogateBecomesEmptyInPlace",
                      std::wstring(L"QuillonAI.exe first ") + wchar_t(0xD800) + L"x last",
                      {"first", "", "last"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArgumentsFromCommandLineTest, AbsentCommandLineGivesNoArguments) {
    EXPECT_TRUE(ArgumentsFromCommandLine(nullptr).empty());
}

TEST(ToUtf8, AbsentEmptyAndInvalidGiveEmpty) {
    EXPECT_EQ(ToUtf8(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(ToUtf8(L""), "");
    // Both halves are surrogates but in the wrong order, so neither has a partner and the strict
    // conversion gives nothing at all.
    const wchar_t lowSurrogateFirst[] = {0xDC00, 0xD800, 0};
    EXPECT_EQ(ToUtf8(lowSurrogateFirst), "");
    // The pair decodes as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes four bytes in
    // UTF-8. It is converted both ways.
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};  // U+1F600
    EXPECT_EQ(ToUtf8(pair), "\xf0\x9f\x98\x80");
    EXPECT_EQ(ToUtf16("\xf0\x9f\x98\x80"), std::wstring(pair));
    // C3 opens a sequence of two bytes and the second is missing, so this direction also gives an
    // empty string rather than a replacement character.
    EXPECT_EQ(ToUtf16("\xc3"), L"");
}

// TRUE tells Windows that the event is dealt with, so the default handler, which ends the process,
// is not reached. FALSE passes closing, logging off and shutting down on to the next handler.
TEST(ConsoleControlFilterTest, HandlesOnlyCtrlCAndCtrlBreak) {
    EXPECT_EQ(ConsoleControlFilter(CTRL_C_EVENT), TRUE);
    EXPECT_EQ(ConsoleControlFilter(CTRL_BREAK_EVENT), TRUE);
    EXPECT_EQ(ConsoleControlFilter(CTRL_CLOSE_EVENT), FALSE);
    EXPECT_EQ(ConsoleControlFilter(CTRL_LOGOFF_EVENT), FALSE);
    EXPECT_EQ(ConsoleControlFilter(CTRL_SHUTDOWN_EVENT), FALSE);
}

TEST(BuildEngineProjectTest, PathsAreRelativeToTheDataFolder) {
    // The empty second argument must survive, since an argument that cannot be converted is passed
    // on as an empty one to keep the others in place.
    const EngineProject project = BuildEngineProject(kDataFolder, {"a", ""});
    EXPECT_EQ(project.assetsPath, L"data\\engine_assets");
    EXPECT_EQ(project.icuDataPath, L"data\\icudtl.dat");
    EXPECT_EQ(project.aotLibraryPath, L"data\\app.so");
    EXPECT_EQ(project.entryArguments, (std::vector<std::string>{"a", ""}));
}

// Keeps the tray out of the shell: under Wine each removal blocks for about two seconds.
WindowSystemCalls WithoutShellTray() {
    WindowSystemCalls calls = WindowSystemCalls::system();
    calls.notifyIcon = [](DWORD, NOTIFYICONDATAW*) { return TRUE; };
    return calls;
}

// What the timer saw of the main window before it closed it.
struct SeenWindow {
    // A timer callback gets no pointer of the caller's, so the results are static. They are not
    // reset between runs: a second test that used them would start with found already true.
    static inline bool found = false;
    static inline bool visible = false;
    static inline LONG_PTR exStyle = 0;
    static inline std::wstring title;

    static BOOL CALLBACK Find(HWND window, LPARAM) {
        wchar_t className[64] = {};
        GetClassNameW(window, className, 64);
        if (std::wstring(className) != kHostWindowClassName) {
            return TRUE;
        }
        found = true;
        visible = IsWindowVisible(window) != FALSE;
        exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
        wchar_t text[64] = {};
        GetWindowTextW(window, text, 64);
        title = text;
        // Posted after everything has been read, because closing destroys the window. Sending it
        // instead would destroy the window in the middle of the enumeration.
        PostMessageW(window, WM_CLOSE, 0, 0);
        return FALSE;
    }

    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
        // Only windows of this thread are searched, so a host window of another process running at
        // the same time is not closed by mistake.
        EnumThreadWindows(GetCurrentThreadId(), &Find, 0);
        if (found) {
            // Once the window has been seen the timer has to stop, or later ticks would go on
            // searching while the host shuts down.
            KillTimer(nullptr, id);
        }
    }
};

TEST(RunHostProcessTest, RunsTheLoopUntilTheWindowIsClosedAndExitsWithZero) {
    ScopedWindowSystemCalls calls(WithoutShellTray());
    StandInEngine engine;
    // With no window given, Windows picks the timer's id and the callback runs when a loop on this
    // thread dispatches WM_TIMER. That loop is the one inside RunHostProcess, so the timer must
    // exist before the call.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &SeenWindow::OnTimer);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(RunHostProcess(engine), kExitOk);
    // Needed only when the run ended before the window was seen; otherwise the callback has
    // already stopped the timer and this call has no effect.
    KillTimer(nullptr, timer);
    EXPECT_TRUE(SeenWindow::found);
    EXPECT_TRUE(SeenWindow::visible);
    EXPECT_EQ(SeenWindow::title, L"Quillon AI");
    EXPECT_TRUE(SeenWindow::exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(SeenWindow::exStyle & WS_EX_NOACTIVATE);
    EXPECT_EQ(engine.createdViewControllers(), 1);
    EXPECT_EQ(engine.lastViewController(), nullptr) << "released with the window";
}

TEST(RunHostProcessTest, EngineWithoutViewExitsWithOneAndShowsNoWindow) {
    ScopedWindowSystemCalls calls(WithoutShellTray());
    StandInEngine engine({.failView = true});
    // No timer is set here to close anything, so the run must return by itself instead of waiting
    // in the loop. The view controller is still created once, only without a view.
    EXPECT_EQ(RunHostProcess(engine), kExitWindowFailed);
    EXPECT_EQ(engine.createdViewControllers(), 1);
    int hostWindows = 0;
    // The callback captures nothing, as a Windows callback must, so the counter reaches it through
    // the LPARAM. It returns TRUE throughout in order to count every window of the thread.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM count) {
            wchar_t className[64] = {};
            GetClassNameW(window, className, 64);
            if (std::wstring(className) == kHostWindowClassName) {
                ++*reinterpret_cast<int*>(count);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&hostWindows));
    EXPECT_EQ(hostWindows, 0) << "the failed window was destroyed again";
}

}  // namespace
}  // namespace quillon::host
