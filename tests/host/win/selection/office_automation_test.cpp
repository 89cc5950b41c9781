// The Office way in, against a second process that registers "Word.Application" or
// "PowerPoint.Application" in the running object table (fake_office_server.cpp) and is named
// winword.exe or powerpnt.exe like the real programs.
#include "wine_desktop.h"

namespace quillon::host::testing {
namespace {

using engine::EncodableValue;

// Each case puts the would-be document selection into the fake program's Static control, drives
// the bridge over the channel, and reads the same control back to see what automation did to it.
class OfficeProgram : public SelectionChannelFixture {
protected:
    // The assertions here only leave this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the case as well.
    void open(const wchar_t* exe, const wchar_t* kind, const std::wstring& selection) {
        // The quotes keep a folder with spaces in one argument. For Word, start waits for a title
        // ending in "Fake Word ready", so a window that appears earlier is not taken.
        _program = RunningProgram::start(L"\"" + testFolder() + L"office_fakes\\" + exe + L"\"",
                                         std::wstring(kind) + L" ready");
        ASSERT_TRUE(_program) << "the fake Office program did not start";
        _selection = _program->child(L"Static");
        ASSERT_NE(_selection, nullptr);
        setWindowText(_selection, selection);
        ASSERT_TRUE(bringToFront(_program->window()));
        // The bridge comes last because it remembers the window in front when it is made.
        createBridge();
    }
    HWND _selection = nullptr;
};

TEST_F(OfficeProgram, WordSelectionIsReadAndReplacedThroughAutomation) {
    ASSERT_NO_FATAL_FAILURE(open(L"winword.exe", L"Fake Word", L"Hello from Word\r"));
    const engine::MethodReply captured = call("captureSelection");
    EXPECT_EQ(valueAt(captured.value, "ok"), EncodableValue(true)) << stringAt(captured.value, "message");
    EXPECT_EQ(stringAt(captured.value, "text"), "Hello from Word") << "the paragraph mark is trimmed";
    EXPECT_EQ(stringAt(captured.value, "captureMethod"), "word_com");
    EXPECT_EQ(stringAt(captured.value, "replaceStrategy"), "word_com");
    EXPECT_EQ(stringAt(captured.value, "appKind"), "word");

    // Paste is not allowed here, so a success has to come from automation.
    const engine::MethodReply replaced = call("replaceSelection", sentBack(captured.value, "Replaced", false));
    EXPECT_EQ(stringAt(replaced.value, "method"), "word_com") << stringAt(replaced.value, "message");
    EXPECT_EQ(windowText(_selection), L"Replaced");
}

TEST_F(OfficeProgram, AWordSelectionWithSoftBreaksStillMatchesWhenSentBack) {
    // The text holds a vertical tab as the soft break and ends in a paragraph mark and a 0x07.
    // sentBack drops control characters other than tab and line feed, so the text sent back can
    // differ from the control's and must still count as the same selection.
    ASSERT_NO_FATAL_FAILURE(open(L"winword.exe", L"Fake Word", L"first\x0Bsecond\r\x07"));
    const engine::MethodReply captured = call("captureSelection");
    const engine::MethodReply replaced = call("replaceSelection", sentBack(captured.value, "one line", false));
    EXPECT_EQ(stringAt(replaced.value, "method"), "word_com") << stringAt(replaced.value, "message");
    EXPECT_EQ(windowText(_selection), L"one line");
}

TEST_F(OfficeProgram, AChangedWordSelectionIsNotReplaced) {
    ASSERT_NO_FATAL_FAILURE(open(L"winword.exe", L"Fake Word", L"original"));
    const engine::MethodReply captured = call("captureSelection");
    setWindowText(_selection, L"something else");
    // Paste is allowed on purpose: approval must not get a changed selection overwritten.
    const engine::MethodReply replaced = call("replaceSelection", sentBack(captured.value, "X", true));
    EXPECT_EQ(stringAt(replaced.value, "code"), "selection_changed");
    EXPECT_EQ(windowText(_selection), L"something else");
}

TEST_F(OfficeProgram, AnEmptyWordSelectionNeverTouchesTheClipboard) {
    // A lone paragraph mark counts as no selection once it is trimmed.
    ASSERT_NO_FATAL_FAILURE(open(L"winword.exe", L"Fake Word", L"\r"));
    putOnClipboard(L"untouched", testFormat(), "bytes");
    // Windows raises this number whenever the clipboard changes, so an equal value also rules out
    // a copy followed by a perfect restore, which comparing contents would miss.
    const DWORD sequence = GetClipboardSequenceNumber();
    const engine::MethodReply captured = call("captureSelection");
    EXPECT_EQ(stringAt(captured.value, "code"), "empty_selection");
    EXPECT_EQ(GetClipboardSequenceNumber(), sequence);
}

TEST_F(OfficeProgram, PowerPointSelectionIsReadThroughTheShapeRange) {
    ASSERT_NO_FATAL_FAILURE(open(L"powerpnt.exe", L"Fake PowerPoint", L"Slide title"));
    const engine::MethodReply captured = call("captureSelection");
    EXPECT_EQ(stringAt(captured.value, "text"), "Slide title") << stringAt(captured.value, "message");
    EXPECT_EQ(stringAt(captured.value, "captureMethod"), "powerpoint_com");
    EXPECT_EQ(stringAt(captured.value, "appKind"), "powerpoint");
    // Paste is again not allowed, so the new title must arrive through automation.
    const engine::MethodReply replaced = call("replaceSelection", sentBack(captured.value, "New title", false));
    EXPECT_EQ(stringAt(replaced.value, "method"), "powerpoint_com") << stringAt(replaced.value, "message");
    EXPECT_EQ(windowText(_selection), L"New title");
}

}  // namespace
}  // namespace quillon::host::testing
