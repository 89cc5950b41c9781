/*
 * Waits until the user's modifier keys are up, then injects the chord while console breaks are
 * shielded. If a key stays down, sendCtrlChord returns before it sends or shields anything.
 */
#include "host/logic/selection/key_chord_injector.h"

#include <vector>

namespace quillon::host {

bool KeyChordInjector::anyModifierDown() const {
    for (const std::uint16_t key : kModifierKeys) {
        if (_api.keyDown(key)) return true;
    }
    return false;
}

bool KeyChordInjector::waitForModifiersReleased() const {
    // Whole polls only: 1500 / 16 gives 93, about 1488 ms of sleep, followed by one last check.
    const auto polls = kModifierReleaseTimeout / kModifierReleasePoll;
    for (long long i = 0; i < polls; ++i) {
        if (!anyModifierDown()) return true;
        _api.sleep(kModifierReleasePoll);
    }
    return !anyModifierDown();
}

ChordOutcome KeyChordInjector::sendCtrlChord(std::uint16_t key) const {
    if (!waitForModifiersReleased()) return ChordOutcome::modifiersHeld;
    const std::uint16_t ctrlScan = _api.scanCodeForKey(kVirtualKeyControl);
    const std::uint16_t keyScan = _api.scanCodeForKey(key);
    const std::vector<KeyInput> chord{
        {0, ctrlScan, false}, {0, keyScan, false}, {0, keyScan, true}, {0, ctrlScan, true}};
    _api.shieldConsoleBreaks(true);
    const std::size_t taken = _api.sendKeys(chord);
    // Sent even when the chord was only partly taken, since Ctrl down may have got through without
    // its release.
    _api.sendKeys({KeyInput{kVirtualKeyControl, 0, true}});
    // The shield stays up during this wait, so it also covers a break that arrives late.
    _api.sleep(kChordSettle);
    _api.shieldConsoleBreaks(false);
    return taken == chord.size() ? ChordOutcome::sent : ChordOutcome::rejected;
}

}  // namespace quillon::host
