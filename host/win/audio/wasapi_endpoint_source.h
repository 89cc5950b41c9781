// A capture stream of the Windows audio engine (WASAPI, shared mode): a microphone, or the
// loopback of an output device. open() asks for 16 kHz mono 16-bit with the engine's own
// conversion and falls back to the endpoint's mix format; the packet calls map one to one onto
// the capture client.
//
// Created, used and destroyed on one capture thread: it holds that thread's multithreaded COM
// apartment for as long as it lives and leaves it last.
#pragma once

#include "host/logic/audio/audio_endpoint_source.h"
#include "host/win/audio/com_apartment.h"
#include "host/win/platform/com_ptr.h"

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <memory>
#include <string>

namespace quillon::host {

class WasapiEndpointSource : public AudioEndpointSource {
public:
    // Null when no stream could be opened: no enumerator, no such device and no default, the
    // client cannot be activated or initialised in either format, or it has no capture service.
    static std::unique_ptr<WasapiEndpointSource> open(const std::string& endpointId, bool loopback);
    ~WasapiEndpointSource() override;

    const WaveFormat& format() const override { return _format; }
    bool start() override;
    void stop() override;
    std::optional<std::uint32_t> nextPacketFrames() override;
    bool getPacket(AudioPacket& packet) override;
    void releasePacket(std::uint32_t frames) override;

    // The fields the conversion reads, from the engine's format record.
    static WaveFormat describe(const WAVEFORMATEX& format);

private:
    WasapiEndpointSource();

    // Declared first, so it is left after every interface below has been released.
    audio::ComApartment _apartment;
    ComPtr<IMMDevice> _device;
    ComPtr<IAudioClient> _client;
    ComPtr<IAudioCaptureClient> _capture;
    WAVEFORMATEX* _mixFormat = nullptr;  // CoTaskMem; only when the fallback is in use
    WaveFormat _format;
    bool _started = false;
};

}  // namespace quillon::host
