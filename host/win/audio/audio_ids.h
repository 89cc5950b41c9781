// Identifiers of the Windows audio services that the audio component uses and that the MinGW
// import libraries we link do not define (the headers declare them, but only the system's own
// libraries carry their values). Values as Microsoft documents them.
#pragma once

#include <windows.h>

#include <wtypes.h>  // PROPERTYKEY

namespace quillon::host::audio {

// CLSID_MMDeviceEnumerator {BCDE0395-E52F-467C-8E3D-C4579291692E}
inline constexpr GUID kClsidMMDeviceEnumerator{0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};

// PKEY_Device_FriendlyName {A45C254E-DF1C-4EFD-8020-67D146A850E0}, 14
inline constexpr PROPERTYKEY kPkeyDeviceFriendlyName{
    {0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 14};

// The KSDATAFORMAT_SUBTYPE_* GUIDs of WAVEFORMATEXTENSIBLE are the format tag followed by this
// fixed tail: xxxxxxxx-0000-0010-8000-00AA00389B71.
inline constexpr unsigned short kSubFormatData2 = 0x0000;
inline constexpr unsigned short kSubFormatData3 = 0x0010;
inline constexpr unsigned char kSubFormatData4[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace quillon::host::audio
