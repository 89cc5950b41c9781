// The system's audio endpoints through the MMDevice and WASAPI services: the device list with
// friendly names, capture streams (WasapiEndpointSource) and the performance-counter clock that
// packet times are given in.
//
// Owned by AudioCaptureChannel. listDevices runs on the platform thread in its apartment (it
// joins one for the call if the thread has none); open runs on each capture thread.
#pragma once

#include "host/logic/audio/audio_endpoint_provider.h"

namespace quillon::host {

class WasapiEndpointProvider : public AudioEndpointProvider {
public:
    WasapiEndpointProvider();

    std::vector<AudioDeviceInfo> listDevices() override;
    std::unique_ptr<AudioEndpointSource> open(const std::string& endpointId, bool loopback) override;
    std::int64_t nowTicks() const override;

private:
    std::int64_t _frequency = 0;  // performance-counter ticks per second
};

}  // namespace quillon::host
