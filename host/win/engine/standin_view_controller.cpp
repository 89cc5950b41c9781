/*
 * Creates a painted child window under a hidden parent, where it waits to be embedded, and ties it
 * to a messenger pair that delivers through the task runner. Host calls are counted, recorded or
 * forwarded to an optional handler, so a caller can observe what the host did. With the simulated
 * application switched on, a channel on the application's end turns tray actions into window
 * commands. A shared liveness flag, cleared first on destruction, keeps late frame callbacks from
 * running.
 */
#include "host/win/engine/standin_view_controller.h"

#include <utility>

namespace quillon::host {

namespace {

constexpr wchar_t kViewWindowClass[] = L"QUILLON_STANDIN_VIEW";
constexpr wchar_t kParkingWindowClass[] = L"QUILLON_STANDIN_PARKING";
constexpr COLORREF kViewBackground = RGB(0x1F, 0x2A, 0x44);
constexpr COLORREF kViewText = RGB(0xE8, 0xEC, 0xF4);

LRESULT CALLBACK ViewWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        RECT client{};
        GetClientRect(window, &client);
        HBRUSH background = CreateSolidBrush(kViewBackground);
        FillRect(dc, &client, background);
        DeleteObject(background);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kViewText);
        DrawTextW(dc, L"Quillon AI \u2014 stand-in engine", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(window, &paint);
        return 0;
    }
    // Reporting the background as erased skips a separate erase pass; WM_PAINT fills the whole
    // client area anyway, so this avoids flicker.
    if (message == WM_ERASEBKGND) {
        return 1;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void RegisterStandInClasses() {
    // The static initialiser runs once per process, so later controllers reuse the classes.
    // Registration results are not checked here; a missing class shows up as a null window in the
    // constructor.
    static const bool registered = [] {
        WNDCLASSEXW view{};
        view.cbSize = sizeof(view);
        // The text is centred, so any change of size must repaint the whole view and not just the
        // newly exposed strip.
        view.style = CS_HREDRAW | CS_VREDRAW;
        view.lpfnWndProc = &ViewWindowProc;
        view.hInstance = GetModuleHandleW(nullptr);
        view.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        view.lpszClassName = kViewWindowClass;
        RegisterClassExW(&view);
        WNDCLASSEXW parking{};
        parking.cbSize = sizeof(parking);
        parking.lpfnWndProc = &DefWindowProcW;
        parking.hInstance = GetModuleHandleW(nullptr);
        parking.lpszClassName = kParkingWindowClass;
        RegisterClassExW(&parking);
        return true;
    }();
    (void)registered;
}

}  // namespace

// Forwards to its controller instead of keeping copies. The controller owns its registrars, so a
// plug-in must not use one after the controller is gone.
class StandInViewController::Registrar : public PluginRegistrar {
public:
    explicit Registrar(StandInViewController& owner) : _owner(owner) {}
    quillon::engine::BinaryMessenger& messenger() override { return _owner.messenger(); }
    HWND viewWindow() const override { return _owner.viewWindow(); }

private:
    StandInViewController& _owner;
};

StandInViewController::StandInViewController(int width, int height, const EngineProject& project, Options options)
    : _project(project), _options(options) {
    // Either option leaves both window handles null. With failView alone, hasEngine() is still
    // true while hasView() is false; with failEngine both are false.
    if (_options.failEngine || _options.failView) {
        return;
    }
    RegisterStandInClasses();
    HINSTANCE module = GetModuleHandleW(nullptr);
    // A child window needs a parent from the start; a hidden one keeps the view off the screen
    // until the host embeds it.
    _parking = CreateWindowExW(WS_EX_TOOLWINDOW, kParkingWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               module, nullptr);
    if (_parking == nullptr) {
        return;
    }
    // WS_VISIBLE has no effect on screen while the parent is hidden; once embedded in a visible
    // window, the view shows without a further call.
    _view = CreateWindowExW(0, kViewWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width, height,
                            _parking, nullptr, module, nullptr);
    if (_options.simulateApplication) {
        _simulatedApplication = std::make_unique<quillon::engine::MethodChannel>(appMessenger(), "quillon/windows_host");
        _simulatedApplication->setMethodCallHandler(
            [this](const quillon::engine::MethodCall& call, std::unique_ptr<quillon::engine::MethodResult> result) {
                const auto* action = call.arguments.getIf<std::string>();
                // The reply goes out before the call is examined, so an unknown method or a
                // missing action also gets success.
                result->success();
                if (call.method != "onTrayAction" || action == nullptr) {
                    return;
                }
                if (*action == "exit") {
                    // Posted, not sent, so this handler returns before the close is processed. The
                    // root is looked up on each call because embedding changes it: while parked it
                    // is the hidden parent.
                    PostMessageW(GetAncestor(_view, GA_ROOT), WM_CLOSE, 0, 0);
                } else if (*action == "show" || *action == "hide") {
                    _simulatedApplication->invokeMethod(*action == "show" ? "showNoActivate" : "hide");
                }
            });
    }
}

// The flag is cleared first, so a frame callback still queued finds it false. The channel goes
// before the windows, since its handler uses the view.
StandInViewController::~StandInViewController() {
    *_alive = false;
    _simulatedApplication.reset();
    // The view may already be gone with the host window it was embedded in.
    if (_view != nullptr && IsWindow(_view)) {
        DestroyWindow(_view);
    }
    if (_parking != nullptr && IsWindow(_parking)) {
        DestroyWindow(_parking);
    }
}

bool StandInViewController::hasEngine() const {
    return !_options.failEngine;
}

bool StandInViewController::hasView() const {
    return _view != nullptr;
}

HWND StandInViewController::viewWindow() const {
    return _view;
}

quillon::engine::BinaryMessenger& StandInViewController::messenger() {
    return _messengers.hostSide();
}

quillon::engine::BinaryMessenger& StandInViewController::appMessenger() {
    return _messengers.appSide();
}

PluginRegistrar* StandInViewController::registrarForPlugin(const std::string& name) {
    // Recorded on each request, even for a known name: asking twice for one name adds two entries
    // but returns the same registrar.
    _registeredPlugins.push_back(name);
    auto& registrar = _registrars[name];
    if (!registrar) {
        registrar = std::make_unique<Registrar>(*this);
    }
    return registrar.get();
}

void StandInViewController::setNextFrameCallback(std::function<void()> callback) {
    // The stand-in's frame is the next turn of the platform loop.
    _runner.post([alive = std::weak_ptr<bool>(_alive), callback = std::move(callback)] {
        // The task holds only a weak token, so it does not prolong the flag's life. A failed lock
        // means the controller is gone, and an empty callback is skipped.
        const auto token = alive.lock();
        if (token && *token && callback) {
            callback();
        }
    });
}

void StandInViewController::forceRedraw() {
    // Counted even when there is no view to invalidate.
    ++_redrawCount;
    if (_view != nullptr) {
        InvalidateRect(_view, nullptr, FALSE);
    }
}

std::optional<LRESULT> StandInViewController::handleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                                       LPARAM lparam) {
    if (_topLevelHandler) {
        return _topLevelHandler(window, message, wparam, lparam);
    }
    return std::nullopt;
}

void StandInViewController::reloadSystemFonts() {
    ++_fontReloadCount;
}

void StandInViewController::setTopLevelHandler(
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> handler) {
    _topLevelHandler = std::move(handler);
}

}  // namespace quillon::host
