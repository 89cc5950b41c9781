#include "host/logic/selection/selection_replacer.h"

#include "host/logic/selection/automation_text_reader.h"
#include "host/logic/selection/captured_selection.h"
#include "host/logic/selection/clipboard_access.h"
#include "host/logic/selection/clipboard_snapshot.h"
#include "host/logic/selection/edit_control_reader.h"
#include "host/logic/selection/key_chord_injector.h"
#include "host/logic/selection/selection_text.h"
#include "host/logic/selection/window_activator.h"

namespace quillon::host {

std::optional<std::u16string> SelectionReplacer::officeText(OfficeApplication app) const {
    std::u16string text;
    if (_api.officeSelection(app, &text, nullptr) != OfficeOutcome::done) return std::nullopt;
    return trimTrailingBreaks(std::move(text));
}

std::string SelectionReplacer::currentSelection(const SelectionRequest& request) const {
    const WindowActivator activator(_api);
    std::string current;
    if (_api.automationAvailable()) {
        const AutomationElement focused = _api.focusedElement();
        const WindowHandle window = focused ? _api.elementWindow(focused) : 0;
        if (window != 0 && activator.rootOrSelf(window) == request.window) {
            current = AutomationTextReader(_api).textPatternSelection(focused);
        }
    }
    // The edit control keeps its selection while another window has the focus, so it is read
    // whether or not automation found a focused element there: a paste must not land on a
    // selection the user has changed meanwhile.
    const WindowHandle control = request.controlWindow;
    if (current.empty() && control != 0 && _api.isWindow(control) &&
        activator.rootOrSelf(control) == request.window &&
        isEditLikeClass(_api.windowClassName(control, kClassNameUnits))) {
        if (const auto read = EditControlReader(_api).read(control)) current = toUtf8(read->text);
    }
    if (current.empty() && request.appKind == "word") {
        if (auto text = officeText(OfficeApplication::word)) current = toUtf8(*text);
    }
    if (current.empty() && request.appKind == "powerpoint") {
        if (auto text = officeText(OfficeApplication::powerPoint)) current = toUtf8(*text);
    }
    return current;
}

std::optional<SelectionError> SelectionReplacer::validate(const SelectionRequest& request) const {
    if (request.window == 0 || !_api.isWindow(request.window)) return SelectionError::targetGone;
    if (request.processId != 0 && request.processId != _api.windowProcessId(request.window)) {
        return SelectionError::windowChanged;
    }
    const std::string current = currentSelection(request);
    if (!current.empty() && !sameSelectionText(current, request.text)) {
        return SelectionError::selectionChanged;
    }
    return std::nullopt;
}

bool SelectionReplacer::replaceInEditControl(WindowHandle control, const std::u16string& expected,
                                             const std::u16string& replacement) const {
    if (control == 0 || !isEditLikeClass(_api.windowClassName(control, kClassNameUnits))) return false;
    // An empty selection is refused: the replacement would be inserted at the caret and the
    // captured text would stay.
    const auto read = EditControlReader(_api).read(control);
    if (!read || read->text != expected) return false;
    _api.focusControl(control);
    // A message that timed out is still delivered and processed; only one that could not be
    // delivered at all has not replaced anything.
    return _api.replaceEditSelection(control, replacement) != MessageOutcome::failed;
}

bool SelectionReplacer::replaceInOffice(OfficeApplication app, const SelectionRequest& request) const {
    const auto current = officeText(app);
    if (!current || !sameSelectionText(toUtf8(*current), request.text)) return false;
    const std::u16string replacement = toUtf16(request.replacement);
    return _api.officeSelection(app, nullptr, &replacement) == OfficeOutcome::done;
}

bool SelectionReplacer::replaceByValuePattern(const SelectionRequest& request) const {
    if (!_api.automationAvailable()) return false;
    AutomationElement element = _api.focusedElement();
    if (!element) element = _api.elementForWindow(request.window);
    if (!element) return false;
    // The focus may have moved to another program since the capture; a field there with the
    // same value must not be overwritten.
    const std::uint32_t owner = _api.windowProcessId(request.window);
    if (owner == 0 || _api.elementProcessId(element) != owner) return false;
    const std::optional<ElementValue> value = _api.elementValue(element);
    if (!value || value->readOnly || toUtf8(value->value) != request.text) return false;
    return _api.setElementValue(element, toUtf16(request.replacement));
}

ReplaceOutcome SelectionReplacer::replace(const SelectionRequest& request) const {
    ReplaceOutcome outcome;
    if (auto error = validate(request)) {
        outcome.error = error;
        return outcome;
    }
    const std::u16string replacement = toUtf16(request.replacement);
    const std::string& strategy = request.replaceStrategy;
    bool replaced = false;
    if (strategy == kStrategyEditReplace) {
        const WindowHandle control = request.controlWindow != 0 ? request.controlWindow : request.window;
        replaced = replaceInEditControl(control, toUtf16(request.text), replacement);
    } else if (strategy == kStrategyWord) {
        replaced = replaceInOffice(OfficeApplication::word, request);
    } else if (strategy == kStrategyPowerPoint) {
        replaced = replaceInOffice(OfficeApplication::powerPoint, request);
    } else if (strategy == kStrategyValuePattern) {
        replaced = replaceByValuePattern(request);
    }
    if (replaced) {
        outcome.method = strategy;
        return outcome;
    }
    if (!request.allowPaste) {
        outcome.error = SelectionError::pasteRequired;
        return outcome;
    }
    const PasteResult paste = controlledPaste(request.window, request.controlWindow, replacement);
    if (!paste.pasted) {
        outcome.error = SelectionError::pasteFailed;
        return outcome;
    }
    outcome.method = kStrategyClipboardPaste;
    outcome.clipboardRestored = paste.clipboardRestored;
    return outcome;
}

bool SelectionReplacer::waitForOfferTaken(std::chrono::milliseconds timeout) const {
    const auto polls = timeout / kPasteTakenPoll;
    for (long long i = 0; i < polls; ++i) {
        if (_api.offeredTextTaken()) return true;
        _api.sleep(kPasteTakenPoll);
    }
    return _api.offeredTextTaken();
}

PasteResult SelectionReplacer::controlledPaste(WindowHandle target, WindowHandle control,
                                               const std::u16string& text) const {
    PasteResult result;
    ClipboardSnapshot snapshot = ClipboardSnapshot::take(_api);
    // Without a copy of the user's clipboard the paste would destroy it; do not paste.
    if (!snapshot.taken()) return result;

    const ClipboardAccess clipboard(_api);
    if (!clipboard.open()) {
        result.clipboardRestored = snapshot.restore();
        return result;
    }
    const bool offered =
        _api.emptyClipboard() && _api.offerClipboardText(text) == ClipboardWrite::written;
    if (offered) _api.markClipboardTransient();
    _api.closeClipboard();
    if (!offered) {
        result.clipboardRestored = snapshot.restore();
        return result;
    }

    const WindowActivator activator(_api);
    const bool targetAlive = target != 0 && _api.isWindow(target);
    const WindowHandle ancestor = targetAlive ? _api.rootAncestor(target) : 0;
    const WindowHandle root = ancestor != 0 ? ancestor : target;
    const bool controlAlive = control != 0 && _api.isWindow(control);
    const WindowHandle focusWindow = controlAlive ? control : target;
    const bool activated = activator.bringToFront(focusWindow) ||
                           (root != 0 && activator.bringToFront(root)) || activator.bringToFront(target);
    _api.sleep(activated ? kAfterActivation : kAfterFailedActivation);

    if (controlAlive && isEditLikeClass(_api.windowClassName(control, kClassNameUnits))) {
        // The control reads the clipboard while it handles the message, so a delivered message
        // has either taken the text or never will.
        const MessageOutcome sent = _api.sendPasteMessage(control);
        if (sent == MessageOutcome::delivered) {
            result.pasted = _api.offeredTextTaken();
        } else if (sent == MessageOutcome::timedOut) {
            result.pasted = waitForOfferTaken(kPasteTakenTimeout);
        }
    } else {
        const auto inFront = [&] {
            const WindowHandle foreground = _api.foregroundWindow();
            if (foreground == 0) return false;
            const WindowHandle foregroundRoot = activator.rootOrSelf(foreground);
            return foreground == target || (control != 0 && foreground == control) ||
                   foregroundRoot == root || foregroundRoot == target;
        };
        if (!inFront()) {
            activator.bringToFront(root);
            _api.sleep(kAfterReactivation);
        }
        // Ctrl+V goes to whatever has the focus: never inject it into some other window.
        if (inFront() &&
            KeyChordInjector(_api).sendCtrlChord(KeyChordInjector::kKeyV) != ChordOutcome::modifiersHeld) {
            result.pasted = waitForOfferTaken(kPasteTakenTimeout);
        }
    }
    result.clipboardRestored = snapshot.restore();
    return result;
}

std::optional<SelectionError> SelectionReplacer::copyText(const std::string& text) const {
    if (!_api.openClipboard()) return SelectionError::clipboardOpenFailed;
    _api.emptyClipboard();
    const ClipboardWrite written = _api.writeClipboardText(toUtf16(text));
    _api.closeClipboard();
    if (written != ClipboardWrite::written) return SelectionError::clipboardAllocationFailed;
    return std::nullopt;
}

}  // namespace quillon::host
