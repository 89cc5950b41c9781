// The selection channel against programs no one here wrote: Wine's own Notepad (an Edit
// control) and WordPad (a rich edit control). Text is selected with EM_SETSEL, captured through
// the channel, replaced natively or by the approved paste, and the document is read back with
// WM_GETTEXT.
#include "wine_desktop.h"

namespace quillon::host::testing {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// A program to start and the class of its edit control.
struct Editor {
    std::wstring commandLine;
    const wchar_t* editClass = nullptr;
};

const Editor kNotepad{L"notepad.exe", L"Edit"};
// The path contains spaces, so it carries its own quotes inside the command line.
const Editor kWordPad{L"\"C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe\"", L"RichEdit20W"};

// Integers cross the codec as int32 where they fit.
std::int64_t integerAt(const EncodableValue& map, const char* key) {
    // The same -999 stands for a missing key and for a value that is not an integer, so either one
    // fails the comparison with a number that is easy to recognise.
    std::int64_t value = -999;
    const EncodableValue* found = engine::findKey(map, key);
    if (found == nullptr || !found->toInt64(value)) return -999;
    return value;
}

// Cases address the edit control directly through _edit, both to set up the selection and to read
// the document back, so the channel's own answers are checked against the real window.
class RealProgram : public SelectionChannelFixture {
protected:
    // Starts the editor in front with `text` in it and [start, end) selected, and only then makes
    // the bridge, which remembers the window in front when it is made.
    void openWithSelection(const Editor& editor, const std::wstring& text, int start, int end) {
        _program = RunningProgram::start(editor.commandLine);
        ASSERT_TRUE(_program) << "could not start the program";
        _edit = _program->child(editor.editClass);
        ASSERT_NE(_edit, nullptr);
        ASSERT_TRUE(bringToFront(_program->window()));
        // Setting the text comes before selecting, since the positions refer to the new text and
        // replacing the text would discard an earlier selection.
        setWindowText(_edit, text);
        select(_edit, start, end);
        createBridge();
    }
    // Only the kind of the channel reply is checked here. Whether a selection was really captured
    // is told by "ok" and "code" inside the returned map, which cases check themselves.
    EncodableValue capture() {
        const engine::MethodReply reply = call("captureSelection");
        EXPECT_EQ(reply.kind, engine::MethodReply::Kind::success);
        return reply.value;
    }
    HWND _edit = nullptr;
};

TEST_F(RealProgram, CapturesNotepadsSelectionWithItsSource) {
    // "Hello " fills positions 0 to 5, so [6, 11) is the five letters of "brave".
    ASSERT_NO_FATAL_FAILURE(openWithSelection(kNotepad, L"Hello brave new world", 6, 11));

    const EncodableValue reply = capture();
    EXPECT_EQ(valueAt(reply, "ok"), EncodableValue(true)) << stringAt(reply, "message");
    EXPECT_EQ(stringAt(reply, "text"), "brave");
    EXPECT_EQ(stringAt(reply, "captureMethod"), "em_getsel");
    EXPECT_EQ(stringAt(reply, "replaceStrategy"), "em_replace_sel");
    EXPECT_EQ(valueAt(reply, "canNativeReplace"), EncodableValue(true));
    EXPECT_EQ(stringAt(reply, "processName"), "notepad.exe");
    EXPECT_EQ(stringAt(reply, "appKind"), "notepad");
    EXPECT_EQ(stringAt(reply, "className"), "Edit");
    // Window handles travel as decimal strings. "hwnd" is the top-level window and "controlHwnd"
    // the edit control inside it.
    EXPECT_EQ(stringAt(reply, "hwnd"), std::to_string(reinterpret_cast<std::uintptr_t>(_program->window())));
    EXPECT_EQ(stringAt(reply, "controlHwnd"), std::to_string(reinterpret_cast<std::uintptr_t>(_edit)));
    EXPECT_EQ(integerAt(reply, "processId"), std::int64_t{_program->processId()});
    EXPECT_EQ(integerAt(reply, "selStart"), 6);
    EXPECT_EQ(integerAt(reply, "selEnd"), 11);
    EXPECT_EQ(valueAt(reply, "clipboardRestored"), EncodableValue(true));
}

TEST_F(RealProgram, ReplacesNotepadsSelectionNativelyAndUndoably) {
    ASSERT_NO_FATAL_FAILURE(openWithSelection(kNotepad, L"Hello brave new world", 6, 11));
    const EncodableValue captured = capture();

    // With paste not allowed, only the native replacement can succeed.
    const engine::MethodReply reply = call("replaceSelection", sentBack(captured, "bold", false));
    EXPECT_EQ(valueAt(reply.value, "ok"), EncodableValue(true)) << stringAt(reply.value, "message");
    EXPECT_EQ(stringAt(reply.value, "method"), "em_replace_sel");
    EXPECT_EQ(windowText(_edit), L"Hello bold new world");
    DWORD_PTR undone = 0;
    // The undo is sent straight to the control, with a five second limit so that a hung editor
    // cannot block the test.
    SendMessageTimeoutW(_edit, EM_UNDO, 0, 0, SMTO_ABORTIFHUNG, 5000, &undone);
    EXPECT_EQ(windowText(_edit), L"Hello brave new world") << "the replacement can be undone";
}

TEST_F(RealProgram, AMultiLineSelectionAsksFirstThenPastesAndKeepsTheClipboard) {
    // The range is 3 letters, 2 characters for CR LF and 3 letters, so [0, 8) covers "one\r\ntwo".
    ASSERT_NO_FATAL_FAILURE(openWithSelection(kNotepad, L"one\r\ntwo\r\nthree", 0, 8));
    const EncodableValue captured = capture();
    EXPECT_EQ(stringAt(captured, "text"), "one\r\ntwo");

    // Three control bytes, a space and six letters make the 10 bytes. A private format beside the
    // text shows whether more than plain text survives the paste.
    putOnClipboard(L"the user's own text", testFormat(), std::string("\x01\x02\x03 binary", 10));
    const ClipboardImage before = clipboardImage();

    // Without approval the call must stop at "paste_required" and leave the document as it was.
    // The same capture is then sent again with approval, so a refusal must not use it up.
    const engine::MethodReply refused = call("replaceSelection", sentBack(captured, "NEW", false));
    EXPECT_EQ(stringAt(refused.value, "code"), "paste_required");
    EXPECT_EQ(windowText(_edit), L"one\r\ntwo\r\nthree");

    const engine::MethodReply pasted = call("replaceSelection", sentBack(captured, "NEW", true));
    EXPECT_EQ(valueAt(pasted.value, "ok"), EncodableValue(true)) << stringAt(pasted.value, "message");
    EXPECT_EQ(stringAt(pasted.value, "method"), "clipboard_paste");
    EXPECT_EQ(valueAt(pasted.value, "clipboardRestored"), EncodableValue(true));
    EXPECT_EQ(windowText(_edit), L"NEW\r\nthree");
    // The image was taken before both calls, so this covers the refused attempt as well as the
    // paste.
    EXPECT_EQ(clipboardImage(), before) << "the clipboard holds what it held before";
    EXPECT_EQ(clipboardText(), L"the user's own text");
}

TEST_F(RealProgram, AChangedSelectionIsNotReplaced) {
    ASSERT_NO_FATAL_FAILURE(openWithSelection(kNotepad, L"alpha beta gamma", 0, 5));
    const EncodableValue captured = capture();
    // The document stays the same and only the selection moves, from "alpha" to "beta", which is
    // enough to make the capture stale.
    select(_edit, 6, 10);

    const engine::MethodReply validated = call("validateSelection", sentBack(captured, "", false));
    EXPECT_EQ(stringAt(validated.value, "code"), "selection_changed");
    // Allowing paste must not turn a changed selection into a paste over the wrong words.
    const engine::MethodReply replaced = call("replaceSelection", sentBack(captured, "omega", true));
    EXPECT_EQ(stringAt(replaced.value, "code"), "selection_changed");
    EXPECT_EQ(windowText(_edit), L"alpha beta gamma");
}

TEST_F(RealProgram, AClosedWindowIsGone) {
    ASSERT_NO_FATAL_FAILURE(openWithSelection(kNotepad, L"short lived", 0, 5));
    const EncodableValue captured = capture();
    // Destroying the program closes its window and waits for the process to end, so the captured
    // handles are stale before the next call. TearDown then finds an empty pointer.
    _program.reset();
    const engine::MethodReply validated = call("validateSelection", sentBack(captured, "", false));
    EXPECT_EQ(stringAt(validated.value, "code"), "target_gone");
    EXPECT_EQ(stringAt(validated.value, "message"), "The original window is no longer available.");
}

TEST_F(RealProgram, WithTheHostInFrontTheWindowInFrontAtStartIsRead) {
    ASSERT_NO_FATAL_FAILURE(openWithSelection(kNotepad, L"remembered text", 0, 10));
    EXPECT_EQ(_bridge->rememberedWindow(), _program->window());
    // The host window is created hidden, so it is shown before it is brought to the front.
    ShowWindow(_host, SW_SHOW);
    ASSERT_TRUE(bringToFront(_host));
    const EncodableValue reply = capture();
    // The host is in front now, so this text can only come from the window remembered when the
    // bridge was made.
    EXPECT_EQ(stringAt(reply, "text"), "remembered");
    EXPECT_EQ(stringAt(reply, "hwnd"), std::to_string(reinterpret_cast<std::uintptr_t>(_program->window())));
}

TEST_F(RealProgram, CapturesARichEditSelectionAcrossAParagraphBreak) {
    // Rich edit positions count the paragraph break as one: 5..13 is "one", the break, "line".
    ASSERT_NO_FATAL_FAILURE(openWithSelection(kWordPad, L"line one\r\nline two", 5, 13));
    const EncodableValue reply = capture();
    EXPECT_EQ(valueAt(reply, "ok"), EncodableValue(true)) << stringAt(reply, "message");
    // The break is one position in the control but comes back as CR LF, so 8 selected positions
    // give 9 characters.
    EXPECT_EQ(stringAt(reply, "text"), "one\r\nline");
    EXPECT_EQ(stringAt(reply, "className"), "RichEdit20W");
    EXPECT_EQ(stringAt(reply, "replaceStrategy"), "em_replace_sel");
}

TEST_F(RealProgram, ReplacesWordPadsSelectionNativelyAndByApprovedPaste) {
    // Positions 5 to 8 hold "one" in the first paragraph, with no break, so the native way is
    // open.
    ASSERT_NO_FATAL_FAILURE(openWithSelection(kWordPad, L"line one\r\nline two", 5, 8));
    const EncodableValue single = capture();
    const engine::MethodReply native = call("replaceSelection", sentBack(single, "ONE", false));
    EXPECT_EQ(stringAt(native.value, "method"), "em_replace_sel") << stringAt(native.value, "message");
    EXPECT_EQ(windowText(_edit), L"line ONE\r\nline two");

    putOnClipboard(L"kept", testFormat(), "kept bytes");
    const ClipboardImage before = clipboardImage();
    // "ONE" is as long as "one", so the earlier positions still hold: 5..13 now covers "ONE", the
    // break and "line".
    select(_edit, 5, 13);
    const EncodableValue multi = capture();
    const engine::MethodReply pasted = call("replaceSelection", sentBack(multi, "X", true));
    EXPECT_EQ(stringAt(pasted.value, "method"), "clipboard_paste") << stringAt(pasted.value, "message");
    // The pasted text takes the break with it, so "line ", "X" and " two" end up in a single
    // paragraph.
    EXPECT_EQ(windowText(_edit), L"line X two");
    EXPECT_EQ(clipboardImage(), before);
}

TEST_F(RealProgram, CopyTextLeavesExactlyTheText) {
    // This case starts no program, so it has to make the bridge itself.
    createBridge();
    putOnClipboard(L"old", testFormat(), "old bytes");
    const engine::MethodReply reply = call("copyText", EncodableValue(EncodableMap{
        {EncodableValue("text"), EncodableValue("copied \xE2\x9C\x93")}}));
    EXPECT_EQ(valueAt(reply.value, "ok"), EncodableValue(true));
    // The three UTF-8 bytes E2 9C 93 become the single character U+2713.
    EXPECT_EQ(clipboardText(), L"copied \u2713");
    const ClipboardImage image = clipboardImage();
    // The one entry shows that the earlier custom format was cleared too. Formats derived from the
    // text do not count, as clipboardImage leaves them out.
    ASSERT_EQ(image.size(), 1u);
    EXPECT_EQ(image[0].first, static_cast<UINT>(CF_UNICODETEXT));
}

}  // namespace
}  // namespace quillon::host::testing
