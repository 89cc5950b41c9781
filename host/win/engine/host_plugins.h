// The plug-ins the host registers with the engine, in their registration order: the native file
// dialog, the display information and the window management. Constant table; platform thread.
#pragma once

#include "host/win/engine/engine_interface.h"

#include <span>

namespace quillon::host {

struct HostPlugin {
    const char* name;
    PluginRegistrationFunction registerWithRegistrar;
};

inline constexpr const char* kFileDialogPluginName = "QuillonFileDialogPlugin";
inline constexpr const char* kDisplayInfoPluginName = "QuillonDisplayInfoPlugin";
inline constexpr const char* kWindowManagerPluginName = "QuillonWindowManagerPlugin";

std::span<const HostPlugin> HostPlugins();

}  // namespace quillon::host
