/*
 * Ties the selection channel to the system services it works on and feeds it foreground changes. A
 * system event hook calls a static function, which finds the live bridge through a process-wide
 * pointer and passes the window on to the channel's foreground tracker. Construction goes from OLE
 * to system, hook and channel, and the destructor stops the events before taking the rest down.
 */
#include "host/win/selection/selection_bridge.h"

#include "host/logic/selection/selection_channel.h"
#include "host/win/selection/win32_selection_system.h"

#include <ole2.h>

namespace quillon::host {
namespace {
SelectionBridge* gLiveBridge = nullptr;
}

struct SelectionBridge::Impl {
    HWND hostWindow = nullptr;
    bool oleInitialized = false;
    std::unique_ptr<Win32SelectionSystem> system;
    HWINEVENTHOOK foregroundHook = nullptr;
    std::unique_ptr<SelectionChannel> channel;
};

SelectionBridge::SelectionBridge(HWND window, quillon::engine::BinaryMessenger& messenger)
    : SelectionBridge(window, messenger, Options{}) {}

SelectionBridge::SelectionBridge(HWND window, quillon::engine::BinaryMessenger& messenger, Options options)
    : _impl(std::make_unique<Impl>()) {
    _impl->hostWindow = window;
    gLiveBridge = this;
    // The clipboard snapshot and Office automation need OLE on this (apartment) thread.
    _impl->oleInitialized = SUCCEEDED(OleInitialize(nullptr));
    _impl->system = std::make_unique<Win32SelectionSystem>(window, options.withAutomation);
    // Out-of-context events arrive through this thread's message loop, so they need a thread that
    // pumps messages. Windows of the host's own process are skipped.
    _impl->foregroundHook =
        SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, &SelectionBridge::onForegroundEvent,
                        0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    _impl->channel = std::make_unique<SelectionChannel>(messenger, _impl->system->api(),
                                                        Win32SelectionSystem::handleOf(window));
    // The hook reports only later changes, hence this separate call at the start.
    _impl->channel->foreground().rememberCurrent();
}

SelectionBridge::~SelectionBridge() {
    if (_impl->foregroundHook != nullptr) UnhookWinEvent(_impl->foregroundHook);
    if (gLiveBridge == this) gLiveBridge = nullptr;
    // The channel was built on the system's api and goes first; OLE closes last, and only if its
    // initialisation succeeded.
    _impl->channel.reset();
    _impl->system.reset();
    if (_impl->oleInitialized) OleUninitialize();
}

void CALLBACK SelectionBridge::onForegroundEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG, LONG, DWORD,
                                                 DWORD) {
    if (event != EVENT_SYSTEM_FOREGROUND || gLiveBridge == nullptr || window == nullptr) return;
    // The hook is installed before the channel exists, so an event may find none.
    if (!gLiveBridge->_impl->channel) return;
    gLiveBridge->_impl->channel->foreground().onForegroundEvent(Win32SelectionSystem::handleOf(window));
}

HWND SelectionBridge::rememberedWindow() const {
    return Win32SelectionSystem::windowOf(_impl->channel->foreground().remembered());
}

bool SelectionBridge::hasAutomation() const { return _impl->system->hasAutomation(); }

}  // namespace quillon::host
