#include "tests/host/win/window/window_test_support.h"

#include "host/win/startup/host_process.h"

#include <utility>

namespace quillon::host::testing_support {

using quillon::engine::EncodableList;
using quillon::engine::EncodableMap;
using quillon::engine::EncodableValue;
using quillon::engine::MethodReply;

// The null window filter takes messages for every window of the calling thread, and those posted
// to the thread itself.
void PumpMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Pumps and tests `done` before looking at the clock, so even a limit of 0 gives the condition one
// chance.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        PumpMessages();
        if (done()) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        // Wakes as soon as a message arrives; the slice only caps the wait for other processes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

RecordingSystemCalls::RecordingSystemCalls() {
    // The wrappers forward through their own copy of the unwrapped table, so a forwarded call
    // cannot come back into the recorder.
    WindowSystemCalls real = WindowSystemCalls::system();
    WindowSystemCalls calls = real;
    calls.setWindowRegion = [this, real](HWND target, const RegionShape* shape) {
        regionCalls.push_back({target, shape ? std::optional<RegionShape>(*shape) : std::nullopt});
        // Only setting a shape is refused; a null shape, which removes the region, still goes
        // through for the same window.
        if (target == refuseRegionFor && shape != nullptr) {
            return false;
        }
        return real.setWindowRegion(target, shape);
    };
    calls.setWindowAttribute = [this, real](HWND target, DWORD attribute, const void* value, DWORD size) {
        // Only values the size of a BOOL are read. With a 4-byte BOOL, a 4-byte value of 2 is
        // recorded as 2, and a 16-byte one as -1.
        const BOOL flag = size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1;
        attributeCalls.push_back({target, attribute, flag});
        return real.setWindowAttribute(target, attribute, value, size);
    };
    calls.extendFrameIntoClientArea = [this, real](HWND target, const MARGINS& margins) {
        frameExtensions.push_back(margins);
        return real.extendFrameIntoClientArea(target, margins);
    };
    calls.notifyIcon = [this, real](DWORD operation, NOTIFYICONDATAW* data) {
        // Copies the structure, since the caller's may be gone when a test looks at the record.
        notifyCalls.push_back({operation, *data});
        return passTrayToShell ? real.notifyIcon(operation, data) : TRUE;
    };
    _scope = std::make_unique<ScopedWindowSystemCalls>(std::move(calls));
}

std::vector<RecordingSystemCalls::RegionCall> RecordingSystemCalls::regionCallsFor(HWND window) const {
    std::vector<RegionCall> result;
    for (const auto& call : regionCalls) {
        if (call.window == window) {
            result.push_back(call);
        }
    }
    return result;
}

std::vector<RecordingSystemCalls::AttributeCall> RecordingSystemCalls::attributeCallsFor(DWORD attribute) const {
    std::vector<AttributeCall> result;
    for (const auto& call : attributeCalls) {
        if (call.attribute == attribute) {
            result.push_back(call);
        }
    }
    return result;
}

void HostWindowTest::SetUp() {}

// The final pump handles what the teardown left queued; otherwise the next test on this thread
// would receive it.
void HostWindowTest::TearDown() {
    app.reset();
    window.reset();
    PumpMessages();
}

void HostWindowTest::OpenWindow(StandInViewController::Options options) {
    // Set before the window, which is constructed with it; Controller() later asks this engine for
    // the view controller.
    engine = StandInEngine(options);
    window = std::make_unique<EngineHostWindow>(engine, BuildEngineProject(kDataFolder, {"--from-test"}));
    ASSERT_TRUE(window->Open(kMainWindowTitle, {kMainWindowOriginX, kMainWindowOriginY},
                             {kMainWindowWidth, kMainWindowHeight}));
    // Has to follow Open: Controller() aborts while there is no view controller.
    app = std::make_unique<quillon::engine::MethodChannel>(Controller().appMessenger(), kWindowsHostChannelName);
    app->setMethodCallHandler(
        [this](const quillon::engine::MethodCall& call, std::unique_ptr<quillon::engine::MethodResult> result) {
            appCalls.push_back({call.method, call.arguments});
            result->success();
        });
    PumpMessages();
}

// Destroys only the native window; the EngineHostWindow object stays in `window` until TearDown or
// another OpenWindow.
void HostWindowTest::DestroyHostWindow() {
    app.reset();
    if (Window() != nullptr) {
        DestroyWindow(Window());
    }
}

HWND HostWindowTest::Window() const {
    return window ? window->NativeHandle() : nullptr;
}

HWND HostWindowTest::View() const {
    return Controller().viewWindow();
}

StandInViewController& HostWindowTest::Controller() const {
    StandInViewController* controller = engine.lastViewController();
    if (controller == nullptr) {
        // A recorded failure alone does not stop the test, and there is no object to return a
        // reference to, hence the abort.
        ADD_FAILURE() << "no view controller";
        std::abort();
    }
    return *controller;
}

// The answer arrives through the message loop, so this pumps for up to PumpUntil's default 10
// seconds. Without one the test is marked failed, and the caller gets a "no_reply" failure to
// carry on with.
MethodReply HostWindowTest::Call(const std::string& method, const EncodableValue& arguments) {
    std::optional<MethodReply> reply;
    app->invokeMethod(method, arguments, [&reply](MethodReply answer) { reply = std::move(answer); });
    if (!PumpUntil([&reply] { return reply.has_value(); })) {
        ADD_FAILURE() << method << " got no reply";
        return MethodReply::failure("no_reply");
    }
    return *reply;
}

std::vector<AppCall> HostWindowTest::TakeAppCalls() {
    PumpMessages();
    return std::exchange(appCalls, {});
}

EncodableValue Map(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
    EncodableMap result;
    for (const auto& [key, value] : entries) {
        result.emplace(EncodableValue(std::string(key)), value);
    }
    return EncodableValue(std::move(result));
}

EncodableValue List(std::initializer_list<EncodableValue> items) {
    return EncodableValue(EncodableList(items));
}

RECT WindowRect(HWND window) {
    // Zeroed so that a failed query does not return indeterminate coordinates.
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

LONG_PTR ExStyle(HWND window) {
    return GetWindowLongPtrW(window, GWL_EXSTYLE);
}

LONG_PTR Style(HWND window) {
    return GetWindowLongPtrW(window, GWL_STYLE);
}

}  // namespace quillon::host::testing_support
