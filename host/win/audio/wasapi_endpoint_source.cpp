/*
 * Captures from one WASAPI endpoint in shared mode, either a microphone or, in loopback, what an
 * output device plays. open does the whole setup and returns a source only when each part is in
 * place, so the other methods use the client and capture service without null checks. After start,
 * the caller polls nextPacketFrames, takes a packet with getPacket and hands it back with
 * releasePacket before the next one. The object joins its creating thread to a COM apartment, so
 * it must be destroyed on that same thread.
 */
#include "host/win/audio/wasapi_endpoint_source.h"

#include "host/win/audio/audio_ids.h"
#include "host/win/audio/wide_text.h"

#include <cstring>

namespace quillon::host {
namespace {

// One second of buffer: the thread polls every 20 ms, so this leaves ample room for a late poll.
constexpr REFERENCE_TIME kBufferDuration = 10'000'000;  // 100-ns units

// Makes the audio engine convert channels and sample rate itself, so that the format asked for
// need not match the endpoint's mix format.
constexpr DWORD kRequestFlags = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;

WAVEFORMATEX requestedFormat() {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = kCaptureFormat.channels;
    f.nSamplesPerSec = kCaptureFormat.sampleRate;
    f.wBitsPerSample = kCaptureFormat.bitsPerSample;
    f.nBlockAlign = kCaptureFormat.blockAlign;
    // PCM requires this to be exactly rate times block size: 16,000 frames a second of 2 bytes
    // each would give 32,000.
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    f.cbSize = 0;
    return f;
}

bool activate(IMMDevice* device, ComPtr<IAudioClient>& client) {
    return SUCCEEDED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client.putVoid()));
}

}  // namespace

WasapiEndpointSource::WasapiEndpointSource() : _apartment(COINIT_MULTITHREADED) {}

// The interfaces are released in the body, before any member is destroyed, so the apartment is
// still joined when their Release runs.
WasapiEndpointSource::~WasapiEndpointSource() {
    if (_started && _client) _client->Stop();
    _capture.reset();
    _client.reset();
    _device.reset();
    if (_mixFormat) CoTaskMemFree(_mixFormat);
}

// Copies the format into the host's own type. For an extensible format it also recovers the plain
// format tag from the subformat GUID, so that a GUID starting 00000003 with the standard tail
// yields tag 3, IEEE float. A GUID with another tail leaves subFormatTag unset.
WaveFormat WasapiEndpointSource::describe(const WAVEFORMATEX& format) {
    WaveFormat out;
    out.formatTag = format.wFormatTag;
    out.channels = format.nChannels;
    out.sampleRate = format.nSamplesPerSec;
    out.blockAlign = format.nBlockAlign;
    out.bitsPerSample = format.wBitsPerSample;
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE &&
        format.cbSize >= sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) {
        const auto& ext = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format);
        out.validBitsPerSample = ext.Samples.wValidBitsPerSample;
        const GUID& sub = ext.SubFormat;
        if (sub.Data2 == audio::kSubFormatData2 && sub.Data3 == audio::kSubFormatData3 &&
            std::memcmp(sub.Data4, audio::kSubFormatData4, sizeof(audio::kSubFormatData4)) == 0 && sub.Data1 <= 0xFFFF) {
            out.subFormatTag = static_cast<std::uint16_t>(sub.Data1);
        }
    }
    return out;
}

