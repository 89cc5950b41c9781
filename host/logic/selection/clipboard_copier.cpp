/*
 * Gets the selection by making the target copy it and watching the clipboard's sequence number.
 * copySelection takes a snapshot, notes the number, brings the target forward and sends the copy
 * message; if that yields no text, it injects Ctrl+C. Each return after a successful snapshot
 * restores it first and reports the outcome, while the earlier returns leave the clipboard
 * untouched.
 */
#include "host/logic/selection/clipboard_copier.h"

#include "host/logic/selection/clipboard_access.h"
#include "host/logic/selection/clipboard_snapshot.h"
#include "host/logic/selection/key_chord_injector.h"
#include "host/logic/selection/selection_text.h"
#include "host/logic/selection/window_activator.h"

namespace quillon::host {
namespace {
constexpr std::size_t kConsoleClassUnits = 64;
}

bool ClipboardCopier::isConsole(WindowHandle window) const {
    return window != 0 && isConsoleClass(_api.windowClassName(window, kConsoleClassUnits));
}

ClipboardCopyResult ClipboardCopier::copySelection(WindowHandle target) const {
    const WindowActivator activator(_api);
    const WindowHandle targetRoot = activator.rootOrSelf(target);
    if (isConsole(target) || isConsole(targetRoot)) return {};

    ClipboardSnapshot snapshot = ClipboardSnapshot::take(_api);
    if (!snapshot.taken()) return {};
    // Read before any copy is requested, so a different number later means that the clipboard was
    // written to in between.
    const std::uint32_t sequence = _api.clipboardSequence();
    const ClipboardAccess clipboard(_api);
    ClipboardCopyResult result;

    if (!activator.bringToFront(target)) activator.bringToFront(targetRoot);
    _api.sleep(kAfterActivation);

    // Activation can fail or bring up another window, so the checks below use the window that is
    // really in front.
    const WindowHandle foreground = _api.foregroundWindow();
    const WindowHandle foregroundRoot = activator.rootOrSelf(foreground);
    const bool foregroundIsHost =
        foreground != 0 && _api.windowProcessId(foreground) == _api.currentProcessId();
    if (foregroundIsHost || isConsole(foreground) || isConsole(foregroundRoot)) {
        result.clipboardRestored = snapshot.restore();
        return result;
    }
    const bool targetInFront = activator.foregroundBelongsTo(target);
    // With the target in front, the message goes to the foreground window itself, which may be a
    // different window belonging to the target.
    const WindowHandle copyTarget = targetInFront ? foreground : target;

    _api.sendCopyMessage(copyTarget);
    _api.sleep(kAfterCopyMessage);
    if (_api.clipboardSequence() != sequence) {
        if (std::optional<std::u16string> text = clipboard.readText(); text && !text->empty()) {
            result.text = std::move(*text);
            result.clipboardRestored = snapshot.restore();
            return result;
        }
    }

    // A keystroke goes to whatever has the focus: without the target in front it would copy
    // from, or type into, some other window.
    bool changed = false;
    if (targetInFront) {
        const KeyChordInjector injector(_api);
        for (int attempt = 0; attempt < kCopyChordAttempts && !changed; ++attempt) {
            // Trying again would only wait for the same held keys, so this ends the attempts. A
            // rejected chord is still polled for, as part of it may have been taken.
            if (injector.sendCtrlChord(KeyChordInjector::kKeyC) == ChordOutcome::modifiersHeld) break;
            // Ten polls of 40 ms give the target up to 400 ms to answer each chord.
            for (int poll = 0; poll < kSequencePolls; ++poll) {
                if (_api.clipboardSequence() != sequence) {
                    changed = true;
                    break;
                }
                _api.sleep(kSequencePoll);
            }
        }
    }
    if (changed) {
        if (std::optional<std::u16string> text = clipboard.readText()) result.text = std::move(*text);
    }
    // Restoring replaces what the clipboard holds, so the copied text has to be read out before
    // this.
    result.clipboardRestored = snapshot.restore();
    return result;
}

}  // namespace quillon::host
