// The system's audio endpoints as the audio component sees them: the device list, opening a
// capture stream, and the clock the packet times are measured on. The Windows implementation
// talks to the MMDevice and WASAPI services; tests give an in-process fake.
//
// Owned by the audio component. listDevices runs on the platform thread; open and nowTicks on
// capture threads (and nowTicks on the platform thread too), so implementations must allow that.
#pragma once

#include "host/logic/audio/audio_endpoint_source.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillon::host {

struct AudioDeviceInfo {
    enum class Kind { input, output };
    std::string id;    // UTF-8; empty when the system gives none
    std::string name;  // UTF-8 friendly name; empty when there is none
    Kind kind = Kind::input;
};

class AudioEndpointProvider {
public:
    virtual ~AudioEndpointProvider() = default;

    // Active capture endpoints first, then active render endpoints, each in the system's order.
    virtual std::vector<AudioDeviceInfo> listDevices() = 0;

    // Opens and initialises a stream on the calling thread: the capture endpoint `endpointId`,
    // or with `loopback` the loopback of the render endpoint `endpointId`; an empty or unknown
    // id takes the default endpoint of that flow. Null when no stream could be opened.
    virtual std::unique_ptr<AudioEndpointSource> open(const std::string& endpointId, bool loopback) = 0;

    // Now, in 100-ns ticks of the clock packet timestamps use.
    virtual std::int64_t nowTicks() const = 0;
};

}  // namespace quillon::host
