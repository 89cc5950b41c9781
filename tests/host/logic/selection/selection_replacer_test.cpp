/*
 * Drives the replacer against a scripted desktop and checks both the outcome it returns and the
 * trace it leaves. A test puts windows, selections and clipboard contents on `system`, builds a
 * request, runs it, then reads back the window text, the clipboard map and the event log, where
 * indexOf gives order and a count of 0 proves a step was not taken. Native writes come first: one
 * that cannot be made ends in pasteRequired. With allowPaste set, the same call can go on to a
 * paste that borrows the clipboard and then gives it back.
 */
#include "selection_test_fixture.h"

#include "host/logic/selection/key_chord_injector.h"
#include "host/logic/selection/selection_replacer.h"

#include <functional>

namespace quillon::host::testing {
namespace {

// Adds a request builder and a sample clipboard to the scripted desktop, so that a test spells out
// only what differs from the plain case.
class SelectionReplacement : public SelectionDesktop {
public:
    // The process id is the one addApp gives its window, so the ownership check passes unless a
    // test changes either side. allowPaste is left at its default, and tests that want the paste
    // set it themselves. "NEW" is the replacement the tests look for afterwards.
    SelectionRequest request(std::string text, std::string strategy, WindowHandle control = 0) {
        SelectionRequest r;
        r.window = kApp;
        r.controlWindow = control;
        r.text = std::move(text);
        r.processId = ScriptedSystem::kAppProcess;
        r.replaceStrategy = std::move(strategy);
        r.replacement = "NEW";
        return r;
    }
    // Builds a new replacer over the shared api on each call, so whatever carries over from one
    // call to the next lives in `system`.
    SelectionReplacer replacer() const { return SelectionReplacer(api); }
    // Two formats, because a restore that brought back just the text would then fail the
    // comparison of the whole map.
    const std::map<std::uint32_t, std::u16string> userClipboard{
        {kUnicodeTextFormat, u"the user's text"}, {kHtmlFormat, u"<b>kept</b>"}};
};

// ---------------------------------------------------------------------------------------------
// Validation.

struct ValidationCase {
    const char* name;
    // Runs after the window and the request exist and before validate, so a row can upset the
    // desktop, the system or the request.
    std::function<void(SelectionReplacement&, ScriptedSystem&, SelectionRequest&)> arrange;
    // An empty optional means that validation lets the request through.
    std::optional<SelectionError> expected;
};

class SelectionValidation : public SelectionReplacement, public ::testing::WithParamInterface<ValidationCase> {};

// The request names kEdit, but no such window exists until a row calls addEdit. Rows that don't
// add one therefore test validation with no edit text to compare against.
TEST_P(SelectionValidation, ChecksWindowProcessAndSelection) {
    addApp();
    SelectionRequest r = request("captured", "em_replace_sel", kEdit);
    GetParam().arrange(*this, system, r);
    EXPECT_EQ(replacer().validate(r), GetParam().expected);
}

// Rows fall into three groups: the window and its owner, then the text in an edit control or
// automation element, then Word's own selection. Text that can be read and differs gives
// selectionChanged. Having nothing to read is no error, as nothing_readable_passes shows.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectionValidation,
    ::testing::Values(
        ValidationCase{"no_window_handle", [](auto&, auto&, auto& r) { r.window = 0; }, SelectionError::targetGone},
        ValidationCase{"window_closed", [](auto&, auto& sys, auto&) { sys.closeWindow(ScriptedSystem::kApp); },
                       SelectionError::targetGone},
        ValidationCase{"window_now_owned_by_another_process",
                       [](auto&, auto&, auto& r) { r.processId = 999; }, SelectionError::windowChanged},
        ValidationCase{"process_zero_skips_the_check",
                       [](auto&, auto& sys, auto& r) {
                           // Both sides change here: the window now belongs to 999 and the request
                           // carries 0. A plain comparison would report windowChanged, so passing
                           // proves that 0 turns the check off.
                           r.processId = 0;
                           sys.window(ScriptedSystem::kApp).processId = 999;
                       },
                       std::nullopt},
        ValidationCase{"edit_selection_changed",
                       [](auto& desk, auto&, auto&) { desk.addEdit(u"something else", {0, 9}); },
                       SelectionError::selectionChanged},
        ValidationCase{"edit_selection_with_crlf_matches_lf",
                       [](auto& desk, auto&, auto& r) {
                           // The range 0 to 8 covers the whole text, since CR and LF count as one
                           // unit each: 3 + 2 + 3. The captured form has a bare LF and must still
                           // count as the same selection.
                           desk.addEdit(u"one\r\ntwo", {0, 8});
                           r.text = "one\ntwo";
                       },
                       std::nullopt},
        ValidationCase{"nothing_readable_passes", [](auto&, auto&, auto&) {}, std::nullopt},
        ValidationCase{"focused_text_pattern_changed",
                       [](auto& desk, auto&, auto&) {
                           // The text sits on the focused element that automationTree returns, not
                           // on the window's root element.
                           desk.automationTree(ScriptedSystem::kApp)->selectedRanges =
                               std::vector<std::u16string>{u"changed"};
                       },
                       SelectionError::selectionChanged},
        ValidationCase{"word_selection_with_paragraph_mark_matches",
                       [](auto&, auto& sys, auto& r) {
                           r.appKind = "word";
                           // The trailing CR is Word's paragraph mark. It is not part of the
                           // captured text and must not count as a change.
                           sys.word = {.running = true, .selection = u"captured\r"};
                       },
                       std::nullopt},
        ValidationCase{"word_selection_changed",
                       [](auto&, auto& sys, auto& r) {
                           r.appKind = "word";
                           // Same length as "captured" and different in the last letter only, so
                           // comparing lengths or a prefix would miss it.
                           sys.word = {.running = true, .selection = u"capturex"};
                       },
                       SelectionError::selectionChanged}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Native strategies.

TEST_F(SelectionReplacement, EditControlReplacesTheSelectionWithUndo) {
    addApp();
    // Offsets 6 to 11 select "world", which equals the request text, so the native write goes
    // ahead and leaves "Hello " in front of "NEW".
    addEdit(u"Hello world", {6, 11});
    const ReplaceOutcome outcome = replacer().replace(request("world", "em_replace_sel", kEdit));
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.method, "em_replace_sel");
    EXPECT_EQ(system.window(kEdit).text, u"Hello NEW");
    // The log writes handles in hex, so 101 is kEdit. The control must have the focus before its
    // selection is replaced.
    EXPECT_LT(system.indexOf("focus 101"), system.indexOf("replace-sel 101"));
    // Empty rather than false: the native path never borrowed the clipboard, so there is nothing
    // to report about giving it back.
    EXPECT_FALSE(outcome.clipboardRestored);
}

// Validation accepts this same CRLF and LF pair, but the native write is stricter and hands over
// to the paste without sending a replace message.
TEST_F(SelectionReplacement, EditControlSelectionWithCrLfIsNotReplacedNatively) {
    addApp();
    addEdit(u"one\r\ntwo", {0, 8});
    SelectionRequest r = request("one\ntwo", "em_replace_sel", kEdit);
    const ReplaceOutcome outcome = replacer().replace(r);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, SelectionError::pasteRequired);
    EXPECT_EQ(system.count("replace-sel"), 0);
}

TEST_F(SelectionReplacement, AnEmptyEditSelectionIsNotReplacedAtTheCaret) {
    addApp();
    // A caret at 3 with nothing selected. The control's whole text equals the request, so a check
    // against the full text instead of the selection would insert "NEW" in the middle of the word.
    addEdit(u"captured", {3, 3});
    const ReplaceOutcome outcome = replacer().replace(request("captured", "em_replace_sel", kEdit));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, SelectionError::pasteRequired);
    EXPECT_EQ(system.window(kEdit).text, u"captured");
}

