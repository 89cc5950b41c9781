// PortableSelectionChannel: the host's side of "quillon/selection" where no selection component
// exists. Reading or writing another program's selection needs the Windows host, so every call,
// whatever its method, is answered with the failed outcome
//     {ok: false, code: "unsupported_platform", message: "Selection capture needs the Windows host."}
// which the application shows like any other capture failure.
//
// Owned by PortableHost; UI thread only.
#pragma once

#include "engine/core/channels.h"

namespace quillon::host {

inline constexpr char kSelectionChannel[] = "quillon/selection";

class PortableSelectionChannel {
public:
    explicit PortableSelectionChannel(engine::BinaryMessenger& messenger);
    PortableSelectionChannel(const PortableSelectionChannel&) = delete;
    PortableSelectionChannel& operator=(const PortableSelectionChannel&) = delete;

    static engine::EncodableValue unsupportedOutcome();

private:
    engine::MethodChannel _channel;
};

}  // namespace quillon::host
