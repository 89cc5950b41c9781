/*
 * Checks the steps of a text selection from capture through preview to replace or copy. Each step
 * takes a session and returns the next one, so no host, channel or event loop is needed. A table
 * runs single steps and compares the phase and the flags derived from it, and the tests after it
 * look at the error texts, context, preview, note and method that a step keeps or drops. The last
 * ones cover copyWith and the flags on their own.
 */
#include "app/features/text_capture/selection_lifecycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace quillon {
namespace {

using L = SelectionLifecycle;

// A selection the host can replace directly. Passing "" gives a context without usable text.
SelectionContext nativeContext(const char* text = "captured") {
    return SelectionContext::fromMap(
        {{"hwnd", "100"}, {"text", text}, {"canNativeReplace", true}, {"replaceStrategy", "em_replace_sel"}});
}

// Has no canNativeReplace entry, so its preview can be applied only after the user has approved a
// paste.
SelectionContext pasteOnlyContext() {
    return SelectionContext::fromMap({{"hwnd", "100"}, {"text", "captured"}, {"replaceStrategy", "clipboard_paste"}});
}

// Puts a session straight into a phase without walking through the steps before it. What is left
// out stays unset, as in the idle session.
SelectionSession sessionIn(SelectionPhase phase, std::optional<SelectionContext> context = std::nullopt,
                           std::optional<QString> preview = std::nullopt) {
    return SelectionSession::idle().copyWith({.phase = phase, .context = context, .previewText = preview});
}

// All flags start as false, so a row of the table names only those it expects to be set; any other
// flag that is set fails the comparison.
struct Flags {
    bool hasSelection = false;
    bool canCopy = false;
    bool canReplace = false;
    bool needsPasteApproval = false;
    bool canApplyToSelection = false;
    bool busy = false;
    friend bool operator==(const Flags&, const Flags&) = default;
};

// The values are matched to the fields by position. All are bool, so two in the wrong order would
// still compile and the table would compare the wrong flags.
Flags flagsOf(const SelectionSession& s) {
    return {s.hasSelection(), s.canCopy(), s.canReplace(), s.needsPasteApproval(), s.canApplyToSelection(),
            s.isBusy()};
}

// Writes the flags by name, so a failing row shows which one differs.
void PrintTo(const Flags& f, std::ostream* os) {
    *os << "{hasSelection=" << f.hasSelection << " canCopy=" << f.canCopy << " canReplace=" << f.canReplace
        << " needsPasteApproval=" << f.needsPasteApproval << " canApplyToSelection=" << f.canApplyToSelection
        << " busy=" << f.busy << "}";
}

// Shared by the rows and tests below. Both live for the whole program, so the lambdas in the table
// can use them without a capture.
const auto kCaptured = SelectionOutcome::success(nativeContext());
// The code is what counts: applyReplace answers "paste_required" by waiting for approval, while
// another code such as "selection_changed" ends in the failed phase.
const auto kPasteRequired = SelectionOutcome::fail(
    "paste_required", "Native replace is not available. Confirm a controlled paste into the original window.");

// One step from a given start. Steps that need only the session are passed directly, and those
// that need an outcome or a text are wrapped in a lambda.
struct StepCase {
    const char* name;
    SelectionSession start;
    std::function<SelectionSession(const SelectionSession&)> step;
    SelectionPhase phase;
    Flags flags;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class LifecycleStep : public testing::TestWithParam<StepCase> {};

TEST_P(LifecycleStep, GivesThePhaseAndTheDerivedFlags) {
    const auto next = GetParam().step(GetParam().start);
    // Compared by name, so a failure prints the phase in words.
    EXPECT_EQ(selectionPhaseName(next.phase()), std::string(selectionPhaseName(GetParam().phase)));
    EXPECT_EQ(flagsOf(next), GetParam().flags);
}

// The rows show how the flags depend on each other. With a context holding "captured" and the
// preview "P", a native selection can be replaced and a paste-only one needs approval; either way
// canApplyToSelection is set. An empty preview turns off copying and applying but leaves
// hasSelection. With an empty captured text, "P" can be copied but not applied. After beginReplace
// or a failed replace the preview can still be copied, yet canReplace is off until there is a new
// preview. A failed capture drops the earlier context.
INSTANTIATE_TEST_SUITE_P(
    Steps, LifecycleStep,
    testing::ValuesIn(std::vector<StepCase>{
        {"IdleBeginCapture", SelectionSession::idle(), L::beginCapture, SelectionPhase::capturing, {.busy = true}},
        {"RecaptureFromPreviewDropsThePreviewButKeepsTheContext",
         sessionIn(SelectionPhase::preview, nativeContext(), "P"), L::beginCapture, SelectionPhase::capturing,
         {.hasSelection = true, .canCopy = true, .busy = true}},
        {"CaptureSucceeds", sessionIn(SelectionPhase::capturing),
         [](const auto& s) { return L::applyCapture(s, kCaptured); }, SelectionPhase::captured,
         {.hasSelection = true, .canCopy = true}},
        {"WhiteSpaceCountsAsCapturedText", sessionIn(SelectionPhase::capturing),
         [](const auto& s) { return L::applyCapture(s, SelectionOutcome::success(nativeContext("   "))); },
         SelectionPhase::captured, {.hasSelection = true, .canCopy = true}},
        {"CaptureFails", sessionIn(SelectionPhase::capturing, nativeContext()),
         [](const auto& s) { return L::applyCapture(s, SelectionOutcome::fail("no_target", "gone")); },
         SelectionPhase::failed, {}},
        {"CaptureWithoutContextFails", sessionIn(SelectionPhase::capturing),
         [](const auto& s) { return L::applyCapture(s, SelectionOutcome::success()); }, SelectionPhase::failed, {}},
        {"BeginTransform", sessionIn(SelectionPhase::captured, nativeContext()), L::beginTransform,
         SelectionPhase::transforming, {.hasSelection = true, .canCopy = true, .busy = true}},
        {"PreviewOfANativeSelection", sessionIn(SelectionPhase::transforming, nativeContext()),
         [](const auto& s) { return L::applyPreview(s, "P"); }, SelectionPhase::preview,
         {.hasSelection = true, .canCopy = true, .canReplace = true, .canApplyToSelection = true}},
        {"PreviewOfAPasteOnlySelection", sessionIn(SelectionPhase::transforming, pasteOnlyContext()),
         [](const auto& s) { return L::applyPreview(s, "P"); }, SelectionPhase::preview,
         {.hasSelection = true, .canCopy = true, .needsPasteApproval = true, .canApplyToSelection = true}},
        {"EmptyPreviewCanNeitherBeCopiedNorApplied", sessionIn(SelectionPhase::transforming, nativeContext()),
         [](const auto& s) { return L::applyPreview(s, ""); }, SelectionPhase::preview, {.hasSelection = true}},
        {"PreviewOfTypedTextWithoutSelection", sessionIn(SelectionPhase::transforming),
         [](const auto& s) { return L::applyPreview(s, "P"); }, SelectionPhase::preview, {.canCopy = true}},
        {"PreviewOverAnEmptyCapture", sessionIn(SelectionPhase::transforming, nativeContext("")),
         [](const auto& s) { return L::applyPreview(s, "P"); }, SelectionPhase::preview, {.canCopy = true}},
        {"BeginReplaceHoldsReplaceBack", sessionIn(SelectionPhase::preview, nativeContext(), "P"), L::beginReplace,
         SelectionPhase::replacing, {.hasSelection = true, .canCopy = true, .busy = true}},
        {"PasteRequiredWaitsForApproval", sessionIn(SelectionPhase::replacing, nativeContext(), "P"),
         [](const auto& s) { return L::applyReplace(s, kPasteRequired); }, SelectionPhase::awaitingPasteApproval,
         {.hasSelection = true, .canCopy = true, .needsPasteApproval = true, .canApplyToSelection = true}},
        {"ReplaceSucceeds", sessionIn(SelectionPhase::replacing, nativeContext(), "P"),
         [](const auto& s) { return L::applyReplace(s, SelectionOutcome::success(std::nullopt, QString("em"))); },
         SelectionPhase::replaced, {.hasSelection = true, .canCopy = true}},
        {"ReplaceFailsAndKeepsThePreview", sessionIn(SelectionPhase::replacing, nativeContext(), "P"),
         [](const auto& s) { return L::applyReplace(s, SelectionOutcome::fail("selection_changed", "changed")); },
         SelectionPhase::failed, {.hasSelection = true, .canCopy = true}},
        {"CopiedFromPreview", sessionIn(SelectionPhase::preview, nativeContext(), "P"), L::copied,
         SelectionPhase::copied, {.hasSelection = true, .canCopy = true}},
        {"CopiedFromIdle", SelectionSession::idle(), L::copied, SelectionPhase::copied, {}},
        {"FailKeepsThePreviewByDefault", sessionIn(SelectionPhase::preview, std::nullopt, "P"),
         [](const auto& s) { return L::fail(s, "clipboard_failed", "no"); }, SelectionPhase::failed,
         {.canCopy = true}},
        {"FailCanClearThePreview", sessionIn(SelectionPhase::preview, std::nullopt, "P"),
         [](const auto& s) { return L::fail(s, "capture_timeout", "late", true); }, SelectionPhase::failed, {}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApplyCapture, FailureWithoutCodeOrMessageGetsTheEmptySelectionWording) {
    // The start has a context and a preview, so finding neither afterwards shows that the failed
    // capture removed them. An empty code and an empty message are each replaced by the default.
    const auto next = L::applyCapture(sessionIn(SelectionPhase::capturing, nativeContext(), "old"),
                                      SelectionOutcome::fail("", ""));
    EXPECT_EQ(next.errorCode(), QString("empty_selection"));
    EXPECT_EQ(next.errorMessage(), QString("Nothing is selected in the foreground application."));
    EXPECT_FALSE(next.context());
    EXPECT_FALSE(next.previewText());
}

TEST(ApplyCapture, ASuccessWithoutUsableTextFailsWithoutTheSuccessCode) {
    // Two ways to succeed with nothing to work on: no context at all, and a context whose text is
    // empty. White space does count as text, as the table shows.
    for (const auto& outcome : {SelectionOutcome::success(), SelectionOutcome::success(nativeContext(""))}) {
        const auto next = L::applyCapture(sessionIn(SelectionPhase::capturing), outcome);
        EXPECT_EQ(next.phase(), SelectionPhase::failed);
        // The outcome was a success, so its own code would make no sense as an error and is not
        // carried over.
        EXPECT_EQ(next.errorCode(), QString("empty_selection"));
        EXPECT_EQ(next.errorMessage(), QString("Nothing is selected in the foreground application."));
    }
}

TEST(ApplyCapture, AFailureKeepsTheOutcomesContextAndTheHostsWording) {
    // A success with an empty text but a window of its own. The session starts with hwnd "100" and
    // ends with "5", so the outcome's context replaces the old one even though the capture failed.
    auto withContext = SelectionOutcome::fromMap({{"ok", true}, {"hwnd", "5"}, {"text", ""}});
    const auto next = L::applyCapture(sessionIn(SelectionPhase::capturing, nativeContext()), withContext);
    ASSERT_TRUE(next.context());
    EXPECT_EQ(next.context()->hwnd(), "5");

    // When the host gives a code and a message, both are passed on unchanged and the default
    // wording is not used.
    const auto hostFailure = L::applyCapture(
        sessionIn(SelectionPhase::capturing),
        SelectionOutcome::fail("password", "Password and other secure fields are never captured automatically."));
    EXPECT_EQ(hostFailure.errorCode(), QString("password"));
    EXPECT_EQ(hostFailure.errorMessage(), QString("Password and other secure fields are never captured automatically."));
}

TEST(ApplyCapture, SuccessReplacesContextAndClearsErrorPreviewAndNote) {
    // Builds a session with everything a new capture has to clear: applyPreview sets the preview
    // and the note, and fail adds the error while leaving the preview in place.
    const auto failed = L::applyPreview(sessionIn(SelectionPhase::transforming, pasteOnlyContext()), "P", "note");
    const auto next = L::applyCapture(L::fail(failed, "x", "y"), kCaptured);
    // The paste-only context from the start is gone and the newly captured one has taken its
    // place.
    EXPECT_EQ(next.context(), kCaptured.context());
    EXPECT_FALSE(next.previewText());
    EXPECT_FALSE(next.transformNote());
    EXPECT_FALSE(next.errorCode());
    EXPECT_FALSE(next.errorMessage());
}

TEST(ApplyPreview, ANoteIsKeptOnlyUntilTheNextPreviewWithoutOne) {
    const auto withNote = L::applyPreview(sessionIn(SelectionPhase::transforming), "first", "a note");
    EXPECT_EQ(withNote.transformNote(), QString("a note"));
    // Leaving the note out clears it, so a note cannot stay beside a preview it does not belong
    // to.
    const auto without = L::applyPreview(withNote, "second");
    EXPECT_EQ(without.previewText(), QString("second"));
    EXPECT_FALSE(without.transformNote());
}

TEST(ApplyReplace, PasteRequiredKeepsPreviewAndContextAndShowsTheHostsQuestion) {
    const auto next = L::applyReplace(sessionIn(SelectionPhase::replacing, nativeContext(), "P"), kPasteRequired);
    EXPECT_EQ(next.previewText(), QString("P"));
    EXPECT_EQ(next.context(), nativeContext());
    // The host's question travels in the error fields although the phase is not failed. Code that
    // shows errors has to look at the phase to tell the two apart.
    EXPECT_EQ(next.errorCode(), QString("paste_required"));
    EXPECT_EQ(next.errorMessage(), kPasteRequired.message());
    // The context still says it can be replaced natively, but the host has just declined that, so
    // only the approved paste is left.
    EXPECT_FALSE(next.canReplace());
}

TEST(ApplyReplace, SuccessWithoutMethodKeepsThePreviousMethod) {
    auto session = L::applyReplace(sessionIn(SelectionPhase::replacing, nativeContext(), "P"),
                                   SelectionOutcome::success(std::nullopt, QString("word_com")));
    // The second replace succeeds without naming a method. The session keeps "word_com" from the
    // first, and starting again from the replaced phase is allowed.
    session = L::applyReplace(L::beginReplace(session), SelectionOutcome::success());
    EXPECT_EQ(session.replaceMethod(), QString("word_com"));
    EXPECT_FALSE(session.errorCode());
}

TEST(SessionCopyWith, KeepsUnsetFieldsAndLetsClearFlagsWin) {
    // Sets every field the test looks at, so one that copyWith forgets would make the comparison
    // below fail.
    const auto full = SelectionSession::idle().copyWith({.phase = SelectionPhase::failed,
                                                         .context = nativeContext(),
                                                         .previewText = "P",
                                                         .transformNote = "N",
                                                         .errorCode = "E",
                                                         .errorMessage = "M",
                                                         .replaceMethod = "R"});
    // A field that is not given means keep, not clear. That is why clearing needs flags of its
    // own.
    EXPECT_EQ(full.copyWith({}), full);

    // Context, preview and error code are given a new value and a clear flag at the same time. The
    // flag wins, so the new values are dropped as well as the old ones.
    const auto cleared = full.copyWith({.context = pasteOnlyContext(),
                                        .previewText = "new",
                                        .errorCode = "new",
                                        .clearContext = true,
                                        .clearPreview = true,
                                        .clearError = true});
    EXPECT_FALSE(cleared.context());
    EXPECT_FALSE(cleared.previewText());
    EXPECT_FALSE(cleared.errorCode());
    EXPECT_FALSE(cleared.errorMessage());  // one flag clears code and message
    // Note, method and phase were neither given nor cleared, so they stay as they were.
    EXPECT_EQ(cleared.transformNote(), QString("N"));
    EXPECT_EQ(cleared.replaceMethod(), QString("R"));
    EXPECT_EQ(cleared.phase(), SelectionPhase::failed);

    // The note has its own flag, apart from the one for the preview.
    EXPECT_FALSE(full.copyWith({.clearNote = true}).transformNote());
    EXPECT_EQ(SelectionSession::idle(), SelectionSession());
}

TEST(SessionFlags, CanCopyLooksAtAPresentPreviewEvenWhenItIsEmpty) {
    // The context holds "captured", but the empty preview is present and decides alone; there is
    // no falling back to the captured text. Without a preview, as in the next check, the captured
    // text is what can be copied.
    EXPECT_FALSE(sessionIn(SelectionPhase::preview, nativeContext(), "").canCopy());
    EXPECT_TRUE(sessionIn(SelectionPhase::captured, nativeContext()).canCopy());
    EXPECT_FALSE(SelectionSession::idle().canCopy());
}

TEST(SessionFlags, OnlyCapturingTransformingAndReplacingAreBusy) {
    // Waiting for paste approval belongs here, because the session is then waiting for the user
    // and not for the host. The phases are listed by hand, so a new one must be added to one of
    // the two lists to be covered.
    for (auto phase : {SelectionPhase::idle, SelectionPhase::captured, SelectionPhase::preview,
                       SelectionPhase::awaitingPasteApproval, SelectionPhase::replaced, SelectionPhase::copied,
                       SelectionPhase::failed}) {
        EXPECT_FALSE(isBusyPhase(phase)) << selectionPhaseName(phase);
    }
    for (auto phase : {SelectionPhase::capturing, SelectionPhase::transforming, SelectionPhase::replacing}) {
        EXPECT_TRUE(isBusyPhase(phase)) << selectionPhaseName(phase);
    }
}

}  // namespace
}  // namespace quillon