TEST_F(SelectionReplacement, WordSelectionWithSoftBreaksAndCellMarksStillMatches) {
    addApp(u"C:\\Office\\WINWORD.EXE", u"OpusApp");
    // Shift+Enter line break and a table cell mark, as the application sends them back.
    system.word = {.running = true, .selection = u"line one\x0Bline two\r\x07"};
    // The soft break and the final CR and cell mark drop out of the comparison without leaving a
    // space, which is why "one" and "line" run together here.
    SelectionRequest r = request("line oneline two", "word_com");
    r.appKind = "word";
    const ReplaceOutcome outcome = replacer().replace(r);
    ASSERT_FALSE(outcome.error) << errorCode(*outcome.error);
    EXPECT_EQ(outcome.method, "word_com");
    EXPECT_EQ(system.word.selection, u"NEW");
}

TEST_F(SelectionReplacement, PowerPointWriteFailureAsksForThePaste) {
    addApp(u"C:\\Office\\POWERPNT.EXE", u"PPTFrameClass");
    // The selection matches, so the write is attempted and the scripted crash comes from the write
    // itself. The caller sees pasteRequired, the same answer as for a native write that was
    // refused.
    system.powerPoint = {.running = true, .selection = u"title", .writeOutcome = OfficeOutcome::crashed};
    SelectionRequest r = request("title", "powerpoint_com");
    r.appKind = "powerpoint";
    const ReplaceOutcome outcome = replacer().replace(r);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, SelectionError::pasteRequired);
}

