/*
 * Lists the active Windows audio endpoints, opens capture sources on them and supplies the clock
 * for comparing packet times. listDevices asks the device enumerator for capture endpoints and
 * then render endpoints, and gathers both into one list. Failures are not reported: a list that
 * cannot be read adds no devices, and a clock that cannot be read gives 0.
 */
#include "host/win/audio/wasapi_endpoint_provider.h"

#include "host/win/audio/audio_ids.h"
#include "host/win/audio/com_apartment.h"
#include "host/win/platform/com_ptr.h"
#include "host/win/audio/wasapi_endpoint_source.h"
#include "host/win/audio/wide_text.h"

#include <windows.h>

#include <mmdeviceapi.h>
#include <propidl.h>

namespace quillon::host {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;

// Adds to out and leaves what is already there, so one call can follow another. An endpoint whose
// id or name cannot be read is still listed, with that field left as it was constructed.
void appendEndpoints(IMMDeviceEnumerator* enumerator, EDataFlow flow, AudioDeviceInfo::Kind kind,
                     std::vector<AudioDeviceInfo>& out) {
    ComPtr<IMMDeviceCollection> collection;
    if (FAILED(enumerator->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, collection.put())) || !collection) return;
    UINT count = 0;
    if (FAILED(collection->GetCount(&count))) return;
    for (UINT i = 0; i < count; ++i) {
        ComPtr<IMMDevice> device;
        if (FAILED(collection->Item(i, device.put())) || !device) continue;

        AudioDeviceInfo info;
        info.kind = kind;
        LPWSTR id = nullptr;
        if (SUCCEEDED(device->GetId(&id)) && id) {
            info.id = audio::toUtf8(id);
            // GetId allocates the string with the COM task allocator and the caller must free it.
            CoTaskMemFree(id);
        }
        ComPtr<IPropertyStore> properties;
        if (SUCCEEDED(device->OpenPropertyStore(STGM_READ, properties.put())) && properties) {
            PROPVARIANT name;
            PropVariantInit(&name);
            // The type is checked because the property may be absent, which GetValue also reports
            // as success with an empty variant.
            if (SUCCEEDED(properties->GetValue(audio::kPkeyDeviceFriendlyName, &name)) && name.vt == VT_LPWSTR) {
                info.name = audio::toUtf8(name.pwszVal);
            }
            PropVariantClear(&name);
        }
        out.push_back(std::move(info));
    }
}

}  // namespace

WasapiEndpointProvider::WasapiEndpointProvider() {
    LARGE_INTEGER frequency;
    // The frequency is fixed while the system runs, so one query is enough. On failure it stays 0,
    // which nowTicks tests before dividing.
    if (QueryPerformanceFrequency(&frequency)) _frequency = frequency.QuadPart;
}

std::vector<AudioDeviceInfo> WasapiEndpointProvider::listDevices() {
    std::vector<AudioDeviceInfo> devices;
    // The platform thread is already in its single-threaded apartment; this only matters for a
    // caller that is not.
    audio::ComApartment apartment(COINIT_APARTMENTTHREADED);
    if (!apartment.usable()) return devices;
    // Declared after the apartment and so released before it, while COM is still initialized on
    // this thread.
    ComPtr<IMMDeviceEnumerator> enumerator;
    if (FAILED(CoCreateInstance(audio::kClsidMMDeviceEnumerator, nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                enumerator.putVoid()))) {
        return devices;
    }
    appendEndpoints(enumerator.get(), eCapture, AudioDeviceInfo::Kind::input, devices);
    appendEndpoints(enumerator.get(), eRender, AudioDeviceInfo::Kind::output, devices);
    return devices;
}

std::unique_ptr<AudioEndpointSource> WasapiEndpointProvider::open(const std::string& endpointId, bool loopback) {
    return WasapiEndpointSource::open(endpointId, loopback);
}

std::int64_t WasapiEndpointProvider::nowTicks() const {
    LARGE_INTEGER counter;
    if (_frequency <= 0 || !QueryPerformanceCounter(&counter)) return 0;
    // Split so the multiplication cannot overflow however long the machine has been up.
    const std::int64_t q = counter.QuadPart;
    // Whole seconds and the remainder are converted separately, to 100-ns units. At 3,000,000
    // counts per second, 7,500,000 counts give 2 * 10,000,000 + 1,500,000 * 10,000,000 / 3,000,000
    // = 25,000,000, or 2.5 seconds.
    return q / _frequency * kTicksPerSecond + q % _frequency * kTicksPerSecond / _frequency;
}

}  // namespace quillon::host
