/*
 * Runs real programs and the selection bridge together on one test thread and gives the tests a
 * way to inspect windows and the clipboard. A program is started and polled until its window
 * appears, brought to the front, and only then is the bridge created, because it remembers the
 * front window. Channel calls are answered by running the task runner and the Win32 message queue
 * in turn until a reply arrives. Messages sent to other programs have a timeout, so a hung one
 * cannot block a test. Teardown undoes this in a fixed order, with the program first and the host
 * window last.
 */
#include "wine_desktop.h"

#include "host/logic/selection/selection_text.h"

#include <chrono>
#include <cstring>

namespace quillon::host::testing {
namespace {

// The limit applies twice in start: once to the wait for input idle and again to the search for
// the window.
constexpr DWORD kStartTimeoutMs = 40000;
constexpr auto kCallTimeout = std::chrono::seconds(30);

// Passed by address through the callback's LPARAM; suffix is borrowed and has to outlive the
// enumeration.
struct WindowSearch {
    DWORD processId;
    const std::wstring* suffix;
    HWND found;
};

// Returning TRUE moves on to the next window and FALSE ends the enumeration, so the first match is
// kept.
BOOL CALLBACK findTopLevel(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window) || GetAncestor(window, GA_ROOT) != window) return TRUE;
    if (!search->suffix->empty()) {
        const std::wstring title = windowText(window);
        // The length is compared first because the subtraction is unsigned. With the 15-character
        // suffix "Fake Word ready", a 9-character title would otherwise wrap to a huge position.
        if (title.size() < search->suffix->size() ||
            title.compare(title.size() - search->suffix->size(), std::wstring::npos, *search->suffix) != 0) {
            return TRUE;
        }
    }
    search->found = window;
    return FALSE;
}

struct ChildSearch {
    const wchar_t* className;
    HWND found;
};

// Handles what is already queued and returns without waiting, so it can be called inside polling
// loops.
void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::unique_ptr<RunningProgram> RunningProgram::start(const std::wstring& commandLine,
                                                      const std::wstring& readyTitleSuffix) {
    // Owning the object from the start means that each failed return below runs the destructor,
    // which ends a process that was started but never showed its window.
    auto program = std::unique_ptr<RunningProgram>(new RunningProgram);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CreateProcessW may write into the command line, so it gets a modifiable copy.
    std::wstring line = commandLine;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &program->_process)) {
        return nullptr;
    }
    WaitForInputIdle(program->_process.hProcess, kStartTimeoutMs);
    const ULONGLONG deadline = GetTickCount64() + kStartTimeoutMs;
    while (program->_window == nullptr && GetTickCount64() < deadline) {
        // A fresh search is made about every 20 ms, since the window or its final title can appear
        // well after the process is idle.
        WindowSearch search{program->_process.dwProcessId, &readyTitleSuffix, nullptr};
        EnumWindows(findTopLevel, reinterpret_cast<LPARAM>(&search));
        program->_window = search.found;
        if (program->_window == nullptr) {
            pumpMessages();
            Sleep(20);
        }
    }
    if (program->_window == nullptr) return nullptr;
    return program;
}

RunningProgram::~RunningProgram() {
    // No process handle means that CreateProcessW failed, so there is nothing to close.
    if (_process.hProcess == nullptr) return;
    // The close is posted rather than sent, so this thread does not wait on the program. One that
    // is still running after three seconds, for instance because it asks about unsaved text, is
    // terminated.
    if (_window != nullptr && IsWindow(_window)) PostMessageW(_window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(_process.hProcess, 3000) != WAIT_OBJECT_0) {
        TerminateProcess(_process.hProcess, 0);
        WaitForSingleObject(_process.hProcess, 3000);
    }
    CloseHandle(_process.hProcess);
    CloseHandle(_process.hThread);
}

HWND RunningProgram::child(const wchar_t* className) const {
    ChildSearch search{className, nullptr};
    EnumChildWindows(
        _window,
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<ChildSearch*>(context);
            wchar_t name[256] = {};
            GetClassNameW(window, name, 256);
            // Window class names are not case sensitive, so the comparison ignores case too.
            if (_wcsicmp(name, s->className) == 0) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring testFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    // The + 1 keeps the backslash. Without any backslash, npos + 1 wraps to 0 and the result is
    // empty.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// Messages are used because GetWindowText does not read the text of a control in another process.
// If the window does not answer in time, the result is an empty string.
std::wstring windowText(HWND window) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
    // One extra character makes room for the terminator, which the returned count leaves out, so
    // the resize below cuts it off.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        5000, &copied);
    text.resize(copied);
    return text;
}

void setWindowText(HWND window, const std::wstring& text) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000,
                        &ignored);
}

void select(HWND edit, int start, int end) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(edit, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end), SMTO_ABORTIFHUNG,
                        5000, &ignored);
}

// Windows may refuse or delay a change of foreground window, so this retries for about a second
// and reports what is really in front at the end.
bool bringToFront(HWND window) {
    for (int attempt = 0; attempt < 50 && GetForegroundWindow() != window; ++attempt) {
        SetForegroundWindow(window);
        pumpMessages();
        Sleep(20);
    }
    return GetForegroundWindow() == window;
}

// Registering a name gives the same number for the whole session, so it is done once and kept.
UINT testFormat() {
    static const UINT format = RegisterClipboardFormatW(L"Quillon Test Format");
    return format;
}

