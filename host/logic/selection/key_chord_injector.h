// Injects Ctrl+<key> into whatever has the keyboard focus, the last resort of the clipboard copy
// and the controlled paste. Runs on the platform thread; blocks up to kModifierReleaseTimeout
// waiting for the user's modifier keys, then 80 ms after the chord.
//
// Callers inject only after checking that the target is in the foreground: a chord sent to the
// wrong window copies or pastes there.
#pragma once

#include "host/logic/selection/selection_system_api.h"

#include <array>
#include <chrono>
#include <cstdint>

namespace quillon::host {

enum class ChordOutcome {
    sent,
    modifiersHeld,  // the user kept a modifier down past the bound; nothing was sent
    rejected,       // the system took fewer inputs than were sent
};

class KeyChordInjector {
public:
    static constexpr std::uint16_t kVirtualKeyShift = 0x10;
    static constexpr std::uint16_t kVirtualKeyControl = 0x11;
    static constexpr std::uint16_t kVirtualKeyAlt = 0x12;
    static constexpr std::uint16_t kVirtualKeyLeftWindows = 0x5B;
    static constexpr std::uint16_t kVirtualKeyRightWindows = 0x5C;
    static constexpr std::uint16_t kKeyC = 'C';
    static constexpr std::uint16_t kKeyV = 'V';
    // Any of these held turns Ctrl+C into another chord (Ctrl+Alt+C types a character over the
    // selection on AltGr layouts), and the shortcut that started a capture uses them.
    static constexpr std::array<std::uint16_t, 5> kModifierKeys{
        kVirtualKeyShift, kVirtualKeyControl, kVirtualKeyAlt, kVirtualKeyLeftWindows,
        kVirtualKeyRightWindows};
    static constexpr std::chrono::milliseconds kModifierReleasePoll{16};
    static constexpr std::chrono::milliseconds kModifierReleaseTimeout{1500};
    static constexpr std::chrono::milliseconds kChordSettle{80};

    explicit KeyChordInjector(const SelectionSystemApi& api) : _api(api) {}

    bool waitForModifiersReleased() const;
    // Ctrl down, key down, key up, Ctrl up (by scan code, in one call), then a lone Ctrl up by
    // virtual key so Ctrl is never left logically down.
    ChordOutcome sendCtrlChord(std::uint16_t key) const;

private:
    bool anyModifierDown() const;
    const SelectionSystemApi& _api;
};

}  // namespace quillon::host
