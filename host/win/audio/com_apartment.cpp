#include "host/win/audio/com_apartment.h"

namespace quillon::host::audio {

ComApartment::ComApartment(DWORD model) {
    const HRESULT hr = CoInitializeEx(nullptr, model);
    _joined = SUCCEEDED(hr);  // S_OK, or S_FALSE when already in this kind: both need the uninit
    _usable = _joined || hr == RPC_E_CHANGED_MODE;
}

ComApartment::~ComApartment() {
    if (_joined) CoUninitialize();
}

}  // namespace quillon::host::audio
