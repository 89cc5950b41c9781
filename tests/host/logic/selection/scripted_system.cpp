/*
 * Simulates a desktop in memory: windows, keyboard, clipboard, UI elements and Office selections.
 * api() hands out callbacks that read and change the fields of one ScriptedSystem, so a test sets
 * those fields, runs the code under test and then inspects them. Many callbacks also append a line
 * to events, which count() and indexOf() search to check how often and in which order things
 * happened. Time moves only through the sleep callback, and a delayed paste is carried out there
 * too.
 */
#include "scripted_system.h"

#include "host/logic/selection/selection_text.h"

#include <functional>

namespace quillon::host::testing {
namespace {

// Keeps scan codes apart from virtual keys, so that input sent by virtual key with scan code 0 is
// not taken for a chord.
constexpr std::uint16_t kScanOffset = 0x100;
constexpr std::uint16_t kControl = 0x11;

// Event lines name windows in lower-case hex without a prefix, so handle 0x100 appears as "100".
std::string hex(WindowHandle handle) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(handle));
    return buffer;
}

// Walks depth first, parent before children. When onElement returns false only that element's
// children are skipped; its siblings are still visited. A null root is accepted and visits
// nothing.
void visit(FakeElement* element, const std::function<bool(FakeElement*)>& onElement) {
    if (element == nullptr || !onElement(element)) return;
    for (const auto& child : element->children) visit(child.get(), onElement);
}

}  // namespace

// The host's own window exists from the start and carries ownProcessId, so code that compares
// process ids can recognise it.
ScriptedSystem::ScriptedSystem() {
    addWindow({.handle = kHost, .processId = ownProcessId, .className = u"QUILLON_HOST_WINDOW"});
}

// The handle is copied out before the window is moved from. Adding a handle that is already
// present replaces the earlier window.
FakeWindow& ScriptedSystem::addWindow(FakeWindow window) {
    const WindowHandle handle = window.handle;
    _windows[handle] = std::move(window);
    return _windows[handle];
}

// The element is held twice: under its parent for walking the tree, and in _elements, which keeps
// it alive and lets a raw pointer be turned back into a shared one. The link to the parent is a
// plain pointer.
std::shared_ptr<FakeElement> ScriptedSystem::addElement(FakeElement element, FakeElement* parent) {
    auto stored = std::make_shared<FakeElement>(std::move(element));
    stored->parent = parent;
    if (parent != nullptr) parent->children.push_back(stored);
    _elements.push_back(stored);
    return stored;
}

AutomationElement ScriptedSystem::wrap(const std::shared_ptr<FakeElement>& element) {
    return AutomationElement{std::static_pointer_cast<void>(element)};
}

// Gives null for an empty element. visit() copes with that, but callbacks that read a field
// directly need a filled element.
FakeElement* ScriptedSystem::unwrap(const AutomationElement& element) {
    return static_cast<FakeElement*>(element.handle.get());
}

// Taking the text sets offeredTaken but leaves the offer in place, so a second paste gets the same
// text.
std::optional<std::u16string> ScriptedSystem::takeOffered() {
    if (!offered) return std::nullopt;
    offeredTaken = true;
    events.push_back("offer-taken");
    return offered;
}

// rfind with position 0 matches only at the start of the event. "keys" thus counts "keys 4" and
// "keys 1", and "open-clipboard" counts failed opens as well.
int ScriptedSystem::count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& event : events) n += event.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// Starts at from itself and returns -1 when nothing matches.
int ScriptedSystem::indexOf(const std::string& prefix, int from) const {
    for (int i = from; i < static_cast<int>(events.size()); ++i) {
        if (events[static_cast<std::size_t>(i)].rfind(prefix, 0) == 0) return i;
    }
    return -1;
}

// Pastes only text that was offered; text put in the clipboard map by writeClipboardText is not
// looked at. Without an offer the window stays as it was and no "pasted" event appears.
void ScriptedSystem::paste(FakeWindow& into) {
    const std::optional<std::u16string> text = takeOffered();
    if (!text) return;
    // With no selection the text goes to the end. With selection 1 to 3 in "hello", pasting "XY"
    // gives "hXYlo". The start must not lie past the end of the text, or replace throws.
    const EditSelection selection = into.selection.value_or(
        EditSelection{static_cast<std::int64_t>(into.text.size()), static_cast<std::int64_t>(into.text.size())});
    into.text.replace(static_cast<std::size_t>(selection.start),
                      static_cast<std::size_t>(selection.end - selection.start), *text);
    events.push_back("pasted " + hex(into.handle));
}

