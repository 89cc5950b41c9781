/*
 * Fills a table of callbacks with small lambdas over Win32, the clipboard and UI Automation, and
 * keeps the little state they share: the owner window, the automation client and the text offered
 * to the clipboard. The constructor creates the window and the client before it builds the table,
 * whose lambdas hold a pointer to the object and so must not outlive it. Clipboard callbacks
 * expect a set order: open, then empty, then write or offer, then close. Offered text stays in
 * this object's memory until a reader asks for it, when the window procedure hands it over;
 * emptying, losing ownership or destruction frees it otherwise.
 */
#include "host/win/selection/win32_selection_system.h"

#include "host/win/selection/office_automation.h"
#include "host/win/selection/win32_clipboard_contents.h"

#include <oleauto.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace quillon::host {
namespace {

constexpr wchar_t kClipboardOwnerClass[] = L"QuillonSelectionClipboardOwner";
// Counted in UTF-16 units, not bytes, so a buffer of this size takes 64 KB.
constexpr std::size_t kImagePathUnits = 32768;

// A console control handler receives no context pointer, so the flag is global and shared by every
// instance in the process.
std::atomic<bool> gInjectingKeys{false};

BOOL WINAPI consoleBreakShield(DWORD event) {
    // Our own injected Ctrl+C reaches an attached console too; it must not end the host.
    if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && gInjectingKeys.load()) return TRUE;
    // FALSE passes the event on to the next handler, so a real Ctrl+C outside an injection, and
    // close or logoff events, keep their normal effect.
    return FALSE;
}

// Works because wchar_t is 16 bits wide on Windows. The pointer is borrowed from `text` and dies
// with it, so it fits only calls that finish with the string before returning.
const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
std::u16string fromWide(const wchar_t* text, std::size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

// Separates whether the message was processed from what the receiver answered: the answer goes to
// `result`, the return value tells only about delivery. The last error is cleared first so that a
// stale timeout code cannot pass for this call's outcome.
MessageOutcome sendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result) {
    DWORD_PTR ignored = 0;
    SetLastError(ERROR_SUCCESS);
    // SMTO_BLOCK is left out on purpose of the wait: this thread must still serve messages sent to
    // it. When the receiver handles WM_PASTE and reads offered text, its WM_RENDERFORMAT arrives
    // here during this very call, and blocking it would stall both sides.
    if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                            static_cast<UINT>(Win32SelectionSystem::kMessageTimeout.count()),
                            result != nullptr ? result : &ignored) != 0) {
        return MessageOutcome::delivered;
    }
    return GetLastError() == ERROR_TIMEOUT ? MessageOutcome::timedOut : MessageOutcome::failed;
}

// Waits, letting through only what other threads send to this thread (the clipboard's render
// requests among them); nothing posted runs.
void waitLettingSentMessagesThrough(std::chrono::milliseconds duration) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(duration.count());
    MSG message;
    for (;;) {
        // The return value does not matter: the call itself dispatches pending sent messages to
        // their window procedures. It comes before the deadline test, so even a wait of zero
        // serves what is already pending.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return;
        // Wakes early when a sent message arrives, and the loop then serves it and waits for the
        // rest. With a duration of 50 ms and a message after 20 ms, the next wait is about 30 ms.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_SENDMESSAGE, 0);
    }
}

// Runs `action` with this thread's input attached to `window`'s thread, which SetFocus and
// SetActiveWindow need for another program's window. A hung window is left alone: attaching to
// its queue could stall this thread.
template <typename Action>
void withAttachedInput(HWND window, Action action) {
    if (IsHungAppWindow(GetAncestor(window, GA_ROOT))) return;
    const DWORD self = GetCurrentThreadId();
    const DWORD other = GetWindowThreadProcessId(window, nullptr);
    // The thread id is 0 when the window is gone, and a thread cannot attach to itself. In both
    // cases, and when attaching fails, the action still runs, only without shared input.
    const bool attach = other != 0 && other != self;
    const bool attached = attach && AttachThreadInput(self, other, TRUE);
    action();
    // Attached threads share focus and key state, so the link must last no longer than the action,
    // and only a link made here is undone.
    if (attached) AttachThreadInput(self, other, FALSE);
}

