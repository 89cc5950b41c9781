/*
 * Runs ClipboardCopier against the scripted desktop and checks how it gets a window's selection
 * through the clipboard while preserving what the user had there. The path under test is: save the
 * clipboard, activate the target, try the copy message, fall back to key chords, read the text and
 * restore. Tests script how the window reacts, then judge the result, the final clipboard and the
 * order of the recorded events.
 */
#include "selection_test_fixture.h"

#include "host/logic/selection/clipboard_copier.h"
#include "host/logic/selection/key_chord_injector.h"

namespace quillon::host::testing {
namespace {

class ClipboardCopy : public SelectionDesktop {
protected:
    void SetUp() override {
        addApp();
        system.clipboard = {{kUnicodeTextFormat, u"the user's text"}, {kHtmlFormat, u"<b>the user's</b>"}};
    }
    // Each call builds a fresh copier, so no state carries over except what the scripted system
    // holds.
    ClipboardCopyResult copy() { return ClipboardCopier(api).copySelection(kApp); }
    // A second copy of what SetUp puts on the clipboard, kept apart so that the run cannot alter
    // the value compared against.
    const std::map<std::uint32_t, std::u16string> userClipboard{
        {kUnicodeTextFormat, u"the user's text"}, {kHtmlFormat, u"<b>the user's</b>"}};
};

TEST_F(ClipboardCopy, AWindowThatAnswersTheCopyMessageGetsNoKeystroke) {
    system.window(kApp).copiesOnMessage = u"by message";
    const ClipboardCopyResult result = copy();
    EXPECT_EQ(result.text, u"by message");
    EXPECT_TRUE(system.sentKeys.empty());
    EXPECT_EQ(system.clipboard, userClipboard);
    EXPECT_TRUE(result.clipboardRestored);
}

TEST_F(ClipboardCopy, AWindowThatIgnoresEverythingGetsThreeChordsInExactOrder) {
    const ClipboardCopyResult result = copy();
    EXPECT_TRUE(result.text.empty());
    // Each chord: Ctrl down, C down, C up, Ctrl up by scan code in one call, then Ctrl up alone.
    const std::uint16_t ctrl = KeyChordInjector::kVirtualKeyControl + 0x100;
    // The scripted scanCodeForKey adds 0x100 to the virtual key, so C, which is 0x43, is expected
    // as 0x143.
    const std::uint16_t c = 'C' + 0x100;
    const std::vector<KeyInput> chord{{0, ctrl, false}, {0, c, false}, {0, c, true}, {0, ctrl, true}};
    const std::vector<KeyInput> ctrlUp{{KeyChordInjector::kVirtualKeyControl, 0, true}};
    // Three chords with two sends each: even entries hold the four-key chord, odd ones the lone
    // Ctrl release.
    ASSERT_EQ(system.sentKeys.size(), 6u);
    for (std::size_t i = 0; i < 6; i += 2) {
        EXPECT_EQ(system.sentKeys[i], chord);
        EXPECT_EQ(system.sentKeys[i + 1], ctrlUp);
    }
    // The console shield is up around every chord and down afterwards.
    EXPECT_EQ(system.consoleShieldChanges, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(system.clipboard, userClipboard);
}

TEST_F(ClipboardCopy, AClipboardChangeWithoutTextStopsAfterOneChord) {
    // The chord moves the clipboard sequence but leaves only HTML. That counts as an answer, so no
    // further chords follow.
    system.window(kApp).copiesNonTextOnChord = true;
    const ClipboardCopyResult result = copy();
    EXPECT_TRUE(result.text.empty());
    EXPECT_EQ(system.count("chord C"), 1);
    EXPECT_EQ(system.clipboard, userClipboard);
}

TEST_F(ClipboardCopy, NoKeystrokeWhenTheTargetDidNotComeToTheFront) {
    // This window would copy on a chord, so a keystroke sent in spite of the failed activation
    // would show up as its text in the result.
    system.addWindow({.handle = kOther, .processId = ScriptedSystem::kOtherProcess, .className = u"Other",
                      .copiesOnChord = u"the wrong window's text"});
    system.foreground = kOther;
    system.window(kApp).acceptsActivation = false;
    const ClipboardCopyResult result = copy();
    EXPECT_TRUE(result.text.empty());
    EXPECT_TRUE(system.sentKeys.empty());
    EXPECT_EQ(system.count("copy-message 100"), 1) << "the message still goes to the target itself";
    EXPECT_EQ(system.clipboard, userClipboard);
}

TEST_F(ClipboardCopy, WaitsForHeldModifiersBeforeInjecting) {
    system.window(kApp).copiesOnChord = u"copied";
    // Five queries see Alt held and the sixth sees it released.
    system.keyDownForQueries[KeyChordInjector::kVirtualKeyAlt] = 5;  // the shortcut's Alt
    const ClipboardCopyResult result = copy();
    EXPECT_EQ(result.text, u"copied");
    const int firstKeys = system.indexOf("keys");
    ASSERT_GE(firstKeys, 0);
    int waits = 0;
    // Counts only the 16 ms sleeps between the copy message and the first keys, which leaves out
    // polls made before activation.
    for (int i = system.indexOf("copy-message"); i < firstKeys; ++i) {
        waits += system.events[static_cast<std::size_t>(i)] == "sleep 16" ? 1 : 0;
    }
    EXPECT_EQ(waits, 5) << "one poll per query that still saw Alt down";
    EXPECT_EQ(system.keyDownForQueries[KeyChordInjector::kVirtualKeyAlt], 0);
}

TEST_F(ClipboardCopy, AModifierHeldPastTheBoundMeansNoKeystrokeAtAll) {
    system.window(kApp).copiesOnChord = u"copied";
    // A negative count never runs down, so only the copier's own time limit can end the wait.
    system.keyDownForQueries[KeyChordInjector::kVirtualKeyShift] = -1;
    const auto before = system.elapsed;
    const ClipboardCopyResult result = copy();
    EXPECT_TRUE(result.text.empty());
    EXPECT_TRUE(system.sentKeys.empty());
    // Elapsed time grows only through scripted sleeps, so both bounds are exact and the test does
    // not really wait.
    EXPECT_LE(system.elapsed - before, std::chrono::milliseconds(2500)) << "the wait is bounded";
    EXPECT_GE(system.elapsed - before, KeyChordInjector::kModifierReleaseTimeout);
    EXPECT_EQ(system.clipboard, userClipboard);
}

TEST_F(ClipboardCopy, TheUsersClipboardComesBackAfterTheReadAndWhole) {
    system.window(kApp).copiesOnChord = u"copied";
    const ClipboardCopyResult result = copy();
    EXPECT_EQ(result.text, u"copied");
    EXPECT_GT(system.indexOf("restore-clipboard"), system.indexOf("read-clipboard"));
    EXPECT_EQ(system.count("restore-clipboard"), 1);
    EXPECT_EQ(system.clipboard, userClipboard);
    EXPECT_TRUE(result.clipboardRestored);
}

TEST_F(ClipboardCopy, AFormatThatCannotBeCopiedIsReportedAsNotRestored) {
    system.clipboard[0x0080] = u"owner-drawn";
    // The save skips this format and marks the contents as incomplete. The restore then replaces
    // the whole clipboard, so the format is gone and the rest is back.
    system.uncopyableFormats = {0x0080};
    system.window(kApp).copiesOnChord = u"copied";
    const ClipboardCopyResult result = copy();
    EXPECT_EQ(result.text, u"copied");
    EXPECT_FALSE(result.clipboardRestored);
    EXPECT_EQ(system.clipboard, userClipboard) << "everything that could be copied is back";
}

TEST_F(ClipboardCopy, AClipboardThatCannotBeSavedIsNotTouched) {
    // More failures than the copier has tries: it gives up after 10, as counted below, and 90 are
    // left.
    system.failingOpens = 100;
    system.window(kApp).copiesOnChord = u"copied";
    const ClipboardCopyResult result = copy();
    EXPECT_TRUE(result.text.empty());
    // Nothing was changed, so the user's clipboard counts as restored even though no restore took
    // place.
    EXPECT_TRUE(result.clipboardRestored);
    EXPECT_TRUE(system.sentKeys.empty());
    EXPECT_EQ(system.count("copy-message"), 0);
    EXPECT_EQ(system.count("open-clipboard failed"), 10);
    EXPECT_EQ(system.clipboard, userClipboard);
}

TEST_F(ClipboardCopy, TheHostInFrontAfterActivationStopsTheCopy) {
    system.window(kApp).acceptsActivation = false;
    // Unlike a foreign window in front, the host in front stops even the copy message.
    system.foreground = ScriptedSystem::kHost;
    const ClipboardCopyResult result = copy();
    EXPECT_TRUE(result.text.empty());
    EXPECT_EQ(system.count("copy-message"), 0);
    EXPECT_TRUE(system.sentKeys.empty());
    EXPECT_EQ(system.clipboard, userClipboard);
}

TEST_F(ClipboardCopy, AHeldMouseButtonDelaysActivationWithinItsBound) {
    // Far more than the 40 polls allowed, so the bound ends the wait and not a release of the
    // button. Activation goes ahead after 40 * 16 = 640 ms.
    system.mouseDownForQueries = 1000;
    system.window(kApp).copiesOnMessage = u"x";
    copy();
    // 40 polls of 16 ms at most before the activation.
    const int activate = system.indexOf("activate");
    int polls = 0;
    for (int i = 0; i < activate; ++i) polls += system.events[static_cast<std::size_t>(i)] == "sleep 16" ? 1 : 0;
    EXPECT_EQ(polls, 40);
}

}  // namespace
}  // namespace quillon::host::testing
