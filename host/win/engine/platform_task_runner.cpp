#include "host/win/engine/platform_task_runner.h"

#include <exception>
#include <utility>

namespace quillon::host {

namespace {

constexpr wchar_t kTaskWindowClass[] = L"QUILLON_PLATFORM_TASKS";
// Private to the task window's own class, so it cannot clash with the main window's messages.
constexpr UINT kRunTasksMessage = WM_APP + 1;

void RegisterTaskWindowClass(WNDPROC procedure) {
    static const bool registered = [procedure] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kTaskWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

}  // namespace

PlatformTaskRunner::PlatformTaskRunner() {
    RegisterTaskWindowClass(&PlatformTaskRunner::WindowProc);
    _window = CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (_window != nullptr) {
        SetWindowLongPtrW(_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
}

PlatformTaskRunner::~PlatformTaskRunner() {
    *_alive = false;
    if (_window != nullptr) {
        SetWindowLongPtrW(_window, GWLP_USERDATA, 0);
        DestroyWindow(_window);
    }
}

void PlatformTaskRunner::post(std::function<void()> task) {
    std::lock_guard lock(_mutex);
    _tasks.push_back(std::move(task));
    if (!_wakePosted && _window != nullptr) {
        _wakePosted = PostMessageW(_window, kRunTasksMessage, 0, 0) != FALSE;
    }
}

void PlatformTaskRunner::runQueued() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(_mutex);
        batch.swap(_tasks);
        _wakePosted = false;
    }
    // A task may destroy the runner (closing the window releases the engine); the rest of the
    // batch is then dropped like everything else still queued.
    const std::shared_ptr<bool> alive = _alive;
    for (auto& task : batch) {
        if (!*alive) {
            return;
        }
        // An exception must not unwind through the window procedure into the system.
        try {
            task();
        } catch (const std::exception& error) {
            OutputDebugStringA(error.what());
        } catch (...) {
            OutputDebugStringA("platform task failed");
        }
    }
}

LRESULT CALLBACK PlatformTaskRunner::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kRunTasksMessage) {
        if (auto* runner = reinterpret_cast<PlatformTaskRunner*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
            runner->runQueued();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace quillon::host