// --- UI Automation helpers --------------------------------------------------------------------

AutomationElement wrap(uia::Element* element) {
    // Takes over the caller's reference without adding one; the last copy of the returned element
    // releases it. Null gives an empty element, so a search that finds nothing needs no case of
    // its own.
    if (element == nullptr) return {};
    return AutomationElement{std::shared_ptr<void>(element, [](void* p) {
        static_cast<uia::Element*>(p)->Release();
    })};
}

// Borrowed pointer: no reference is added, so it must not be used after the element that holds it,
// nor released.
uia::Element* unwrap(const AutomationElement& element) {
    return static_cast<uia::Element*>(element.handle.get());
}

// On success the caller owns what `value` holds. Numbers and booleans need no cleanup, but a
// string must be freed, as elementAutomationId does through takeBstr or VariantClear.
bool property(const AutomationElement& element, int id, VARIANT& value) {
    VariantInit(&value);
    uia::Element* raw = unwrap(element);
    return raw != nullptr && SUCCEEDED(raw->GetCurrentPropertyValue(id, &value));
}

// Builds a search condition that matches elements whose property is true. The result is empty when
// there is no client or the call fails, and callers test for that before searching.
ComPtr<uia::Condition> boolCondition(uia::Automation* automation, int propertyId) {
    ComPtr<uia::Condition> condition;
    if (automation == nullptr) return condition;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    value.boolVal = VARIANT_TRUE;
    if (FAILED(automation->CreatePropertyCondition(propertyId, value, condition.put()))) condition.reset();
    return condition;
}

// Frees `text` after copying it, so the caller must not touch it again. The length comes from the
// BSTR itself, which keeps embedded null characters; a null BSTR becomes an empty string.
std::u16string takeBstr(BSTR text) {
    std::u16string out = text != nullptr ? fromWide(text, SysStringLen(text)) : std::u16string();
    SysFreeString(text);
    return out;
}

// Returns movable memory, as the clipboard requires, owned by the caller until SetClipboardData
// accepts it. The size includes the terminator: "abc" takes 4 units, or 8 bytes.
HGLOBAL globalText(const std::u16string& text) {
    const SIZE_T bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) return nullptr;
    void* target = GlobalLock(memory);
    if (target == nullptr) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory);
    return memory;
}

HGLOBAL globalDword(DWORD value) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof value);
    if (memory == nullptr) return nullptr;
    if (void* target = GlobalLock(memory)) {
        std::memcpy(target, &value, sizeof value);
        GlobalUnlock(memory);
        return memory;
    }
    GlobalFree(memory);
    return nullptr;
}

}  // namespace

WindowHandle Win32SelectionSystem::handleOf(HWND window) {
    return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}

// Inverse of handleOf; 0 and a null HWND map to each other, which lets callers use 0 for "no
// window".
HWND Win32SelectionSystem::windowOf(WindowHandle handle) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
}

