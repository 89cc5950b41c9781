#include "host/win/engine/host_plugins.h"

#include <array>

namespace quillon::host {

namespace {

// The file dialogs, the display information and the window management are served inside the
// engine by the application's own toolkit; the host's part is to hand each plug-in its
// registrar, which tells the engine the plug-in is present. A registrar may be null when the
// engine has none for a name.
void RegisterFileDialogPlugin(PluginRegistrar* /*registrar*/) {}
void RegisterDisplayInfoPlugin(PluginRegistrar* /*registrar*/) {}
void RegisterWindowManagerPlugin(PluginRegistrar* /*registrar*/) {}

constexpr std::array<HostPlugin, 3> kHostPlugins{{
    {kFileDialogPluginName, &RegisterFileDialogPlugin},
    {kDisplayInfoPluginName, &RegisterDisplayInfoPlugin},
    {kWindowManagerPluginName, &RegisterWindowManagerPlugin},
}};

}  // namespace

std::span<const HostPlugin> HostPlugins() {
    return kHostPlugins;
}

}  // namespace quillon::host