// The event is recorded before the check for a live foreground window, so a chord that reaches
// nobody is still counted.
void ScriptedSystem::chord(std::uint16_t key) {
    events.push_back(std::string("chord ") + static_cast<char>(key));
    if (!alive(foreground)) return;
    FakeWindow& front = _windows[foreground];
    if (key == 'C') {
        if (front.copiesOnChord) {
            clipboard.clear();
            clipboard[kUnicodeTextFormat] = *front.copiesOnChord;
            // The sequence number must move with each simulated copy, since that is how a poller
            // learns that the clipboard changed.
            ++clipboardSequenceNumber;
        } else if (front.copiesNonTextOnChord) {
            clipboard.clear();
            clipboard[kHtmlFormat] = u"<img>";
            ++clipboardSequenceNumber;
        }
    } else if (key == 'V') {
        for (auto& [handle, window] : _windows) {
            // The paste goes to a window that is in front or is a direct child of the one in
            // front; deeper descendants are not considered. The break lets one window at most
            // receive it.
            if (window.pastesOnChord && (handle == foreground || window.parent == foreground)) {
                paste(window);
                break;
            }
        }
    }
}

SelectionSystemApi ScriptedSystem::api() {
    // The callbacks capture this, so the ScriptedSystem must outlive the returned api and stay at
    // the same address. Fields are read at call time, which lets a test change them after this
    // call.
    SelectionSystemApi api;
    api.foregroundWindow = [this] { return foreground; };
    // Climbs the parent links until one is 0, so the links must not form a loop. A dead window
    // gives 0.
    api.rootAncestor = [this](WindowHandle window) -> WindowHandle {
        if (!alive(window)) return 0;
        WindowHandle current = window;
        while (alive(current) && _windows[current].parent != 0) current = _windows[current].parent;
        return current;
    };
    api.isWindow = [this](WindowHandle window) { return window != 0 && alive(window); };
    api.windowProcessId = [this](WindowHandle window) -> std::uint32_t {
        return alive(window) ? _windows[window].processId : 0;
    };
    api.currentProcessId = [this] { return ownProcessId; };
    api.processImagePath = [this](std::uint32_t pid) -> std::u16string {
        const auto found = imagePaths.find(pid);
        return found != imagePaths.end() ? found->second : std::u16string();
    };
    api.windowTitle = [this](WindowHandle window, std::size_t units) -> std::u16string {
        if (!alive(window) || units == 0) return {};
        // units counts the terminator, as in a Win32 text buffer, so 5 units give at most 4
        // characters. The check for 0 above keeps units - 1 from wrapping round.
        return _windows[window].title.substr(0, units - 1);
    };
    api.windowClassName = [this](WindowHandle window, std::size_t units) -> std::u16string {
        if (!alive(window) || units == 0) return {};
        return _windows[window].className.substr(0, units - 1);
    };
    api.windowStyle = [this](WindowHandle window) -> std::uint32_t {
        return alive(window) ? _windows[window].style : 0;
    };
    api.descendantWindows = [this](WindowHandle window) {
        std::vector<WindowHandle> found;
        // A std::function because the lambda calls itself. Each window is followed by its own
        // descendants, and the starting window is not in the list.
        std::function<void(WindowHandle)> collect = [&](WindowHandle parent) {
            for (const auto& [handle, candidate] : _windows) {
                if (candidate.parent == parent) {
                    found.push_back(handle);
                    collect(handle);
                }
            }
        };
        collect(window);
        return found;
    };

    api.editSelection = [this](WindowHandle window) -> std::optional<EditSelection> {
        events.push_back("get-sel " + hex(window));
        // A hung window and a control without a selection both give nullopt, so the caller cannot
        // tell them apart.
        if (!alive(window) || _windows[window].hung) return std::nullopt;
        return _windows[window].selection;
    };
    api.controlText = [this](WindowHandle window) -> std::optional<std::u16string> {
        if (!alive(window) || _windows[window].hung) return std::nullopt;
        return _windows[window].text;
    };
    api.replaceEditSelection = [this](WindowHandle window, const std::u16string& text) {
        events.push_back("replace-sel " + hex(window));
        if (!alive(window) || _windows[window].hung) return MessageOutcome::failed;
        FakeWindow& control = _windows[window];
        // Without a selection this uses a default EditSelection, unlike paste(), which falls back
        // to the end of the text.
        const EditSelection selection = control.selection.value_or(EditSelection{});
        control.text.replace(static_cast<std::size_t>(selection.start),
                             static_cast<std::size_t>(selection.end - selection.start), text);
        // Leaves an empty selection just behind the new text: a start of 2 and 3 inserted units
        // give 5 to 5.
        control.selection = EditSelection{selection.start + static_cast<std::int64_t>(text.size()),
                                          selection.start + static_cast<std::int64_t>(text.size())};
        return MessageOutcome::delivered;
    };
    api.sendCopyMessage = [this](WindowHandle window) {
        events.push_back("copy-message " + hex(window));
        if (!alive(window) || _windows[window].hung) return MessageOutcome::failed;
        // A window that ignores the message still reports it as delivered, so only the sequence
        // number shows whether something was copied.
        if (const auto& copied = _windows[window].copiesOnMessage) {
            clipboard.clear();
            clipboard[kUnicodeTextFormat] = *copied;
            ++clipboardSequenceNumber;
        }
        return MessageOutcome::delivered;
    };
    api.sendPasteMessage = [this](WindowHandle window) {
        events.push_back("paste-message " + hex(window));
        if (!alive(window) || _windows[window].hung) return MessageOutcome::failed;
        // Models a window that reads the clipboard only after the sender has given up. With
        // readsPasteAfterSleeps at 3, the paste takes place inside the third sleep from here; with
        // 0 it does not take place.
        if (_windows[window].pasteMessageTimesOut) {
            slowPaster = window;
            slowPasteCountdown = _windows[window].readsPasteAfterSleeps;
            return MessageOutcome::timedOut;
        }
        if (_windows[window].pastesOnMessage) paste(_windows[window]);
        return MessageOutcome::delivered;
    };
    api.focusControl = [this](WindowHandle window) { events.push_back("focus " + hex(window)); };

    api.activateWindow = [this](WindowHandle root, WindowHandle focus) {
        events.push_back("activate " + hex(root) + " " + hex(focus));
        // A window that refuses leaves foreground unchanged, so the caller has to ask again to
        // learn whether activation worked.
        if (alive(root) && _windows[root].acceptsActivation) foreground = root;
    };
    api.beginHostPassThrough = [this]() -> std::uint64_t {
        events.push_back("pass-through on");
        // A recognisable value that the matching end call must hand back; it is logged in decimal,
        // as "pass-through off 136".
        return 0x88;
    };
    api.endHostPassThrough = [this](std::uint64_t saved) {
        events.push_back("pass-through off " + std::to_string(saved));
    };

    api.leftMouseButtonDown = [this] {
        // Each query uses up one count, so the button is released after a set number of polls and
        // not after a set time.
        if (mouseDownForQueries > 0) {
            --mouseDownForQueries;
            return true;
        }
        return false;
    };
    api.keyDown = [this](std::uint16_t key) {
        auto found = keyDownForQueries.find(key);
        if (found == keyDownForQueries.end() || found->second == 0) return false;
        // A count of 5 answers true five times and false from then on; a key with no entry is up.
        if (found->second > 0) --found->second;
        return true;  // a negative count holds the key for ever
    };
    api.scanCodeForKey = [](std::uint16_t key) { return static_cast<std::uint16_t>(key + kScanOffset); };
    api.sendKeys = [this](const std::vector<KeyInput>& inputs) {
        sentKeys.push_back(inputs);
        events.push_back("keys " + std::to_string(inputs.size()));
        // Only Ctrl down, key down and two releases in a single call form a chord; a lone Ctrl
        // release is just recorded. The size is tested first because the other tests index up to
        // 3.
        if (inputs.size() == 4 && inputs[0].scanCode == kControl + kScanOffset && !inputs[0].keyUp &&
            !inputs[1].keyUp && inputs[2].keyUp && inputs[3].keyUp) {
            // Undoes the scan offset: 0x143 becomes 0x43, which is 'C'.
            chord(static_cast<std::uint16_t>(inputs[1].scanCode - kScanOffset));
        }
        return inputs.size();
    };
    api.shieldConsoleBreaks = [this](bool on) {
        consoleShield = on;
        consoleShieldChanges.push_back(on);
        events.push_back(on ? "shield on" : "shield off");
    };

    api.sleep = [this](std::chrono::milliseconds duration) {
        elapsed += duration;
        events.push_back("sleep " + std::to_string(duration.count()));
        // The countdown stops at 0, so the late paste runs once per timed-out message. It is
        // dropped if the window has died meanwhile.
        if (slowPasteCountdown > 0 && --slowPasteCountdown == 0 && alive(slowPaster)) paste(_windows[slowPaster]);
    };

    api.clipboardSequence = [this] { return clipboardSequenceNumber; };
    api.openClipboard = [this] {
        // Each failed attempt uses up one count, so a test can let a retry succeed by choosing a
        // number below the caller's limit.
        if (failingOpens > 0) {
            --failingOpens;
            events.push_back("open-clipboard failed");
            return false;
        }
        clipboardOpen = true;
        events.push_back("open-clipboard");
        return true;
    };
    api.closeClipboard = [this] {
        clipboardOpen = false;
        events.push_back("close-clipboard");
    };
    api.emptyClipboard = [this] {
        clipboard.clear();
        // Emptying also withdraws any offer and the transient mark, so both have to be set again
        // after this call.
        offered.reset();
        offeredTaken = false;
        transientMarked = false;
        ++clipboardSequenceNumber;
        events.push_back("empty-clipboard");
        return clipboardOpen;
    };
    api.readClipboardText = [this]() -> std::optional<std::u16string> {
        events.push_back("read-clipboard");
        // Looks only at text stored in the clipboard map. Offered text is kept apart and is not
        // returned here.
        const auto found = clipboard.find(kUnicodeTextFormat);
        if (found == clipboard.end()) return std::nullopt;
        return found->second;
    };
    api.writeClipboardText = [this](const std::u16string& text) {
        // Fails before anything changes: no event, no new sequence number, and the clipboard keeps
        // its contents.
        if (failAllocation) return ClipboardWrite::allocationFailed;
        clipboard[kUnicodeTextFormat] = text;
        ++clipboardSequenceNumber;
        events.push_back("write-clipboard");
        return ClipboardWrite::written;
    };
    api.offerClipboardText = [this](const std::u16string& text) {
        if (failAllocation) return ClipboardWrite::allocationFailed;
        // Holds the text without storing it in the clipboard map. Clearing offeredTaken makes the
        // flag refer to this offer and not to an earlier one.
        offered = text;
        offeredTaken = false;
        ++clipboardSequenceNumber;
        events.push_back("offer-clipboard");
        return ClipboardWrite::written;
    };
    api.offeredTextTaken = [this] { return offeredTaken; };
    api.markClipboardTransient = [this] {
        transientMarked = true;
        events.push_back("mark-transient");
    };
    api.copyClipboardContents = [this]() -> std::optional<ClipboardContents> {
        events.push_back("copy-clipboard");
        ClipboardContents contents;
        auto copy = std::make_shared<std::map<std::uint32_t, std::u16string>>();
        for (const auto& [format, data] : clipboard) {
            // A format that cannot be copied is left out and clears complete, which is how the
            // caller learns that a restore will lose something. formatCount covers only the
            // formats that were copied.
            if (uncopyableFormats.count(format) != 0) {
                contents.complete = false;
            } else {
                (*copy)[format] = data;
            }
        }
        contents.formatCount = copy->size();
        contents.data = copy;
        return contents;
    };
    api.restoreClipboardContents = [this](const ClipboardContents& contents) {
        events.push_back("restore-clipboard");
        // The cast relies on data having been made by copyClipboardContents. The saved map
        // replaces the current one whole, so formats added since the save vanish; the offer is not
        // touched.
        clipboard = *std::static_pointer_cast<std::map<std::uint32_t, std::u16string>>(contents.data);
        ++clipboardSequenceNumber;
        return true;
    };

    api.automationAvailable = [this] { return automation; };
    api.elementForWindow = [this](WindowHandle window) -> AutomationElement {
        if (!automation) return {};
        const auto found = windowElements.find(window);
        return found != windowElements.end() ? wrap(found->second) : AutomationElement{};
    };
    api.focusedInSubtree = [this](const AutomationElement& root) -> AutomationElement {
        FakeElement* hit = nullptr;
        visit(unwrap(root), [&](FakeElement* element) {
            // The first focused element in walk order wins. Once it is found the callback returns
            // false, which stops further descent, and the null check keeps a later sibling from
            // replacing it.
            if (hit == nullptr && element->focused) hit = element;
            return hit == nullptr;
        });
        // The walk yields a raw pointer, so the owning shared pointer is looked up here. With no
        // hit nothing matches and the result is an empty element.
        for (const auto& element : _elements) {
            if (element.get() == hit) return wrap(element);
        }
        return {};
    };
    api.focusedElement = [this]() -> AutomationElement {
        return automation && systemFocus ? wrap(systemFocus) : AutomationElement{};
    };
    api.elementWindow = [](const AutomationElement& element) { return unwrap(element)->window; };
    api.elementIsPassword = [](const AutomationElement& element) { return unwrap(element)->password; };
    api.elementProcessId = [](const AutomationElement& element) { return unwrap(element)->processId; };
    api.elementAutomationId = [](const AutomationElement& element) { return unwrap(element)->automationId; };
    api.elementRuntimeId = [](const AutomationElement& element) { return unwrap(element)->runtimeId; };
    api.elementValue = [](const AutomationElement& element) { return unwrap(element)->value; };
    api.setElementValue = [this](const AutomationElement& element, const std::u16string& text) {
        FakeElement* target = unwrap(element);
        events.push_back("set-value");
        // An element without a value and a read-only one both refuse. The attempt is in events
        // either way, but writtenValue is set only on success.
        if (!target->value || target->value->readOnly) return false;
        target->value->value = text;
        target->writtenValue = text;
        return true;
    };
    api.selectedTextRanges = [](const AutomationElement& element, std::size_t maxUnits)
        -> std::optional<std::vector<std::u16string>> {
        const FakeElement* source = unwrap(element);
        // nullopt means that the element has no text selection support, while an empty vector
        // means that it has but nothing is selected.
        if (!source->selectedRanges) return std::nullopt;
        std::vector<std::u16string> ranges;
        // maxUnits limits each range separately and, unlike the window title, leaves no room for a
        // terminator.
        for (const auto& range : *source->selectedRanges) ranges.push_back(range.substr(0, maxUnits));
        return ranges;
    };
    api.controlViewParent = [this](const AutomationElement& element) {
        if (!treeWalker) return ParentLookup{ParentLookup::Kind::noWalker, {}};
        FakeElement* parent = unwrap(element)->parent;
        // A root element has a null parent, which matches no stored element, so the loop falls
        // through to topOfTree.
        for (const auto& candidate : _elements) {
            if (candidate.get() == parent) return ParentLookup{ParentLookup::Kind::parent, wrap(candidate)};
        }
        return ParentLookup{ParentLookup::Kind::topOfTree, {}};
    };
    api.textElementsInSubtree = [this](const AutomationElement& root, std::size_t maxCount) {
        std::vector<AutomationElement> found;
        visit(unwrap(root), [&](FakeElement* element) {
            // Elements past maxCount are not collected, but the walk itself runs to the end.
            if (element->selectedRanges && found.size() < maxCount) {
                for (const auto& candidate : _elements) {
                    if (candidate.get() == element) found.push_back(wrap(candidate));
                }
            }
            return true;
        });
        return found;
    };

    api.officeSelection = [this](OfficeApplication app, std::u16string* textOut,
                                 const std::u16string* replacement) {
        FakeOffice& office = app == OfficeApplication::word ? word : powerPoint;
        events.push_back(std::string(app == OfficeApplication::word ? "word" : "powerpoint") +
                         (replacement != nullptr ? " write" : " read"));
        // Checked before the counters, so reads and writes stay unchanged when the application is
        // not running.
        if (!office.running) return OfficeOutcome::notRunning;
        // A non-null textOut asks for a read and a non-null replacement for a write. With both,
        // the read comes first and its failure returns before the write. Failed attempts are
        // counted too.
        if (textOut != nullptr) {
            ++office.reads;
            if (office.readOutcome != OfficeOutcome::done) return office.readOutcome;
            *textOut = office.selection;
        }
        if (replacement != nullptr) {
            ++office.writes;
            if (office.writeOutcome != OfficeOutcome::done) return office.writeOutcome;
            office.selection = *replacement;
        }
        return OfficeOutcome::done;
    };
    return api;
}

}  // namespace quillon::host::testing
