// Helpers for the selection tests against real programs: start a program and find its windows,
// a hidden host window with a SelectionBridge on an in-process messenger, channel calls pumped
// together with this thread's Win32 message loop, and clipboard set-up and inspection.
#pragma once

#include "engine/core/channels.h"
#include "engine/core/messenger.h"
#include "host/win/selection/selection_bridge.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillon::host::testing {

// A program started for a test; closed (then killed if need be) when it goes.
class RunningProgram {
public:
    // `commandLine` as CreateProcess takes it; waits until it has a visible top-level window
    // (whose title ends with `readyTitleSuffix` when that is given).
    static std::unique_ptr<RunningProgram> start(const std::wstring& commandLine,
                                                 const std::wstring& readyTitleSuffix = {});
    ~RunningProgram();

    HWND window() const { return _window; }
    DWORD processId() const { return _process.dwProcessId; }
    // The first descendant window of that class.
    HWND child(const wchar_t* className) const;

private:
    PROCESS_INFORMATION _process{};
    HWND _window = nullptr;
};

// The folder of this test executable, with a trailing backslash.
std::wstring testFolder();

std::wstring windowText(HWND window);
void setWindowText(HWND window, const std::wstring& text);
void select(HWND edit, int start, int end);
bool bringToFront(HWND window);

// The clipboard as a list of (format, bytes), for comparing before and after.
using ClipboardImage = std::vector<std::pair<UINT, std::string>>;
void putOnClipboard(const std::wstring& text, UINT extraFormat, const std::string& extraBytes);
ClipboardImage clipboardImage();
std::optional<std::wstring> clipboardText();
UINT testFormat();

// A hidden host window with a SelectionBridge on an in-process messenger, and the program a case
// drives. Each case owns one; everything runs on the test thread, whose message loop `call` pumps.
class SelectionChannelFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void createBridge(SelectionBridge::Options options = {});

    // Sends a call from the application side and pumps the task runner and the message loop
    // until it is answered.
    engine::MethodReply call(const std::string& method, const engine::EncodableValue& arguments = {});
    // The capture context sent back as the application does: text with CR LF and CR turned into
    // LF and control characters removed.
    static engine::EncodableValue sentBack(const engine::EncodableValue& capture, const std::string& replacement,
                                           bool allowPaste);
    static std::string stringAt(const engine::EncodableValue& map, const char* key);
    static engine::EncodableValue valueAt(const engine::EncodableValue& map, const char* key);

    // The program a case started, if any; TearDown closes it before the bridge and the host
    // window go.
    std::unique_ptr<RunningProgram> _program;
    HWND _host = nullptr;
    engine::ManualTaskRunner _runner;
    std::unique_ptr<engine::InProcessMessengerPair> _pair;
    std::unique_ptr<SelectionBridge> _bridge;
    std::unique_ptr<engine::MethodChannel> _app;
};

}  // namespace quillon::host::testing