Win32SelectionSystem::Win32SelectionSystem(HWND hostWindow, bool withAutomation) : _hostWindow(hostWindow) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    // The window class belongs to the process and outlives this object, so a later instance finds
    // it registered and only creates its own window.
    if (!GetClassInfoExW(instance, kClipboardOwnerClass, &windowClass)) {
        windowClass = WNDCLASSEXW{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Win32SelectionSystem::clipboardOwnerProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kClipboardOwnerClass;
        RegisterClassExW(&windowClass);
    }
    // A message-only window is never visible, is not enumerated with the top-level windows and
    // gets no broadcasts, yet it can own the clipboard and receive its render requests.
    _clipboardOwner = CreateWindowExW(0, kClipboardOwnerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      instance, nullptr);
    if (_clipboardOwner != nullptr) {
        // Messages that arrive while CreateWindowExW is still running find no object pointer, and
        // the window procedure passes them to the default handler.
        SetWindowLongPtrW(_clipboardOwner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    if (withAutomation) {
        // Needs COM to be initialized on this thread. On failure the pointer stays empty, which
        // the automation callbacks check, so the rest of the object still works.
        if (FAILED(CoCreateInstance(uia::kClsidCUIAutomation, nullptr, CLSCTX_INPROC_SERVER,
                                    uia::kIidAutomation, _automation.putVoid()))) {
            _automation.reset();
        }
    }
    buildApi();
}

Win32SelectionSystem::~Win32SelectionSystem() {
    gInjectingKeys.store(false);
    SetConsoleCtrlHandler(&consoleBreakShield, FALSE);
    if (_clipboardOwner != nullptr) {
        // From here the window procedure no longer reaches this object. The render request that
        // destroying a clipboard owner would trigger is therefore ignored, and the text is
        // rendered by hand below instead.
        SetWindowLongPtrW(_clipboardOwner, GWLP_USERDATA, 0);
        // Setting data needs an open clipboard. Ownership is checked once it is open, because
        // another program may have replaced the contents, and the old text must not be added to
        // them.
        if (_offered != nullptr && OpenClipboard(_clipboardOwner)) {
            // Still offered when the host goes away: leave the text there rather than nothing.
            if (GetClipboardOwner() == _clipboardOwner) renderOffered();
            CloseClipboard();
        }
        DestroyWindow(_clipboardOwner);
    }
    // Frees text that was never handed over; after a successful render the pointer is null and
    // this does nothing.
    releaseOffered();
    _automation.reset();
}

LRESULT CALLBACK Win32SelectionSystem::clipboardOwnerProc(HWND window, UINT message, WPARAM wParam,
                                                          LPARAM lParam) {
    auto* self = reinterpret_cast<Win32SelectionSystem*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
        switch (message) {
            // The program that reads the clipboard already has it open, so this case must not open
            // it, unlike WM_RENDERALLFORMATS below.
            case WM_RENDERFORMAT:
                if (wParam == CF_UNICODETEXT) self->renderOffered();
                return 0;
            // Sent to an owner that is about to go away. Nobody has the clipboard open for it, so
            // it is opened here, and ownership is checked again because it may have changed just
            // before.
            case WM_RENDERALLFORMATS:
                if (self->_offered != nullptr && OpenClipboard(window)) {
                    if (GetClipboardOwner() == window) self->renderOffered();
                    CloseClipboard();
                }
                return 0;
            // Someone emptied the clipboard, so nobody can ask for the offered text any more.
            case WM_DESTROYCLIPBOARD:
                self->releaseOffered();
                return 0;
            default:
                break;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Requires an open clipboard that this window owns. If the system refuses the memory, it stays in
// _offered and is still this object's to free; after a success a second call does nothing.
void Win32SelectionSystem::renderOffered() {
    if (_offered == nullptr) return;
    if (SetClipboardData(CF_UNICODETEXT, _offered) != nullptr) {
        _offered = nullptr;  // the clipboard owns it now
        _offeredTaken = true;
    }
}

void Win32SelectionSystem::releaseOffered() {
    // The member is cleared as its value is taken, so repeated calls cannot free the same memory
    // twice.
    if (_offered != nullptr) GlobalFree(std::exchange(_offered, nullptr));
}

void Win32SelectionSystem::buildApi() {
    SelectionSystemApi& api = _api;

    // --- Windows
    api.foregroundWindow = [] { return handleOf(GetForegroundWindow()); };
    // GA_ROOT follows parents, not owners: a dialog owned by a main window is its own root.
    api.rootAncestor = [](WindowHandle window) { return handleOf(GetAncestor(windowOf(window), GA_ROOT)); };
    api.isWindow = [](WindowHandle window) { return window != 0 && IsWindow(windowOf(window)) != FALSE; };
    api.windowProcessId = [](WindowHandle window) -> std::uint32_t {
        DWORD process = 0;
        if (window == 0 || GetWindowThreadProcessId(windowOf(window), &process) == 0) return 0;
        return process;
    };
    api.currentProcessId = [] { return static_cast<std::uint32_t>(GetCurrentProcessId()); };
    api.processImagePath = [](std::uint32_t processId) -> std::u16string {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
        if (process == nullptr) return {};
        std::vector<wchar_t> path(kImagePathUnits);
        DWORD length = static_cast<DWORD>(path.size());
        // `length` goes in as the buffer's capacity and comes back as the number of characters
        // without the terminator.
        const BOOL read = QueryFullProcessImageNameW(process, 0, path.data(), &length);
        CloseHandle(process);
        return read ? fromWide(path.data(), length) : std::u16string();
    };
    api.windowTitle = [](WindowHandle window, std::size_t units) -> std::u16string {
        if (units == 0) return {};
        std::vector<wchar_t> buffer(units);
        // The limit includes the terminator, so one place is lost to it: with `units` 5, the title
        // "Untitled" comes back as "Unti".
        const int length = GetWindowTextW(windowOf(window), buffer.data(), static_cast<int>(units));
        return fromWide(buffer.data(), static_cast<std::size_t>(length > 0 ? length : 0));
    };
    api.windowClassName = [](WindowHandle window, std::size_t units) -> std::u16string {
        if (window == 0 || units == 0) return {};
        std::vector<wchar_t> buffer(units);
        const int length = GetClassNameW(windowOf(window), buffer.data(), static_cast<int>(units));
        return fromWide(buffer.data(), static_cast<std::size_t>(length > 0 ? length : 0));
    };
    api.windowStyle = [](WindowHandle window) -> std::uint32_t {
        return window == 0 ? 0 : static_cast<std::uint32_t>(GetWindowLongPtrW(windowOf(window), GWL_STYLE));
    };
    api.descendantWindows = [](WindowHandle window) {
        std::vector<WindowHandle> found;
        // Visits descendants at every depth, not only direct children. The callback cannot
        // capture, so the vector travels through the context parameter.
        EnumChildWindows(
            windowOf(window),
            [](HWND child, LPARAM context) -> BOOL {
                reinterpret_cast<std::vector<WindowHandle>*>(context)->push_back(handleOf(child));
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    };

    // --- Messages to controls (bounded)
    api.editSelection = [](WindowHandle window) -> std::optional<EditSelection> {
        DWORD start = 0;
        DWORD end = 0;
        // The positions are read through pointers because the message's return value packs both
        // into 16 bits each and cannot express positions past 65535. The system carries these
        // pointers across processes for this message.
        if (sendBounded(windowOf(window), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                        reinterpret_cast<LPARAM>(&end), nullptr) != MessageOutcome::delivered) {
            return std::nullopt;
        }
        return EditSelection{static_cast<std::int64_t>(start), static_cast<std::int64_t>(end)};
    };
    api.controlText = [](WindowHandle window) -> std::optional<std::u16string> {
        DWORD_PTR length = 0;
        if (sendBounded(windowOf(window), WM_GETTEXTLENGTH, 0, 0, &length) != MessageOutcome::delivered) {
            return std::nullopt;
        }
        std::vector<wchar_t> buffer(length + 1);
        DWORD_PTR copied = 0;
        if (sendBounded(windowOf(window), WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                        &copied) != MessageOutcome::delivered) {
            return std::nullopt;
        }
        // The text can change between the two messages. With a reported length of 5 the buffer
        // holds 6 units, so a control that has grown to 9 characters yields the first 5, and one
        // that has shrunk yields just what it copied.
        return fromWide(buffer.data(), std::min<std::size_t>(copied, length));
    };
    api.replaceEditSelection = [](WindowHandle window, const std::u16string& text) {
        // TRUE lets the user undo the replacement in the control.
        return sendBounded(windowOf(window), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide(text)), nullptr);
    };
    api.sendCopyMessage = [](WindowHandle window) {
        // Delivery means the control processed the message, not that it copied anything; an empty
        // selection may leave the clipboard as it was.
        return sendBounded(windowOf(window), WM_COPY, 0, 0, nullptr);
    };
    api.sendPasteMessage = [](WindowHandle window) {
        return sendBounded(windowOf(window), WM_PASTE, 0, 0, nullptr);
    };
    api.focusControl = [](WindowHandle window) {
        const HWND control = windowOf(window);
        withAttachedInput(control, [&] { SetFocus(control); });
    };

    // --- Activation
    api.activateWindow = [](WindowHandle rootHandle, WindowHandle focusHandle) {
        const HWND root = windowOf(rootHandle);
        const HWND focus = windowOf(focusHandle);
        if (root == nullptr || IsHungAppWindow(root)) return;
        if (IsIconic(root)) {
            // The async form queues the request to the window's own thread, so a slow program
            // cannot hold up this one.
            ShowWindowAsync(root, SW_RESTORE);
        } else if (!IsWindowVisible(root)) {
            ShowWindowAsync(root, SW_SHOWNOACTIVATE);
        }
        DWORD process = 0;
        GetWindowThreadProcessId(root, &process);
        if (process != 0) AllowSetForegroundWindow(process);
        withAttachedInput(root, [&] {
            // Raised without moving or resizing, and again without waiting for the other thread.
            SetWindowPos(root, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
            SetForegroundWindow(root);
            SetActiveWindow(root);
            // Focus comes last because activating a window can itself move the focus, which would
            // undo an earlier choice.
            if (focus != nullptr) SetFocus(focus);
        });
    };
    api.beginHostPassThrough = [this]() -> std::uint64_t {
        if (_hostWindow == nullptr || !IsWindow(_hostWindow)) return 0;
        // The whole extended style is the token the caller keeps. endHostPassThrough writes it
        // back as it was, so other extended style changes must not be made in between.
        const LONG_PTR saved = GetWindowLongPtrW(_hostWindow, GWL_EXSTYLE);
        SetWindowLongPtrW(_hostWindow, GWL_EXSTYLE, saved | WS_EX_TRANSPARENT);
        // Topmost order is changed through SetWindowPos, not by writing the style bit, and
        // SWP_FRAMECHANGED makes the window apply the style just written.
        SetWindowPos(_hostWindow, HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        return static_cast<std::uint64_t>(saved);
    };
    api.endHostPassThrough = [this](std::uint64_t saved) {
        if (_hostWindow == nullptr || !IsWindow(_hostWindow)) return;
        SetWindowLongPtrW(_hostWindow, GWL_EXSTYLE, static_cast<LONG_PTR>(saved));
        SetWindowPos(_hostWindow, HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    };

    // --- Input
    api.leftMouseButtonDown = [] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; };
    // The high bit means the key is down at this moment; the low bit, which reports an earlier
    // press, is masked out.
    api.keyDown = [](std::uint16_t key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
    api.scanCodeForKey = [](std::uint16_t key) {
        // Gives 0 for a key without a scan code, and sendKeys then falls back to the virtual key.
        return static_cast<std::uint16_t>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    };
    api.sendKeys = [](const std::vector<KeyInput>& keys) -> std::size_t {
        std::vector<INPUT> inputs;
        for (const KeyInput& key : keys) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            if (key.scanCode != 0) {
                input.ki.wScan = key.scanCode;
                input.ki.dwFlags = KEYEVENTF_SCANCODE;
            } else {
                input.ki.wVk = key.virtualKey;
            }
            if (key.keyUp) input.ki.dwFlags |= KEYEVENTF_KEYUP;
            inputs.push_back(input);
        }
        // One call inserts the whole sequence, so the user's own keystrokes cannot land between a
        // modifier and its key. The result is the number of events inserted, less than asked for
        // when input is blocked.
        return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    };
    api.shieldConsoleBreaks = [](bool on) {
        if (on) {
            // Registered last means called first.
            SetConsoleCtrlHandler(&consoleBreakShield, FALSE);
            // Removing the handler first also keeps it registered once, however often the shield
            // is turned on.
            SetConsoleCtrlHandler(&consoleBreakShield, TRUE);
        }
        // Turning the shield off only lowers the flag. The handler stays installed but lets events
        // through until the destructor removes it.
        gInjectingKeys.exchange(on);
    };

    // --- Time
    api.sleep = [](std::chrono::milliseconds duration) { waitLettingSentMessagesThrough(duration); };

    // --- Clipboard
    api.clipboardSequence = [] { return static_cast<std::uint32_t>(GetClipboardSequenceNumber()); };
    // The window passed here becomes the clipboard's owner when it is emptied, which is what
    // routes later render requests to clipboardOwnerProc.
    api.openClipboard = [this] { return OpenClipboard(_clipboardOwner) != FALSE; };
    api.closeClipboard = [] { CloseClipboard(); };
    api.emptyClipboard = [this] {
        const bool emptied = EmptyClipboard() != FALSE;
        // If this object's window was the owner, emptying has already released the text through
        // WM_DESTROYCLIPBOARD; this covers the other cases and is harmless when repeated.
        releaseOffered();
        _offeredTaken = false;
        return emptied;
    };
    api.readClipboardText = []() -> std::optional<std::u16string> {
        if (HANDLE unicode = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* text = static_cast<const wchar_t*>(GlobalLock(unicode))) {
                const std::size_t units = GlobalSize(unicode) / sizeof(wchar_t);
                // The search for the terminator stops at the end of the memory block, since
                // another program may have placed text without one. The block itself belongs to
                // the clipboard and is unlocked, never freed.
                const std::u16string read = fromWide(text, wcsnlen(text, units));
                GlobalUnlock(unicode);
                return read;
            }
        }
        if (HANDLE ansi = GetClipboardData(CF_TEXT)) {
            if (const auto* text = static_cast<const char*>(GlobalLock(ansi))) {
                const int bytes = static_cast<int>(strnlen(text, GlobalSize(ansi)));
                // The first call only counts the units needed and the second fills the buffer.
                // Since the byte count leaves out the terminator, the result has none either.
                const int units = MultiByteToWideChar(CP_ACP, 0, text, bytes, nullptr, 0);
                std::vector<wchar_t> converted(static_cast<std::size_t>(units > 0 ? units : 0));
                if (units > 0) MultiByteToWideChar(CP_ACP, 0, text, bytes, converted.data(), units);
                GlobalUnlock(ansi);
                return fromWide(converted.data(), converted.size());
            }
        }
        // Nothing readable as text was found, which differs from an empty string, where text was
        // present but had no characters.
        return std::nullopt;
    };
    api.writeClipboardText = [](const std::u16string& text) {
        HGLOBAL memory = globalText(text);
        if (memory == nullptr) return ClipboardWrite::allocationFailed;
        // Ownership passes to the system only on success, so the memory is freed here just when
        // the call fails.
        if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
            GlobalFree(memory);
            return ClipboardWrite::rejected;
        }
        return ClipboardWrite::written;
    };
    api.offerClipboardText = [this](const std::u16string& text) {
        // Allocated now so a failure is known before anything is pasted; handed over when a
        // reader asks for it.
        releaseOffered();
        _offered = globalText(text);
        _offeredTaken = false;
        if (_offered == nullptr) return ClipboardWrite::allocationFailed;
        SetLastError(ERROR_SUCCESS);
        // A null handle promises the format for later. The call returns null in that case even
        // when it works, so success is read from the last error, cleared just before.
        SetClipboardData(CF_UNICODETEXT, nullptr);
        if (GetLastError() != ERROR_SUCCESS) {
            releaseOffered();
            return ClipboardWrite::rejected;
        }
        return ClipboardWrite::written;
    };
    // Turns true when any reader has asked for the text, not necessarily the program that was
    // meant to paste it.
    api.offeredTextTaken = [this] { return _offeredTaken; };
    api.markClipboardTransient = [] {
        static const UINT exclude = RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing");
        static const UINT history = RegisterClipboardFormatW(L"CanIncludeInClipboardHistory");
        static const UINT cloud = RegisterClipboardFormatW(L"CanUploadToCloudClipboard");
        // For the exclusion format its presence is what counts; history and cloud read the DWORD 0
        // as "no". A format that cannot be registered or set is skipped, and the text already on
        // the clipboard stays.
        for (const UINT format : {exclude, history, cloud}) {
            if (format == 0) continue;
            if (HGLOBAL zero = globalDword(0); zero != nullptr && SetClipboardData(format, zero) == nullptr) {
                GlobalFree(zero);
            }
        }
    };
    api.copyClipboardContents = []() -> std::optional<ClipboardContents> {
        std::shared_ptr<Win32ClipboardContents> contents = Win32ClipboardContents::capture();
        ClipboardContents copy;
        copy.formatCount = contents->formatCount();
        copy.complete = contents->complete();
        copy.data = contents;
        return copy;
    };
    api.restoreClipboardContents = [](const ClipboardContents& contents) {
        // The pointer in `data` carries no type here, so it must be one that copyClipboardContents
        // stored.
        auto* copy = static_cast<Win32ClipboardContents*>(contents.data.get());
        return copy != nullptr && copy->restore();
    };

    // --- UI Automation
    api.automationAvailable = [this] { return static_cast<bool>(_automation); };
    api.elementForWindow = [this](WindowHandle window) -> AutomationElement {
        uia::Element* element = nullptr;
        if (!_automation || FAILED(_automation->ElementFromHandle(windowOf(window), &element))) return {};
        return wrap(element);
    };
    api.focusedInSubtree = [this](const AutomationElement& root) -> AutomationElement {
        const ComPtr<uia::Condition> focused = boolCondition(_automation.get(), uia::kHasKeyboardFocusProperty);
        uia::Element* element = nullptr;
        if (!focused || unwrap(root) == nullptr ||
            FAILED(unwrap(root)->FindFirst(uia::kTreeScopeSubtree, focused.get(), &element))) {
            return {};
        }
        // The search also succeeds when nothing has the focus and then yields null, which becomes
        // an empty element.
        return wrap(element);
    };
    api.focusedElement = [this]() -> AutomationElement {
        uia::Element* element = nullptr;
        if (!_automation || FAILED(_automation->GetFocusedElement(&element))) return {};
        return wrap(element);
    };
    api.elementWindow = [](const AutomationElement& element) -> WindowHandle {
        VARIANT value;
        if (!property(element, uia::kNativeWindowHandleProperty, value) || value.vt != VT_I4) return 0;
        // The property is a 32-bit integer, which is enough because window handles have only 32
        // significant bits even in 64-bit programs; widening it keeps the sign. An element without
        // a window of its own gives 0.
        return handleOf(reinterpret_cast<HWND>(static_cast<LONG_PTR>(value.lVal)));
    };
    api.elementIsPassword = [](const AutomationElement& element) {
        VARIANT value;
        return property(element, uia::kIsPasswordProperty, value) && value.vt == VT_BOOL &&
               value.boolVal == VARIANT_TRUE;
    };
    api.elementProcessId = [](const AutomationElement& element) -> std::uint32_t {
        VARIANT value;
        if (!property(element, uia::kProcessIdProperty, value) || value.vt != VT_I4) return 0;
        return static_cast<std::uint32_t>(value.lVal);
    };
    api.elementAutomationId = [](const AutomationElement& element) -> std::optional<std::u16string> {
        VARIANT value;
        if (!property(element, uia::kAutomationIdProperty, value)) return std::nullopt;
        if (value.vt != VT_BSTR) {
            VariantClear(&value);
            return std::nullopt;
        }
        // takeBstr frees the string held by the variant, so VariantClear must not run on this path
        // as well.
        return takeBstr(value.bstrVal);
    };
    api.elementRuntimeId = [](const AutomationElement& element) {
        std::vector<std::int32_t> id;
        SAFEARRAY* parts = nullptr;
        uia::Element* raw = unwrap(element);
        if (raw == nullptr || FAILED(raw->GetRuntimeId(&parts)) || parts == nullptr) return id;
        LONG lower = 0;
        LONG upper = -1;
        VARTYPE type = VT_EMPTY;
        // The type is checked before reading because SafeArrayGetElement writes as many bytes as
        // one element has, and only a 4-byte integer fits `part`.
        if (SUCCEEDED(SafeArrayGetVartype(parts, &type)) && type == VT_I4 &&
            SUCCEEDED(SafeArrayGetLBound(parts, 1, &lower)) && SUCCEEDED(SafeArrayGetUBound(parts, 1, &upper))) {
            // The upper bound is inclusive: bounds 0 and 3 give four parts.
            for (LONG index = lower; index <= upper; ++index) {
                LONG part = 0;
                if (SUCCEEDED(SafeArrayGetElement(parts, &index, &part))) id.push_back(static_cast<std::int32_t>(part));
            }
        }
        SafeArrayDestroy(parts);
        return id;
    };
    api.elementValue = [](const AutomationElement& element) -> std::optional<ElementValue> {
        ComPtr<uia::ValuePattern> pattern;
        uia::Element* raw = unwrap(element);
        if (raw == nullptr || FAILED(raw->GetCurrentPatternAs(uia::kValuePatternId, uia::kIidValuePattern,
                                                              pattern.putVoid())) || !pattern) {
            return std::nullopt;
        }
        BSTR text = nullptr;
        if (FAILED(pattern->get_CurrentValue(&text))) return std::nullopt;
        ElementValue value{takeBstr(text), false};
        BOOL readOnly = FALSE;
        value.readOnly = SUCCEEDED(pattern->get_CurrentIsReadOnly(&readOnly)) && readOnly != FALSE;
        return value;
    };
    api.setElementValue = [](const AutomationElement& element, const std::u16string& text) {
        ComPtr<uia::ValuePattern> pattern;
        uia::Element* raw = unwrap(element);
        if (raw == nullptr || FAILED(raw->GetCurrentPatternAs(uia::kValuePatternId, uia::kIidValuePattern,
                                                              pattern.putVoid())) || !pattern) {
            return false;
        }
        // Copied by length, so embedded null characters survive. The string stays ours after
        // SetValue and is freed whatever the outcome.
        BSTR value = SysAllocStringLen(wide(text), static_cast<UINT>(text.size()));
        if (value == nullptr) return false;
        const HRESULT set = pattern->SetValue(value);
        SysFreeString(value);
        return SUCCEEDED(set);
    };
    api.selectedTextRanges = [](const AutomationElement& element, std::size_t maxUnits)
        -> std::optional<std::vector<std::u16string>> {
        ComPtr<uia::TextPattern> pattern;
        uia::Element* raw = unwrap(element);
        if (raw == nullptr || FAILED(raw->GetCurrentPatternAs(uia::kTextPatternId, uia::kIidTextPattern,
                                                              pattern.putVoid())) || !pattern) {
            return std::nullopt;
        }
        ComPtr<uia::TextRangeArray> ranges;
        int count = 0;
        if (FAILED(pattern->GetSelection(ranges.put())) || !ranges || FAILED(ranges->get_Length(&count))) {
            // An empty list says the element supports text but its selection could not be read;
            // nullopt above says it has no text pattern at all.
            return std::vector<std::u16string>{};
        }
        std::vector<std::u16string> texts;
        for (int index = 0; index < count; ++index) {
            ComPtr<uia::TextRange> range;
            BSTR text = nullptr;
            if (SUCCEEDED(ranges->GetElement(index, range.put())) && range &&
                SUCCEEDED(range->GetText(static_cast<int>(maxUnits), &text))) {
                texts.push_back(takeBstr(text));
            }
        }
        return texts;
    };
    api.controlViewParent = [this](const AutomationElement& element) {
        ComPtr<uia::TreeWalker> walker;
        if (!_automation || FAILED(_automation->get_ControlViewWalker(walker.put())) || !walker) {
            return ParentLookup{ParentLookup::Kind::noWalker, {}};
        }
        uia::Element* parent = nullptr;
        if (FAILED(walker->GetParentElement(unwrap(element), &parent)) || parent == nullptr) {
            // A failed lookup is reported like the real top, so a caller climbing the tree stops
            // in both cases.
            return ParentLookup{ParentLookup::Kind::topOfTree, {}};
        }
        return ParentLookup{ParentLookup::Kind::parent, wrap(parent)};
    };
    api.textElementsInSubtree = [this](const AutomationElement& root, std::size_t maxCount) {
        std::vector<AutomationElement> found;
        const ComPtr<uia::Condition> hasText = boolCondition(_automation.get(), uia::kIsTextPatternAvailableProperty);
        ComPtr<uia::ElementArray> elements;
        int count = 0;
        if (!hasText || unwrap(root) == nullptr ||
            FAILED(unwrap(root)->FindAll(uia::kTreeScopeSubtree, hasText.get(), elements.put())) || !elements ||
            FAILED(elements->get_Length(&count))) {
            return found;
        }
        // `maxCount` bounds only the elements returned; the search above has already walked the
        // whole subtree. Elements that cannot be fetched do not count toward it.
        for (int index = 0; index < count && found.size() < maxCount; ++index) {
            uia::Element* element = nullptr;
            if (SUCCEEDED(elements->GetElement(index, &element)) && element != nullptr) found.push_back(wrap(element));
        }
        return found;
    };

    // --- Office
    api.officeSelection = [](OfficeApplication application, std::u16string* textOut,
                             const std::u16string* replacement) {
        // Uses nothing from this object, so it does not depend on the UI Automation client being
        // available.
        return OfficeAutomation::selection(application, textOut, replacement);
    };
}

}  // namespace quillon::host