// One focused field and whether the replacer may write to it.
struct ValueCase {
    const char* name;
    bool readOnly;
    std::uint32_t elementProcess;
    std::u16string value;
    // False means pasteRequired and no set-value call.
    bool written;
};

class ValuePatternWrite : public SelectionReplacement, public ::testing::WithParamInterface<ValueCase> {};

// The request text is "query". A field is written only if it is editable, belongs to the target
// process and holds exactly that text: "query!" is refused, because setting the value replaces the
// entire content and would lose the extra character.
TEST_P(ValuePatternWrite, WritesOnlyAnEditableFieldOfTheTargetHoldingTheText) {
    addApp(u"C:\\Apps\\msedge.exe");
    auto field = automationTree();
    // ElementValue takes the text first and the read-only flag second, the reverse of their order
    // in ValueCase.
    field->value = ElementValue{GetParam().value, GetParam().readOnly};
    field->processId = GetParam().elementProcess;
    const ReplaceOutcome outcome = replacer().replace(request("query", "value_pattern"));
    if (GetParam().written) {
        ASSERT_FALSE(outcome.error);
        EXPECT_EQ(outcome.method, "value_pattern");
        EXPECT_EQ(field->writtenValue, u"NEW");
    } else {
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(*outcome.error, SelectionError::pasteRequired);
        // Shows that the refusal came before the write and is not a write that failed.
        EXPECT_EQ(system.count("set-value"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValuePatternWrite,
    ::testing::Values(ValueCase{"editable_field", false, ScriptedSystem::kAppProcess, u"query", true},
                      ValueCase{"read_only_field", true, ScriptedSystem::kAppProcess, u"query", false},
                      ValueCase{"field_of_another_program", false, ScriptedSystem::kOtherProcess, u"query", false},
                      ValueCase{"value_differs", false, ScriptedSystem::kAppProcess, u"query!", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The controlled paste.

TEST_F(SelectionReplacement, PasteNeedsTheUsersApprovalAndTouchesNothingWithoutIt) {
    addApp();
    system.clipboard = userClipboard;
    const ReplaceOutcome outcome = replacer().replace(request("x", "clipboard_paste"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, SelectionError::pasteRequired);
    EXPECT_EQ(system.count("open-clipboard"), 0);
    EXPECT_EQ(system.count("activate"), 0);
    EXPECT_TRUE(system.sentKeys.empty());
}

TEST_F(SelectionReplacement, ApprovedPasteIntoAnEditControlUsesThePasteMessage) {
    addApp();
    addEdit(u"one\r\ntwo", {0, 8});
    system.clipboard = userClipboard;
    // Asks for the native strategy, which the CRLF text rules out. With the paste approved, the
    // same call goes on to it, and the outcome names the method that was really used.
    SelectionRequest r = request("one\ntwo", "em_replace_sel", kEdit);
    r.allowPaste = true;
    const ReplaceOutcome outcome = replacer().replace(r);
    ASSERT_FALSE(outcome.error) << errorCode(*outcome.error);
    EXPECT_EQ(outcome.method, "clipboard_paste");
    // The optional must hold a value before the next line reads it.
    ASSERT_TRUE(outcome.clipboardRestored);
    EXPECT_TRUE(*outcome.clipboardRestored);
    EXPECT_EQ(system.window(kEdit).text, u"NEW");
    EXPECT_TRUE(system.sentKeys.empty()) << "an edit control needs no keystroke";
    EXPECT_EQ(system.clipboard, userClipboard);
    // The search for the close starts at the offer, so an earlier close cannot be taken for it.
    // The transient mark has to be set while the clipboard is still open with the new text.
    EXPECT_LT(system.indexOf("mark-transient"), system.indexOf("close-clipboard", system.indexOf("offer-clipboard")));
    // Restoring before the target has read the offer would make it paste the user's old clipboard
    // text.
    EXPECT_GT(system.indexOf("restore-clipboard"), system.indexOf("offer-taken"));
}

TEST_F(SelectionReplacement, ApprovedPasteByKeystrokeRestoresTheClipboardOnlyAfterTheTargetReadIt) {
    addApp(u"C:\\Apps\\chrome.exe", u"Chrome_WidgetWin_1");
    // Makes the window react to Ctrl+V, the only route here because the request names no edit
    // control.
    system.window(kApp).pastesOnChord = true;
    system.clipboard = userClipboard;
    SelectionRequest r = request("x", "clipboard_paste");
    r.allowPaste = true;
    const ReplaceOutcome outcome = replacer().replace(r);
    ASSERT_FALSE(outcome.error) << errorCode(*outcome.error);
    EXPECT_EQ(outcome.method, "clipboard_paste");
    EXPECT_EQ(system.count("chord V"), 1);
    const int taken = system.indexOf("offer-taken");
    // Needed before the comparisons below: with a negative index for a missing event, "restored
    // after taken" would hold without any paste.
    ASSERT_GE(taken, 0);
    EXPECT_GT(taken, system.indexOf("chord V"));
    EXPECT_GT(system.indexOf("restore-clipboard"), taken);
    // A second restore could overwrite something the user copied in the meantime.
    EXPECT_EQ(system.count("restore-clipboard"), 1);
    EXPECT_TRUE(system.transientMarked == false) << "the restored clipboard is the user's, unmarked";
    EXPECT_EQ(system.clipboard, userClipboard);
    EXPECT_TRUE(*outcome.clipboardRestored);
}

TEST_F(SelectionReplacement, NoCtrlVWhenNoWindowCameToTheFront) {
    addApp(u"C:\\Apps\\chrome.exe", u"Chrome_WidgetWin_1");
    system.window(kApp).pastesOnChord = true;
    // The target refuses to come forward while another window that does react to Ctrl+V stays in
    // front. A chord sent anyway would put the text into the wrong program, and the log would show
    // "pasted".
    system.window(kApp).acceptsActivation = false;
    system.addWindow({.handle = kOther, .processId = ScriptedSystem::kOtherProcess, .className = u"Other",
                      .pastesOnChord = true});
    system.foreground = kOther;
    system.clipboard = userClipboard;
    SelectionRequest r = request("x", "clipboard_paste");
    r.allowPaste = true;
    const ReplaceOutcome outcome = replacer().replace(r);
    ASSERT_TRUE(outcome.error);
    // pasteFailed, not pasteRequired: approval was already given, so asking for it again would not
    // help.
    EXPECT_EQ(*outcome.error, SelectionError::pasteFailed);
    EXPECT_TRUE(system.sentKeys.empty());
    EXPECT_EQ(system.count("pasted"), 0);
    EXPECT_EQ(system.clipboard, userClipboard);
}

TEST_F(SelectionReplacement, NoCtrlVWhileTheUserHoldsAModifier) {
    addApp(u"C:\\Apps\\chrome.exe", u"Chrome_WidgetWin_1");
    system.window(kApp).pastesOnChord = true;
    // With Alt held down, an injected Ctrl+V would reach the target as Ctrl+Alt+V, which is a
    // different shortcut. No key may be sent, and the clipboard must end up as it was.
    system.keyDownForQueries[KeyChordInjector::kVirtualKeyAlt] = -1;
    system.clipboard = userClipboard;
    SelectionRequest r = request("x", "clipboard_paste");
    r.allowPaste = true;
    const ReplaceOutcome outcome = replacer().replace(r);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, SelectionError::pasteFailed);
    EXPECT_TRUE(system.sentKeys.empty());
    EXPECT_EQ(system.clipboard, userClipboard);
}

// The window is in front but pastesOnChord is not set, so the chord goes out once and nobody takes
// the offer. The wait must end within 3000 ms of scripted time, with the user's clipboard back in
// place.
TEST_F(SelectionReplacement, APasteTheTargetNeverReadsFailsAfterABoundedWait) {
    addApp(u"C:\\Apps\\chrome.exe", u"Chrome_WidgetWin_1");
    system.clipboard = userClipboard;
    SelectionRequest r = request("x", "clipboard_paste");
    r.allowPaste = true;
    // Read just before the call, so that only the time spent in replace counts.
    const auto before = system.elapsed;
    const ReplaceOutcome outcome = replacer().replace(r);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, SelectionError::pasteFailed);
    EXPECT_EQ(system.count("chord V"), 1);
    EXPECT_LE(system.elapsed - before, std::chrono::milliseconds(3000));
    EXPECT_EQ(system.clipboard, userClipboard);
}

TEST_F(SelectionReplacement, ASlowControlStillGetsItsPasteBeforeTheClipboardComesBack) {
    struct Case {
        // Number of sleeps before the control reads the clipboard; the row with -1 never reads it.
        int readsAfterSleeps;
        bool pasted;
    };
    for (const Case c : {Case{3, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.readsAfterSleeps);
        // Both rounds share one system. Without dropping the old control and its events, indexOf
        // in the second round could find entries from the first.
        system.closeWindow(kEdit);
        system.events.clear();
        addApp();
        FakeWindow& edit = addEdit(u"x", {0, 1});
        // A timed-out paste message does not settle the matter: the control may still read the
        // offer later. The replacer has to keep waiting, and the actual read decides between
        // success and pasteFailed.
        edit.pasteMessageTimesOut = true;
        edit.readsPasteAfterSleeps = c.readsAfterSleeps;
        system.clipboard = userClipboard;
        SelectionRequest r = request("x", "clipboard_paste", kEdit);
        r.allowPaste = true;
        const ReplaceOutcome outcome = replacer().replace(r);
        EXPECT_EQ(outcome.error.has_value(), !c.pasted);
        EXPECT_EQ(system.window(kEdit).text, c.pasted ? u"NEW" : u"x");
        if (c.pasted) {
            EXPECT_GT(system.indexOf("restore-clipboard"), system.indexOf("offer-taken"));
        }
        EXPECT_EQ(system.clipboard, userClipboard);
    }
}

TEST_F(SelectionReplacement, APasteWithoutACopyOfTheClipboardIsNotAttempted) {
    addApp();
    addEdit(u"x", {0, 1});
    // Enough failures to outlast the attempts made during one call. If the user's clipboard cannot
    // be copied first, it could not be given back, so neither the activation nor the paste message
    // may happen.
    system.failingOpens = 1000;
    SelectionRequest r = request("x", "clipboard_paste", kEdit);
    r.allowPaste = true;
    const ReplaceOutcome outcome = replacer().replace(r);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, SelectionError::pasteFailed);
    EXPECT_EQ(system.count("paste-message"), 0);
    EXPECT_EQ(system.count("activate"), 0);
}

TEST_F(SelectionReplacement, AFailedAllocationGivesTheClipboardBack) {
    addApp();
    addEdit(u"x", {0, 1});
    system.clipboard = userClipboard;
    // The clipboard opens, but memory for the new text cannot be had. No paste message may follow,
    // and the user's two formats must be there afterwards.
    system.failAllocation = true;
    SelectionRequest r = request("x", "clipboard_paste", kEdit);
    r.allowPaste = true;
    const ReplaceOutcome outcome = replacer().replace(r);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, SelectionError::pasteFailed);
    EXPECT_EQ(system.count("paste-message"), 0);
    EXPECT_EQ(system.clipboard, userClipboard);
}

TEST_F(SelectionReplacement, APasteThatCouldNotGiveEverythingBackSaysSo) {
    addApp();
    addEdit(u"x", {0, 1});
    system.clipboard = userClipboard;
    system.clipboard[0x0080] = u"owner-drawn";
    // This format is on the clipboard but cannot be copied, so it is lost once the new text is
    // offered. The paste itself still succeeds, and the loss shows only in clipboardRestored,
    // which holds false instead of being empty.
    system.uncopyableFormats = {0x0080};
    SelectionRequest r = request("x", "clipboard_paste", kEdit);
    r.allowPaste = true;
    const ReplaceOutcome outcome = replacer().replace(r);
    ASSERT_FALSE(outcome.error);
    ASSERT_TRUE(outcome.clipboardRestored);
    EXPECT_FALSE(*outcome.clipboardRestored);
}

// ---------------------------------------------------------------------------------------------
// copyText.

TEST_F(SelectionReplacement, CopyTextLeavesOnlyTheNewText) {
    system.clipboard = userClipboard;
    EXPECT_FALSE(replacer().copyText("copied \xE2\x82\xAC"));
    EXPECT_EQ(system.clipboard, (std::map<std::uint32_t, std::u16string>{{kUnicodeTextFormat, u"copied \u20AC"}}));
    EXPECT_FALSE(replacer().copyText(""));
    EXPECT_EQ(system.clipboard.at(kUnicodeTextFormat), u"");
}

TEST_F(SelectionReplacement, CopyTextTriesTheClipboardOnce) {
    // Just one open fails, so a second try would succeed. Getting the error, with one failed open
    // in the log, proves there was no retry.
    system.failingOpens = 1;
    EXPECT_EQ(replacer().copyText("x"), SelectionError::clipboardOpenFailed);
    EXPECT_EQ(system.count("open-clipboard failed"), 1);
    system.failAllocation = true;
    EXPECT_EQ(replacer().copyText("x"), SelectionError::clipboardAllocationFailed);
    // The second call gets past the open and fails on memory. It must still close the clipboard,
    // or other programs could not open it.
    EXPECT_FALSE(system.clipboardOpen);
}

}  // namespace
}  // namespace quillon::host::testing
