// Every system call the selection logic depends on, as a struct of functions, so the decisions
// (which window, which strategy, when to inject a key, when to restore the clipboard) run and
// are tested without Windows. The Win32 host fills it with real calls (host/win/selection);
// tests fill it with a scripted system.
//
// Rules every implementation keeps:
// - Calls run on the host's platform thread and may block, but each has a bound: messages to
//   other processes' windows give up after a short time and immediately when the receiver is
//   hung, so a hung application cannot hang the host.
// - `sleep` lets messages that other threads send to this thread through (the clipboard asks
//   its owner to render deferred data that way), but runs nothing posted.
// - A function that cannot do its work reports it in its result (empty, false, nullopt or a
//   named outcome); none throws for a system failure.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillon::host {

// A window handle's value; 0 is "no window".
using WindowHandle = std::uint64_t;

// A UI Automation element the system layer holds for the logic; the logic only passes it back.
// Empty means "no element". Releasing the last copy releases the element.
struct AutomationElement {
    std::shared_ptr<void> handle;
    explicit operator bool() const { return handle != nullptr; }
};

// The value pattern of an element.
struct ElementValue {
    std::u16string value;
    bool readOnly = false;
};

// An edit control's selection, in UTF-16 positions of the control's own counting.
struct EditSelection {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// The control-view parent of an element.
struct ParentLookup {
    enum class Kind { parent, topOfTree, noWalker };
    Kind kind = Kind::noWalker;
    AutomationElement parent;
};

// How a message to another process's window went.
enum class MessageOutcome { delivered, timedOut, failed };

enum class OfficeApplication { word, powerPoint };

// How an Office automation call went. `crashed`: a structured exception was caught.
enum class OfficeOutcome { done, notRunning, failed, crashed };

// How a write of text to the (open) clipboard went.
enum class ClipboardWrite { written, allocationFailed, rejected };

// A deep copy of every clipboard format, held by the system layer until it is put back.
// `complete` is false when some format could not be copied (an owner-drawn or private handle
// format, or data its owner would not render); putting such a copy back cannot give the user
// their clipboard exactly.
struct ClipboardContents {
    std::shared_ptr<void> data;
    std::size_t formatCount = 0;
    bool complete = true;
};

// One keyboard input. A non-zero `scanCode` is sent by scan code with virtual key 0 (what the
// target sees no matter the layout); otherwise by `virtualKey`.
struct KeyInput {
    std::uint16_t virtualKey = 0;
    std::uint16_t scanCode = 0;
    bool keyUp = false;
    friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

struct SelectionSystemApi {
    // --- Windows -------------------------------------------------------------------------
    std::function<WindowHandle()> foregroundWindow;
    // The root ancestor (GA_ROOT); 0 when there is none.
    std::function<WindowHandle(WindowHandle)> rootAncestor;
    std::function<bool(WindowHandle)> isWindow;
    // 0 when unknown.
    std::function<std::uint32_t(WindowHandle)> windowProcessId;
    std::function<std::uint32_t()> currentProcessId;
    // The full image path; empty when the process cannot be opened for a limited query.
    std::function<std::u16string(std::uint32_t processId)> processImagePath;
    // Read into a buffer of `bufferUnits` UTF-16 units (so at most bufferUnits - 1 of text).
    std::function<std::u16string(WindowHandle, std::size_t bufferUnits)> windowTitle;
    std::function<std::u16string(WindowHandle, std::size_t bufferUnits)> windowClassName;
    std::function<std::uint32_t(WindowHandle)> windowStyle;
    // All descendant windows in the system's enumeration order.
    std::function<std::vector<WindowHandle>(WindowHandle)> descendantWindows;

    // --- Messages to a control, possibly in another process (bounded) --------------------
    std::function<std::optional<EditSelection>(WindowHandle)> editSelection;
    // The whole text (length first, then the text); nullopt when it cannot be read.
    std::function<std::optional<std::u16string>(WindowHandle)> controlText;
    // Replaces the control's selection, undoable.
    std::function<MessageOutcome(WindowHandle, const std::u16string&)> replaceEditSelection;
    std::function<MessageOutcome(WindowHandle)> sendCopyMessage;
    std::function<MessageOutcome(WindowHandle)> sendPasteMessage;
    // Gives the keyboard focus to a control of another thread.
    std::function<void(WindowHandle)> focusControl;