// Returns null on failure, and the partly built source then cleans up after itself. It must run on
// the thread that will capture, because the constructor joins that thread to the multithreaded
// apartment.
std::unique_ptr<WasapiEndpointSource> WasapiEndpointSource::open(const std::string& endpointId, bool loopback) {
    std::unique_ptr<WasapiEndpointSource> source(new WasapiEndpointSource());
    if (!source->_apartment.usable()) return nullptr;

    {
        ComPtr<IMMDeviceEnumerator> enumerator;
        if (FAILED(CoCreateInstance(audio::kClsidMMDeviceEnumerator, nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                    enumerator.putVoid()))) {
            return nullptr;
        }
        if (!endpointId.empty()) {
            const std::wstring id = audio::toWide(endpointId);
            // An id that is no longer known is not an error: the pointer is emptied so that the
            // default endpoint is tried below.
            if (FAILED(enumerator->GetDevice(id.c_str(), source->_device.put()))) source->_device.reset();
        }
        // Loopback records from a render endpoint, so its default comes from the output side.
        if (!source->_device &&
            FAILED(enumerator->GetDefaultAudioEndpoint(loopback ? eRender : eCapture, eConsole, source->_device.put()))) {
            return nullptr;
        }
        if (!source->_device) return nullptr;
    }

    if (!activate(source->_device.get(), source->_client)) return nullptr;

    WAVEFORMATEX request = requestedFormat();
    const DWORD loopbackFlag = loopback ? AUDCLNT_STREAMFLAGS_LOOPBACK : 0;
    // The period must be 0 in shared mode, where the engine sets it.
    HRESULT hr = source->_client->Initialize(AUDCLNT_SHAREMODE_SHARED, kRequestFlags | loopbackFlag, kBufferDuration, 0,
                                             &request, nullptr);
    if (SUCCEEDED(hr)) {
        source->_format = kCaptureFormat;
    } else {
        // The engine cannot convert for us (older systems, some drivers): take the endpoint's own
        // format and convert here.
        source->_client.reset();
        // The second attempt starts from a new client, so nothing of the failed initialization
        // carries over.
        if (!activate(source->_device.get(), source->_client)) return nullptr;
        if (FAILED(source->_client->GetMixFormat(&source->_mixFormat)) || !source->_mixFormat) return nullptr;
        hr = source->_client->Initialize(AUDCLNT_SHAREMODE_SHARED, loopbackFlag, kBufferDuration, 0, source->_mixFormat,
                                         nullptr);
        if (FAILED(hr)) return nullptr;
        // Packets now arrive in the endpoint's own layout, and _format tells the reader how to
        // interpret them.
        source->_format = describe(*source->_mixFormat);
    }

    // Wine accepts the loopback flag here but has no capture service for a render endpoint.
    if (FAILED(source->_client->GetService(__uuidof(IAudioCaptureClient), source->_capture.putVoid())) ||
        !source->_capture) {
        return nullptr;
    }
    return source;
}

bool WasapiEndpointSource::start() {
    // Remembers whether the stream runs, so that stop and the destructor call Stop only on a
    // started client.
    _started = SUCCEEDED(_client->Start());
    return _started;
}

void WasapiEndpointSource::stop() {
    if (_started) _client->Stop();
    _started = false;
}

// Zero means that nothing is waiting yet, while nullopt means that the stream failed, for example
// because the device was removed.
std::optional<std::uint32_t> WasapiEndpointSource::nextPacketFrames() {
    UINT32 frames = 0;
    if (FAILED(_capture->GetNextPacketSize(&frames))) return std::nullopt;
    return frames;
}

// On true, packet.data points into WASAPI's own buffer and is valid only until releasePacket. On
// false there is nothing to release.
bool WasapiEndpointSource::getPacket(AudioPacket& packet) {
    BYTE* data = nullptr;
    UINT32 frames = 0;
    DWORD flags = 0;
    UINT64 devicePosition = 0;
    UINT64 qpcPosition = 0;
    // AUDCLNT_S_BUFFER_EMPTY is a success code that hands out no packet.
    if (_capture->GetBuffer(&data, &frames, &flags, &devicePosition, &qpcPosition) != S_OK) return false;
    packet.data = data;
    packet.frames = frames;
    // With this flag the packet counts as silence whatever bytes the buffer holds.
    packet.silent = (flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0;
    // The position is in 100-ns units, the same scale as WasapiEndpointProvider::nowTicks.
    if ((flags & AUDCLNT_BUFFERFLAGS_TIMESTAMP_ERROR) == 0 && qpcPosition != 0) {
        packet.timestamp = static_cast<std::int64_t>(qpcPosition);
    } else {
        // Cleared so that a reused packet does not keep the time of the one before.
        packet.timestamp.reset();
    }
    return true;
}

// Takes the frame count that getPacket reported, since WASAPI accepts only the full packet or 0,
// which leaves it to be read again.
void WasapiEndpointSource::releasePacket(std::uint32_t frames) { _capture->ReleaseBuffer(frames); }

}  // namespace quillon::host
