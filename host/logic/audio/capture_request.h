// What a "start" call on "quillon/audio" asks for: which sources to record and from which
// endpoints. Read leniently from the call's argument: a missing key or a value that is not a
// string reads as the empty string, a "source" other than "system" or "both" records the
// microphone, and an argument that is not a map records the default microphone.
//
// Plain data; built on the platform thread.
#pragma once

#include "engine/core/encodable_value.h"

#include <string>
#include <vector>

namespace quillon::host {

struct CaptureRequest {
    enum class Source { microphone, system, both };

    // One stream to open: a capture endpoint, or the loopback of a render endpoint.
    struct Stream {
        std::string endpointId;  // UTF-8; empty for the default endpoint
        bool loopback = false;

        friend bool operator==(const Stream&, const Stream&) = default;
    };

    Source source = Source::microphone;
    std::string inputId;
    std::string outputId;

    static CaptureRequest fromArguments(const quillon::engine::EncodableValue& arguments);

    // The streams to open, the loopback first when there is one.
    std::vector<Stream> streams() const;
};

}  // namespace quillon::host
