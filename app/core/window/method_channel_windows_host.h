// MethodChannelWindowsHost: WindowsHost over the method channel "quillon/windows_host" to the
// host program, which works in physical pixels of the Windows virtual screen.
//
// The same channel carries the host's calls to the application ("onHotkey", "onTrayAction",
// "onDisplaysChanged"), which become events on the three streams. Owned by the provider
// container; UI thread. The bridge keeps no state between operations and catches nothing: a
// host error, a missing handler or a reply of the wrong shape fails the operation with a
// WindowsHostError.
#pragma once

#include "app/core/window/windows_host.h"
#include "engine/core/channels.h"

namespace quillon {

inline constexpr char kWindowsHostChannelName[] = "quillon/windows_host";

class MethodChannelWindowsHost : public WindowsHost {
public:
    explicit MethodChannelWindowsHost(engine::BinaryMessenger& messenger);
    ~MethodChannelWindowsHost() override;

    EventStream<QString>& trayActions() override { return _trayActions; }
    EventStream<>& hotkeys() override { return _hotkeys; }
    EventStream<>& displayChanges() override { return _displayChanges; }

    QCoro::Task<> showNoActivate() override;
    QCoro::Task<> hide() override;
    QCoro::Task<> restoreNoActivate() override;
    QCoro::Task<> focusForTextInput() override;
    // Sends origin and size times the ratio, each rounded half away from zero.
    QCoro::Task<> moveNoActivate(QPointF origin, QSizeF size, double devicePixelRatio) override;
    // Every area divided by this view's ratio, whatever the monitor's own scale.
    QCoro::Task<std::vector<WorkArea>> getWorkAreas(double devicePixelRatio) override;
    QCoro::Task<QPointF> getCursorPosition(double devicePixelRatio) override;
    QCoro::Task<bool> registerHotkey(bool control, bool alt, bool shift, bool win, int vk) override;
    // Rounded, not scaled: the regions are in physical pixels already.
    QCoro::Task<> setClickableRegions(std::vector<ClickableRegion> regions) override;

    void dispose() override;

private:
    void _onMethod(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);

    engine::MethodChannel _channel;
    EventSource<QString> _trayActions;
    EventSource<> _hotkeys;
    EventSource<> _displayChanges;
};

}  // namespace quillon
