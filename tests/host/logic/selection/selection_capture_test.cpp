/*
 * Checks which source of text a capture settles on, which replace strategy it records with the
 * text, and which error it gives when there is nothing to read or reading is refused. An arrange
 * step scripts the windows, automation elements and Office state, then capture() runs once and the
 * test compares the outcome. Tests about things that must not happen also look at the recorded
 * events and sent keys, because a right-looking outcome does not show what was touched on the way.
 * Many of them script a tempting answer to Ctrl+C, so that a wrong fallback would show up as text.
 */
#include "selection_test_fixture.h"

#include "host/logic/selection/selection_text.h"

#include <functional>

namespace quillon::host::testing {
namespace {

// ---------------------------------------------------------------------------------------------
// Which strategy wins for which window and element.

struct StrategyCase {
    // Becomes the last part of the test's name, so it has to be unique within the table and made
    // of letters, digits and underscores.
    const char* name;
    // The table is built before any fixture object exists, so the desktop and its system are
    // handed in when the test body runs.
    std::function<void(SelectionDesktop&, ScriptedSystem&)> arrange;
    std::string text;
    std::string captureMethod;
    std::string replaceStrategy;
    // The native control behind the text. It is 0 in the rows where the text comes from Office,
    // from the focused element or its ancestor, or from a clipboard copy.
    WindowHandle controlWindow;
};

class CaptureStrategy : public SelectionDesktop, public ::testing::WithParamInterface<StrategyCase> {};

TEST_P(CaptureStrategy, PicksTheFirstStrategyThatYieldsText) {
    GetParam().arrange(*this, system);
    const CaptureOutcome outcome = capture();
    // Stops here on failure, so the fields of a failed capture are not compared. The message is
    // evaluated only when the assertion fails, which is when the error holds a value.
    ASSERT_FALSE(outcome.error) << errorCode(*outcome.error);
    EXPECT_EQ(outcome.selection.text, GetParam().text);
    EXPECT_EQ(outcome.selection.captureMethod, GetParam().captureMethod);
    EXPECT_EQ(outcome.selection.replaceStrategy, GetParam().replaceStrategy);
    // The flag follows from the strategy: word_com, powerpoint_com, em_replace_sel and
    // value_pattern count as native, and clipboard_paste does not.
    EXPECT_EQ(outcome.selection.canNativeReplace, GetParam().replaceStrategy != "clipboard_paste");
    EXPECT_EQ(outcome.selection.controlWindow, GetParam().controlWindow);
    // The window stays the top-level application even where the control is its child edit.
    EXPECT_EQ(outcome.selection.window, ScriptedSystem::kApp);
    // Expected in every row, also where the text did not come from the clipboard, so a true value
    // is no sign that a copy took place.
    EXPECT_TRUE(outcome.selection.clipboardRestored);
}

// Must equal the handle that addEdit gives its window, since the rows below expect that window as
// the control.
constexpr WindowHandle kEditHandle = 0x101;

INSTANTIATE_TEST_SUITE_P(
    Table, CaptureStrategy,
    ::testing::Values(
        StrategyCase{"word_automation_trims_the_paragraph_mark",
                     [](auto& desk, auto& sys) {
                         desk.addApp(u"C:\\Office\\WINWORD.EXE", u"OpusApp");
                         // Word ends a selected paragraph with a carriage return. It is dropped,
                         // so "Hello\r" is captured as "Hello".
                         sys.word = {.running = true, .selection = u"Hello\r"};
                     },
                     "Hello", "word_com", "word_com", 0},
        StrategyCase{"powerpoint_automation",
                     [](auto& desk, auto& sys) {
                         desk.addApp(u"C:\\Office\\POWERPNT.EXE", u"PPTFrameClass");
                         sys.powerPoint = {.running = true, .selection = u"Slide title"};
                     },
                     "Slide title", "powerpoint_com", "powerpoint_com", 0},
        StrategyCase{"word_not_running_reads_the_text_pattern",
                     [](auto& desk, auto&) {
                         desk.addApp(u"C:\\Office\\winword.exe", u"OpusApp");
                         // Word is not marked as running, so its automation gives no text and the
                         // text pattern is read. The replace strategy is still word_com: it
                         // follows from the application, not from how the text was captured. The
                         // lower-case image name is recognised as well.
                         desk.automationTree()->selectedRanges = std::vector<std::u16string>{u"from automation"};
                     },
                     "from automation", "uia_textpattern", "word_com", 0},
        StrategyCase{"text_pattern_of_a_focused_ancestor",
                     [](auto& desk, auto& sys) {
                         desk.addApp();
                         auto focused = desk.automationTree();
                         auto document = sys.addElement({.window = ScriptedSystem::kApp,
                                                         .selectedRanges = std::vector<std::u16string>{u"doc text"}});
                         // Put the document between the window and the focused element.
                         focused->parent = document.get();
                     },
                     "doc text", "uia_textpattern", "clipboard_paste", 0},
        StrategyCase{"text_pattern_of_the_window_subtree",
                     [](auto& desk, auto& sys) {
                         desk.addApp();
                         // Set by hand because this row needs a tree without a focused element,
                         // which leaves the window's own subtree as the place to search.
                         sys.automation = true;
                         auto root = sys.addElement({.window = ScriptedSystem::kApp});
                         sys.windowElements[ScriptedSystem::kApp] = root;
                         // A text pattern with an empty range comes first, so the search must go
                         // on past it to reach "second".
                         sys.addElement({.selectedRanges = std::vector<std::u16string>{u""}}, root.get());
                         sys.addElement({.selectedRanges = std::vector<std::u16string>{u"second"}}, root.get());
                     },
                     "second", "uia_textpattern", "clipboard_paste", ScriptedSystem::kApp},
        StrategyCase{"edit_control_selection",
                     [](auto& desk, auto&) {
                         desk.addApp(u"C:\\Windows\\notepad.exe", u"Notepad");
                         // Positions are half-open: 6 to 11 in "Hello world" covers "world".
                         desk.addEdit(u"Hello world", {6, 11});
                     },
                     "world", "em_getsel", "em_replace_sel", kEditHandle},
        StrategyCase{"rich_edit_counts_a_paragraph_break_as_one_position",
                     [](auto& desk, auto&) {
                         desk.addApp(u"C:\\Apps\\wordpad.exe", u"WordPadClass");
                         // With the break counted as one position, e is 2, the break 3, t 4, w 5,
                         // o 6 and the space 7, so 2 to 7 is "e\r\ntwo". Plain string indices
                         // would stop one character early, at "e\r\ntw".
                         desk.addEdit(u"one\r\ntwo three", {2, 7}, u"RichEdit20W");
                     },
                     "e\r\ntwo", "em_getsel", "em_replace_sel", kEditHandle},
        StrategyCase{"clipboard_copy_as_last_resort",
                     [](auto& desk, auto& sys) {
                         desk.addApp(u"C:\\Apps\\chrome.exe", u"Chrome_WidgetWin_1");
                         // Only the chord is scripted. The window ignores the copy message, so the
                         // text has to come from Ctrl+C.
                         sys.window(ScriptedSystem::kApp).copiesOnChord = u"copied text";
                     },
                     "copied text", "clipboard", "clipboard_paste", 0},
        StrategyCase{"field_without_native_window_whose_value_is_the_selection",
                     [](auto& desk, auto&) {
                         desk.addApp(u"C:\\Apps\\msedge.exe", u"Chrome_WidgetWin_1");
                         auto field = desk.automationTree();
                         field->selectedRanges = std::vector<std::u16string>{u"query"};
                         // The selection is the whole value, so setting the value replaces exactly
                         // the selected text and value_pattern can be chosen.
                         field->value = ElementValue{u"query"};
                     },
                     "query", "uia_textpattern", "value_pattern", 0},
        StrategyCase{"field_with_a_longer_value",
                     [](auto& desk, auto&) {
                         desk.addApp(u"C:\\Apps\\msedge.exe", u"Chrome_WidgetWin_1");
                         auto field = desk.automationTree();
                         field->selectedRanges = std::vector<std::u16string>{u"query"};
                         // Setting the value here would also wipe out " and more", so the strategy
                         // has to be a paste over the selection.
                         field->value = ElementValue{u"query and more"};
                     },
                     "query", "uia_textpattern", "clipboard_paste", 0},
        StrategyCase{"native_edit_replaces_natively_whatever_its_value",
                     [](auto& desk, auto&) {
                         desk.addApp();
                         desk.addEdit(u"abc", {0, 3});
                         // The value equals the selection, which would allow value_pattern, but
                         // the edit control takes precedence.
                         desk.automationTree(kEditHandle)->value = ElementValue{u"abc"};
                     },
                     "abc", "em_getsel", "em_replace_sel", kEditHandle}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Password fields.

struct PasswordCase {
    const char* name;
    std::u16string className;
    // The bit 0x20 means a password only together with an edit or rich edit class. The tree view
    // and button rows carry the same bit and must be accepted.
    std::uint32_t style;
    // This alone is enough for a refusal, as the first row shows with a style of 0.
    bool automationSaysPassword;
    bool refused;
};

class PasswordRefusal : public SelectionDesktop, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordRefusal, RefusesPasswordFieldsAndNothingElse) {
    addApp();
    // The selection covers all six characters of "secret", so a read that slipped through would
    // have something to return.
    system.addWindow({.handle = kEdit,
                      .parent = kApp,
                      .processId = ScriptedSystem::kAppProcess,
                      .className = GetParam().className,
                      .style = GetParam().style,
                      .text = u"secret",
                      .selection = EditSelection{0, 6}});
    automationTree(kEdit)->password = GetParam().automationSaysPassword;
    // Gives the accepted rows a text to fall back on, so that they do not end in an emptySelection
    // error.
    system.window(kApp).copiesOnChord = u"copied";

    const CaptureOutcome outcome = capture();
    if (GetParam().refused) {
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(*outcome.error, SelectionError::password);
        // The error alone would not show whether the field was read before it was refused, so the
        // events are checked too.
        EXPECT_EQ(system.count("get-sel"), 0) << "nothing is read from a refused field";
        EXPECT_EQ(system.count("open-clipboard"), 0);
    } else {
        EXPECT_FALSE(outcome.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PasswordRefusal,
    ::testing::Values(PasswordCase{"automation_is_password", u"Edit", 0, true, true},
                      PasswordCase{"edit_with_password_style", u"Edit", 0x20, false, true},
                      PasswordCase{"rich_edit_with_password_style", u"RICHEDIT50W", 0x20, false, true},
                      PasswordCase{"tree_view_with_the_same_bit", u"SysTreeView32", 0x20, false, false},
                      PasswordCase{"button_with_the_same_bit", u"Button", 0x20, false, false},
                      PasswordCase{"plain_edit", u"Edit", 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Without automation there is no focused element to report a password, and the styled edit is
// passed over instead. No other source has text, so the outcome is emptySelection and not
// password.
TEST_F(SelectionDesktop, APasswordStyledEditFoundWithoutAutomationIsNotRead) {
    addApp();
    system.addWindow({.handle = kEdit, .parent = kApp, .processId = ScriptedSystem::kAppProcess,
                      .className = u"Edit", .style = 0x20, .text = u"secret", .selection = EditSelection{0, 6}});
    const CaptureOutcome outcome = capture();
    EXPECT_EQ(system.count("get-sel"), 0);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, SelectionError::emptySelection);
}

// ---------------------------------------------------------------------------------------------
// The target window.

TEST_F(SelectionDesktop, WithTheHostInFrontTheRememberedWindowIsRead) {
    addApp(u"C:\\Windows\\notepad.exe");
    addEdit(u"remembered", {0, 10});
    // Has to come before the host moves to the front: it remembers the window that is in front at
    // this moment, and with the host there it would remember nothing.
    tracker.rememberCurrent();
    system.foreground = ScriptedSystem::kHost;
    const CaptureOutcome outcome = capture();
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.selection.window, kApp);
    EXPECT_EQ(outcome.selection.text, "remembered");
}

struct NoTargetCase {
    const char* name;
    // Also receives the tracker, because one row needs a window that was remembered and then
    // closed.
    std::function<void(SelectionDesktop&, ScriptedSystem&, ForegroundTracker&)> arrange;
};

class CaptureNoTarget : public SelectionDesktop, public ::testing::WithParamInterface<NoTargetCase> {};

TEST_P(CaptureNoTarget, AnswersNoTargetWithoutAForeignWindow) {
    GetParam().arrange(*this, system, tracker);
    const CaptureOutcome outcome = capture();
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, SelectionError::noTarget);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CaptureNoTarget,
    ::testing::Values(
        NoTargetCase{"host_in_front_nothing_remembered",
                     [](auto&, auto& sys, auto&) { sys.foreground = ScriptedSystem::kHost; }},
        NoTargetCase{"nothing_in_front", [](auto&, auto& sys, auto&) { sys.foreground = 0; }},
        NoTargetCase{"remembered_window_closed",
                     [](auto& desk, auto& sys, auto& remembered) {
                         desk.addApp();
                         remembered.rememberCurrent();
                         // The tracker still holds the handle, but the window behind it is gone.
                         // The capture must notice this and not try to read it.
                         sys.closeWindow(ScriptedSystem::kApp);
                         sys.foreground = ScriptedSystem::kHost;
                     }},
        NoTargetCase{"host_dialog_in_front",
                     [](auto&, auto& sys, auto&) {
                         // The handle differs from the host's main window, so only the process id
                         // tells that this dialog belongs to the host.
                         sys.addWindow({.handle = 0x30, .processId = sys.ownProcessId, .className = u"#32770"});
                         sys.foreground = 0x30;
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// What the context holds.

TEST_F(SelectionDesktop, ContextFieldsWithoutAnAutomationElement) {
    addApp(u"C:\\Windows\\NOTEPAD.EXE", u"Notepad");
    system.window(kApp).title = std::u16string(600, u'T');
    addEdit(u"Hello", {0, 5});
    const CaptureOutcome outcome = capture();
    ASSERT_FALSE(outcome.error);
    const CapturedSelection& s = outcome.selection;
    // The 600-character title is cut to 511.
    EXPECT_EQ(s.windowTitle.size(), 511u);
    EXPECT_EQ(s.processId, ScriptedSystem::kAppProcess);
    // The name is the last part of the image path, in lower case.
    EXPECT_EQ(s.processName, "notepad.exe");
    EXPECT_EQ(s.appKind, "notepad");
    // The class is that of the edit control, not the "Notepad" class of its top-level window.
    EXPECT_EQ(s.className, "Edit");
    EXPECT_EQ(s.automationId, "");
    EXPECT_EQ(s.runtimeId, "");
    EXPECT_EQ(s.selStart, 0);
    EXPECT_EQ(s.selEnd, 5);
}

TEST_F(SelectionDesktop, AProcessWhoseImageCannotBeReadIsGeneric) {
    addApp();
    // Must follow addApp, which would otherwise leave a path to be found. The missing path costs
    // only the process name and the application kind; the text is still captured.
    system.imagePaths.clear();
    addEdit(u"x", {0, 1});
    const CaptureOutcome outcome = capture();
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.selection.processName, "");
    EXPECT_EQ(outcome.selection.appKind, "generic");
}

TEST_F(SelectionDesktop, ContextFieldsFromTheFocusedElement) {
    addApp();
    auto focused = automationTree();
    focused->automationId = u"searchBox";
    focused->runtimeId = {42, -7, 3};
    focused->selectedRanges = std::vector<std::u16string>{u"part one ", u"part two"};
    const CaptureOutcome outcome = capture();
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.selection.text, "part one part two") << "ranges join without separators";
    EXPECT_EQ(outcome.selection.automationId, "searchBox");
    // The parts are written as signed decimals with commas and no spaces.
    EXPECT_EQ(outcome.selection.runtimeId, "42,-7,3");
    EXPECT_EQ(outcome.selection.controlWindow, 0u);
    // The focused element brings no control window, so the class is that of the top-level window.
    EXPECT_EQ(outcome.selection.className, "AppFrame");
}

TEST_F(SelectionDesktop, AFocusedElementInAnotherWindowIsNotUsed) {
    addApp();
    system.addWindow({.handle = kOther, .processId = ScriptedSystem::kOtherProcess, .className = u"Other"});
    system.automation = true;
    auto root = system.addElement({.window = kApp});
    system.windowElements[kApp] = root;
    // The focus sits in another application and offers text. Using it would pair text from one
    // window with the handle of another, so "elsewhere" must not be captured.
    system.systemFocus = system.addElement(
        {.window = kOther, .focused = true, .selectedRanges = std::vector<std::u16string>{u"elsewhere"}});
    system.window(kApp).copiesOnChord = u"mine";
    const CaptureOutcome outcome = capture();
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.selection.text, "mine");
}

TEST_F(SelectionDesktop, TheStrategyComparesTheCutText) {
    addApp(u"C:\\Apps\\msedge.exe");
    // Two halves together exceed the limit by about ten characters, so the captured text is cut
    // and no longer equals the field's value.
    const std::u16string half(kMaxCapturedBytes / 2 + 5, u'x');
    auto field = automationTree();
    field->selectedRanges = std::vector<std::u16string>{half, half};
    field->value = ElementValue{half + half};
    const CaptureOutcome outcome = capture();
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.selection.text.size(), kMaxCapturedBytes);
    // Compared before the cut, the two would match and value_pattern would be chosen, replacing
    // the whole field although only its beginning was captured.
    EXPECT_EQ(outcome.selection.replaceStrategy, "clipboard_paste");
}

// ---------------------------------------------------------------------------------------------
// When the clipboard is not used.

TEST_F(SelectionDesktop, WordWithNothingSelectedNeverTouchesTheClipboard) {
    addApp(u"C:\\Office\\WINWORD.EXE", u"OpusApp");
    // Only the paragraph mark is selected, so nothing is left once it is dropped. Word did answer,
    // and that rules out a clipboard copy.
    system.word = {.running = true, .selection = u"\r"};
    system.window(kApp).copiesOnChord = u"would be copied";
    const CaptureOutcome outcome = capture();
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, SelectionError::emptySelection);
    EXPECT_EQ(system.count("open-clipboard"), 0);
    EXPECT_TRUE(system.sentKeys.empty());
}

TEST_F(SelectionDesktop, AWordAutomationExceptionOnlyFailsThatStrategy) {
    addApp(u"C:\\Office\\WINWORD.EXE", u"OpusApp");
    // The selection is filled in although the read crashes, so "x" would appear if the failed
    // outcome were ignored.
    system.word = {.running = true, .selection = u"x", .readOutcome = OfficeOutcome::crashed};
    automationTree()->selectedRanges = std::vector<std::u16string>{u"fallback"};
    const CaptureOutcome outcome = capture();
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.selection.text, "fallback");
}

// In a console Ctrl+C can interrupt the running program instead of copying, so neither the copy
// message nor the chord may be sent there.
TEST_F(SelectionDesktop, AConsoleWindowLeavesTheClipboardAlone) {
    addApp(u"C:\\Windows\\System32\\conhost.exe", u"ConsoleWindowClass");
    system.window(kApp).copiesOnChord = u"would interrupt";
    const CaptureOutcome outcome = capture();
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, SelectionError::emptySelection);
    EXPECT_EQ(system.count("open-clipboard"), 0);
    EXPECT_EQ(system.count("copy-message"), 0);
    EXPECT_TRUE(system.sentKeys.empty());
}

TEST_F(SelectionDesktop, AnEditSelectionBeyondTheTextIsNotRead) {
    addApp();
    // The end, 40, lies past the five characters. The range is rejected as a whole and not
    // clamped, which would give "ort".
    addEdit(u"short", {2, 40});
    system.window(kApp).copiesOnChord = u"from the copy";
    const CaptureOutcome outcome = capture();
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.selection.captureMethod, "clipboard");
    // -1 marks that the text has no position in an edit control; 0 would be a valid start.
    EXPECT_EQ(outcome.selection.selStart, -1);
    EXPECT_EQ(outcome.selection.selEnd, -1);
    EXPECT_EQ(outcome.selection.replaceStrategy, "clipboard_paste");
}

TEST_F(SelectionDesktop, TheHostLetsClicksThroughForTheWholeCopyAndOnlyThen) {
    addApp();
    system.window(kApp).copiesOnChord = u"copied";
    ASSERT_FALSE(capture().error);
    const int on = system.indexOf("pass-through on");
    // The number is part of the searched prefix. If it changes, indexOf gives -1 and the assertion
    // below that expects off after on fails.
    const int off = system.indexOf("pass-through off 136");
    ASSERT_GE(on, 0);
    ASSERT_GT(off, on);
    EXPECT_LT(on, system.indexOf("open-clipboard"));
    EXPECT_GT(off, system.indexOf("chord C"));
    // The prefix matches both "on" and "off", so 2 means one switch in each direction for the
    // whole capture, retries included.
    EXPECT_EQ(system.count("pass-through"), 2);
}

TEST_F(SelectionDesktop, EmptyEverywhereIsEmptySelection) {
    addApp();
    const CaptureOutcome outcome = capture();
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, SelectionError::emptySelection);
    EXPECT_EQ(system.count("chord C"), 3) << "a window that ignores the copy gets three chords";
}

}  // namespace
}  // namespace quillon::host::testing
