// A scripted stand-in for the system behind SelectionSystemApi: windows with classes, styles,
// texts and edit selections; a UI Automation tree; Word and PowerPoint; the keyboard, the mouse
// and the clipboard; a clock that only moves when the logic sleeps. Targets react to the copy
// and paste messages and to injected chords the way the test scripts them. Every call that
// changes something is written to `events`, so tests can assert order and count.
#pragma once

#include "host/logic/selection/selection_system_api.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillon::host::testing {

inline constexpr std::uint32_t kUnicodeTextFormat = 13;
inline constexpr std::uint32_t kHtmlFormat = 0xC100;

struct FakeWindow {
    WindowHandle handle = 0;
    WindowHandle parent = 0;  // 0: top-level
    std::uint32_t processId = 0;
    std::u16string className{};
    std::u16string title{};
    std::uint32_t style = 0;
    std::u16string text{};
    std::optional<EditSelection> selection{};
    bool hung = false;
    bool acceptsActivation = true;
    // What the window puts on the clipboard when asked to copy; nullopt: it ignores the ask.
    std::optional<std::u16string> copiesOnMessage{};
    std::optional<std::u16string> copiesOnChord{};
    // A clipboard change without text, in answer to Ctrl+C.
    bool copiesNonTextOnChord = false;
    bool pastesOnMessage = false;
    // The paste message times out; the window reads the clipboard after that many sleeps
    // (never when negative).
    bool pasteMessageTimesOut = false;
    int readsPasteAfterSleeps = -1;
    bool pastesOnChord = false;
};

struct FakeElement {
    WindowHandle window = 0;
    bool focused = false;
    bool password = false;
    std::uint32_t processId = 0;
    std::optional<std::u16string> automationId{};
    std::vector<std::int32_t> runtimeId{};
    std::optional<ElementValue> value{};
    std::optional<std::vector<std::u16string>> selectedRanges{};  // has a text pattern
    FakeElement* parent = nullptr;
    std::vector<std::shared_ptr<FakeElement>> children{};
    std::u16string writtenValue{};
};

struct FakeOffice {
    bool running = false;
    std::u16string selection{};
    OfficeOutcome readOutcome = OfficeOutcome::done;
    OfficeOutcome writeOutcome = OfficeOutcome::done;
    int reads = 0;
    int writes = 0;
};

class ScriptedSystem {
public:
    ScriptedSystem();

    SelectionSystemApi api();

    // --- Windows
    FakeWindow& addWindow(FakeWindow window);
    FakeWindow& window(WindowHandle handle) { return _windows.at(handle); }
    void closeWindow(WindowHandle handle) { _windows.erase(handle); }
    WindowHandle foreground = 0;
    std::uint32_t ownProcessId = 1;
    std::map<std::uint32_t, std::u16string> imagePaths;

    // --- UI Automation
    bool automation = false;
    bool treeWalker = true;
    std::shared_ptr<FakeElement> addElement(FakeElement element, FakeElement* parent = nullptr);
    std::map<WindowHandle, std::shared_ptr<FakeElement>> windowElements;
    std::shared_ptr<FakeElement> systemFocus;
    static AutomationElement wrap(const std::shared_ptr<FakeElement>& element);
    static FakeElement* unwrap(const AutomationElement& element);

    // --- Office
    FakeOffice word;
    FakeOffice powerPoint;

    // --- Input: a key or the mouse button reads as down for that many more queries.
    std::map<std::uint16_t, int> keyDownForQueries;
    int mouseDownForQueries = 0;
    std::vector<std::vector<KeyInput>> sentKeys;
    bool consoleShield = false;
    std::vector<bool> consoleShieldChanges;

    // --- Clipboard
    std::map<std::uint32_t, std::u16string> clipboard;
    std::set<std::uint32_t> uncopyableFormats;  // e.g. an owner-drawn format
    std::uint32_t clipboardSequenceNumber = 100;
    int failingOpens = 0;  // this many opens fail before one succeeds
    bool clipboardOpen = false;
    bool failAllocation = false;
    std::optional<std::u16string> offered;
    bool offeredTaken = false;
    bool transientMarked = false;
    WindowHandle slowPaster = 0;  // a window that reads the offered text later
    int slowPasteCountdown = -1;
    // A reader asks for the offered text (a paste); returns it.
    std::optional<std::u16string> takeOffered();

    // --- Time and the record of what happened
    std::chrono::milliseconds elapsed{0};
    std::vector<std::string> events;
    int count(const std::string& eventPrefix) const;
    // Index of the first event starting with `prefix` at or after `from`; -1 if none.
    int indexOf(const std::string& prefix, int from = 0) const;

    // Windows of a typical desktop: the host, an application, a second application.
    static constexpr WindowHandle kHost = 0x10;
    static constexpr WindowHandle kApp = 0x100;
    static constexpr WindowHandle kOther = 0x200;
    static constexpr std::uint32_t kAppProcess = 4242;
    static constexpr std::uint32_t kOtherProcess = 5151;

private:
    void chord(std::uint16_t key);
    void paste(FakeWindow& into);
    bool alive(WindowHandle handle) const { return _windows.count(handle) != 0; }
    std::map<WindowHandle, FakeWindow> _windows;
    std::vector<std::shared_ptr<FakeElement>> _elements;
};

}  // namespace quillon::host::testing
