// Helpers for the Wine tests of the host window: pumping the platform thread's messages with a
// bound, recording the system calls whose arguments cannot be read back, and a fixture that opens
// the real EngineHostWindow on the stand-in engine and talks to it as the application would.
#pragma once

#include "engine/core/channels.h"
#include "host/win/engine/standin_engine.h"
#include "host/win/window/engine_host_window.h"
#include "host/win/window/host_window_channel.h"
#include "host/win/window/window_system_calls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillon::host::testing_support {

// Everything that is queued now, and what that posts, until the queue stays empty.
void PumpMessages();
// Pumps until `done` holds or `limit` has passed; true when it held. The limit only bounds a
// broken run: a passing test returns as soon as the condition holds.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

// Records what the host passes to the seamed system calls, and calls the system as well.
class RecordingSystemCalls {
public:
    struct RegionCall {
        HWND window;
        std::optional<RegionShape> shape;  // none: removed
    };
    struct AttributeCall {
        HWND window;
        DWORD attribute;
        BOOL value;
    };
    struct NotifyCall {
        DWORD operation;
        NOTIFYICONDATAW data;
    };

    RecordingSystemCalls();

    std::vector<RegionCall> regionCalls;
    std::vector<AttributeCall> attributeCalls;
    std::vector<MARGINS> frameExtensions;
    std::vector<NotifyCall> notifyCalls;
    // Makes SetWindowRgn fail for this window (after recording the call).
    HWND refuseRegionFor = nullptr;
    // Tray calls reach the shell only when asked: under Wine each NIM_DELETE blocks for about
    // two seconds, and most cases only need the record that was passed.
    bool passTrayToShell = false;

    std::vector<RegionCall> regionCallsFor(HWND window) const;
    std::vector<AttributeCall> attributeCallsFor(DWORD attribute) const;

private:
    std::unique_ptr<ScopedWindowSystemCalls> _scope;
};

// A call the application side received on "quillon/windows_host".
struct AppCall {
    std::string method;
    quillon::engine::EncodableValue arguments;
};

// Opens EngineHostWindow on the stand-in engine; `app` is the application's end of the channel.
class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window and lets the first frame come.
    void OpenWindow(StandInViewController::Options options = {});
    // Lets go of the application's end first: it lives in the view controller that goes with
    // the window.
    void DestroyHostWindow();
    HWND Window() const;
    HWND View() const;
    StandInViewController& Controller() const;

    // Calls the host like the application does and waits for its answer.
    quillon::engine::MethodReply Call(const std::string& method,
                                      const quillon::engine::EncodableValue& arguments = {});
    // Calls the host received since the last TakeAppCalls, after the pending ones arrived.
    std::vector<AppCall> TakeAppCalls();

    RecordingSystemCalls recording;
    StandInEngine engine;
    std::unique_ptr<EngineHostWindow> window;
    std::unique_ptr<quillon::engine::MethodChannel> app;
    std::vector<AppCall> appCalls;
};

quillon::engine::EncodableValue Map(
    std::initializer_list<std::pair<const char*, quillon::engine::EncodableValue>> entries);
quillon::engine::EncodableValue List(std::initializer_list<quillon::engine::EncodableValue> items);

RECT WindowRect(HWND window);
LONG_PTR ExStyle(HWND window);
LONG_PTR Style(HWND window);

}  // namespace quillon::host::testing_support