// Replaces the whole clipboard with the text and, unless extraFormat is 0, one more format. Once
// SetClipboardData succeeds the system owns the memory, so it is not freed here.
void putOnClipboard(const std::wstring& text, UINT extraFormat, const std::string& extraBytes) {
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(10);
    EmptyClipboard();
    HGLOBAL unicode = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(unicode), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(unicode);
    SetClipboardData(CF_UNICODETEXT, unicode);
    if (extraFormat != 0) {
        HGLOBAL extra = GlobalAlloc(GMEM_MOVEABLE, extraBytes.size());
        std::memcpy(GlobalLock(extra), extraBytes.data(), extraBytes.size());
        GlobalUnlock(extra);
        SetClipboardData(extraFormat, extra);
    }
    CloseClipboard();
}

ClipboardImage clipboardImage() {
    ClipboardImage image;
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(10);
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        // Formats the system derives from Unicode text are left out: they come and go with it.
        if (format == CF_TEXT || format == CF_OEMTEXT || format == CF_LOCALE) continue;
        // The bytes stay empty when the data cannot be locked as global memory, as with a bitmap
        // handle, but the format is still listed.
        std::string bytes;
        if (HANDLE data = GetClipboardData(format)) {
            if (const void* locked = GlobalLock(data)) {
                bytes.assign(static_cast<const char*>(locked), GlobalSize(data));
                GlobalUnlock(data);
            }
        }
        image.emplace_back(format, bytes);
    }
    CloseClipboard();
    return image;
}

// No value means that the clipboard holds no Unicode text, which differs from holding an empty
// string.
std::optional<std::wstring> clipboardText() {
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(10);
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* locked = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = std::wstring(locked);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void SelectionChannelFixture::SetUp() {
    WNDCLASSW hostClass{};
    hostClass.lpfnWndProc = hostProc;
    hostClass.hInstance = GetModuleHandleW(nullptr);
    hostClass.lpszClassName = L"QuillonSelectionTestHost";
    // The class stays registered for the life of the process, so in later cases this call fails
    // harmlessly and the existing class is used.
    RegisterClassW(&hostClass);
    // Created without WS_VISIBLE and with no activation, so it does not push the program under
    // test out of the foreground.
    _host = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"QuillonSelectionTestHost", L"Quillon test host",
                            WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    _pair = std::make_unique<engine::InProcessMessengerPair>(_runner);
    _app = std::make_unique<engine::MethodChannel>(_pair->appSide(), "quillon/selection");
}

// Not part of SetUp, because a case first has to bring its program to the front for the bridge to
// remember it. It needs the host window and messenger pair that SetUp made.
void SelectionChannelFixture::createBridge(SelectionBridge::Options options) {
    _bridge = std::make_unique<SelectionBridge>(_host, _pair->hostSide(), options);
}

void SelectionChannelFixture::TearDown() {
    _program.reset();
    _bridge.reset();
    _app.reset();
    // Tasks still queued run after both channel ends are gone but while the messenger pair they
    // may use is alive.
    _runner.runUntilIdle();
    _pair.reset();
    if (_host != nullptr) DestroyWindow(_host);
}

engine::MethodReply SelectionChannelFixture::call(const std::string& method, const engine::EncodableValue& arguments) {
    std::optional<engine::MethodReply> reply;
    _app->invokeMethod(method, arguments, [&](engine::MethodReply r) { reply = std::move(r); });
    const auto deadline = std::chrono::steady_clock::now() + kCallTimeout;
    while (!reply && std::chrono::steady_clock::now() < deadline) {
        _runner.runPending();
        pumpMessages();
        // Sleeps until a window message arrives or 5 ms pass. The short limit matters because a
        // task posted to the runner does not wake this wait.
        if (!reply) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    // A missing answer fails the case without ending it, and the caller gets a not-implemented
    // reply to go on with.
    EXPECT_TRUE(reply) << method << " was not answered";
    return reply.value_or(engine::MethodReply::notImplemented());
}

engine::EncodableValue SelectionChannelFixture::valueAt(const engine::EncodableValue& map, const char* key) {
    const engine::EncodableValue* value = engine::findKey(map, key);
    return value != nullptr ? *value : engine::EncodableValue();
}

std::string SelectionChannelFixture::stringAt(const engine::EncodableValue& map, const char* key) {
    const engine::EncodableValue value = valueAt(map, key);
    // A missing key and a value that is not a string both read as empty, so comparing with a
    // non-empty text catches either.
    const auto* text = value.getIf<std::string>();
    return text != nullptr ? *text : std::string();
}

engine::EncodableValue SelectionChannelFixture::sentBack(const engine::EncodableValue& capture,
                                                         const std::string& replacement, bool allowPaste) {
    // The capture must hold a map, as the pointer is not checked. Entries not touched below, such
    // as the window handles and positions, go back unchanged.
    engine::EncodableMap map = *capture.getIf<engine::EncodableMap>();
    map.erase(engine::EncodableValue("ok"));
    map.erase(engine::EncodableValue("code"));
    std::string text;
    const std::string raw = stringAt(capture, "text");
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters and
        // dropped.
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c == '\r') {
            text.push_back('\n');
            // Skips the line feed of a CR LF pair, so "one\r\ntwo" becomes "one\ntwo" with a
            // single break, while a lone CR also gives one.
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else if (c < 0x20 && c != '\t' && c != '\n') {
            continue;
        } else {
            text.push_back(static_cast<char>(c));
        }
    }
    map[engine::EncodableValue("text")] = engine::EncodableValue(text);
    map[engine::EncodableValue("replacement")] = engine::EncodableValue(replacement);
    map[engine::EncodableValue("allowPaste")] = engine::EncodableValue(allowPaste);
    return engine::EncodableValue(map);
}

}  // namespace quillon::host::testing