    // --- Activation --------------------------------------------------------------------------
    // Restores `root` if minimised (or shows it without activation if hidden), lets its
    // process take the foreground, then, with this thread's input attached to the root's
    // thread, brings it to the top, makes it the foreground and active window, and gives
    // `focus` the keyboard focus. Success is judged by the caller from `foregroundWindow`.
    std::function<void(WindowHandle root, WindowHandle focus)> activateWindow;
    // Makes the host's window click-through and not topmost; returns what `end` needs.
    std::function<std::uint64_t()> beginHostPassThrough;
    std::function<void(std::uint64_t saved)> endHostPassThrough;

    // --- Input ---------------------------------------------------------------------------------
    std::function<bool()> leftMouseButtonDown;
    // The key's physical (asynchronous) state.
    std::function<bool(std::uint16_t virtualKey)> keyDown;
    std::function<std::uint16_t(std::uint16_t virtualKey)> scanCodeForKey;
    // Sends the inputs in one call; returns how many the system took.
    std::function<std::size_t(const std::vector<KeyInput>&)> sendKeys;
    // While on, the console's Ctrl+C and Ctrl+Break events (our own injected chord, when the
    // host is attached to a console) are swallowed.
    std::function<void(bool on)> shieldConsoleBreaks;

    // --- Time ----------------------------------------------------------------------------------
    std::function<void(std::chrono::milliseconds)> sleep;

    // --- Clipboard -----------------------------------------------------------------------------
    std::function<std::uint32_t()> clipboardSequence;
    // One attempt; the clipboard's owner becomes the selection component's own window.
    std::function<bool()> openClipboard;
    std::function<void()> closeClipboard;
    std::function<bool()> emptyClipboard;
    // While open: Unicode text, else ANSI text converted; nullopt when there is neither.
    std::function<std::optional<std::u16string>()> readClipboardText;
    // While open and emptied: the text as Unicode text, rendered now.
    std::function<ClipboardWrite(const std::u16string&)> writeClipboardText;
    // While open and emptied: the text as Unicode text, rendered only when a reader asks for it,
    // so `offeredTextTaken` tells when a paste has read it.
    std::function<ClipboardWrite(const std::u16string&)> offerClipboardText;
    std::function<bool()> offeredTextTaken;
    // While open: marks what we put there as excluded from clipboard history, cloud clipboard
    // and clipboard monitors.
    std::function<void()> markClipboardTransient;
    // While open: a deep copy of every format; nullopt when nothing could be read at all.
    std::function<std::optional<ClipboardContents>()> copyClipboardContents;
    // While open and emptied: puts a copy back (each copy at most once); false when any format
    // could not be set.
    std::function<bool(const ClipboardContents&)> restoreClipboardContents;

    // --- UI Automation (every call fails softly when there is no automation client) ----------
    std::function<bool()> automationAvailable;
    std::function<AutomationElement(WindowHandle)> elementForWindow;
    // First element of the subtree (the element included) whose HasKeyboardFocus is true.
    std::function<AutomationElement(const AutomationElement&)> focusedInSubtree;
    // The element with the keyboard focus system-wide.
    std::function<AutomationElement()> focusedElement;
    // NativeWindowHandle; 0 when it has none.
    std::function<WindowHandle(const AutomationElement&)> elementWindow;
    // True only when IsPassword is the boolean true.
    std::function<bool(const AutomationElement&)> elementIsPassword;
    std::function<std::uint32_t(const AutomationElement&)> elementProcessId;
    std::function<std::optional<std::u16string>(const AutomationElement&)> elementAutomationId;
    std::function<std::vector<std::int32_t>(const AutomationElement&)> elementRuntimeId;
    // nullopt when the element has no value pattern.
    std::function<std::optional<ElementValue>(const AutomationElement&)> elementValue;
    std::function<bool(const AutomationElement&, const std::u16string&)> setElementValue;
    // The text of each selected range (each read up to `maxUnitsPerRange`); nullopt when the
    // element has no text pattern.
    std::function<std::optional<std::vector<std::u16string>>(const AutomationElement&,
                                                             std::size_t maxUnitsPerRange)>
        selectedTextRanges;
    std::function<ParentLookup(const AutomationElement&)> controlViewParent;
    // Elements of the subtree whose IsTextPatternAvailable is true, in the order found, at most
    // `maxCount`.
    std::function<std::vector<AutomationElement>(const AutomationElement&, std::size_t maxCount)>
        textElementsInSubtree;

    // --- Office automation (running instances only; never starts the program) ----------------
    // Reads the selection's text into `textOut` (when given) and, when `replacement` is given,
    // writes it. `done` only when every step succeeded.
    std::function<OfficeOutcome(OfficeApplication, std::u16string* textOut,
                                const std::u16string* replacement)>
        officeSelection;
};

}  // namespace quillon::host
