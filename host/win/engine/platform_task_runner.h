// Runs posted work on the platform thread: post() may be called from any thread; the tasks run
// in order inside the platform thread's message loop, through a message-only window of its own.
// Owned by the stand-in engine's view controller; created, pumped and destroyed on the platform
// thread. Tasks still queued when it is destroyed are dropped.
#pragma once

#include "engine/core/messenger.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace quillon::host {

class PlatformTaskRunner : public quillon::engine::TaskRunner {
public:
    PlatformTaskRunner();
    ~PlatformTaskRunner() override;
    PlatformTaskRunner(const PlatformTaskRunner&) = delete;
    PlatformTaskRunner& operator=(const PlatformTaskRunner&) = delete;

    void post(std::function<void()> task) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void runQueued();

    HWND _window = nullptr;
    std::mutex _mutex;
    std::deque<std::function<void()>> _tasks;
    bool _wakePosted = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace quillon::host
