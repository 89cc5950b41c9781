// The writing preview through the real root, on the shell controller, the fake window host and
// selection service and the stand-in backend over loopback: each journey gives the Original (a
// capture, typing, a blank or an uploaded manuscript), runs a tool or the protect mode, and acts
// on the controls as a user would. Manuscripts are text files written into the test's folder and
// picked through the fake file dialog.
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/base/toggle_switch.h"
#include "app/features/floating_ui/widgets/formatted_output/export_formatted_document.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_export_sheet.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/panels/secure_text_form.h"
#include "app/features/floating_ui/widgets/workspaces/research/pieces_view.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_pane.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_preview.h"
#include "app/providers.h"
#include "tests/app/features/floating_ui/widgets/shell/root_fixture.h"
#include "tools/backend/files/rendered_document.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <cmath>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using C = AssistantCategory;

// Path of the tool that a freshly opened view runs when no other has been chosen, so the journeys
// that skip the tool picker count their requests here.
const char* kPolishStream = "/api/v1/apps/qx_academic_polish/execute/stream";

// One run of a shown document in the format the user sees; neighbours that look alike merge.
struct ShownRun {
    QString text;
    QColor background;
    QColor foreground;
    bool struck = false;
    bool bold = false;
    bool italic = false;
    bool anchor = false;

    // Compares the format alone and leaves the text out, so a run can be extended by the next one.
    // A colour that is not set is an invalid QColor, which equals another unset one but differs
    // from an explicit black.
    bool sameLook(const ShownRun& other) const {
        return background == other.background && foreground == other.foreground && struck == other.struck &&
               bold == other.bold && italic == other.italic && anchor == other.anchor;
    }
};

// Walks the blocks and their fragments in order and puts out one run per stretch of equal look. A
// paragraph break is pushed as its own "\n" run with the default look, and the plain text after it
// then joins that run: paragraphs "a" and "b" give "a" and "\nb". Expected values and both sides
// of a comparison must go through this same function for that to cancel out.
std::vector<ShownRun> shownRuns(const QTextDocument& document) {
    std::vector<ShownRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            ShownRun paragraph;
            paragraph.text = QStringLiteral("\n");
            runs.push_back(std::move(paragraph));
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // The property is asked for before the brush is read, because an unset brush still
            // reports a colour, black. Without the check, text with no background would look the
            // same as text filled with black.
            ShownRun run{.text = it.fragment().text(),
                         .background = format.hasProperty(QTextFormat::BackgroundBrush) ? format.background().color() : QColor(),
                         .foreground = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor(),
                         .struck = format.fontStrikeOut(),
                         .bold = format.fontWeight() > QFont::Normal,
                         .italic = format.fontItalic(),
                         .anchor = format.isAnchor()};
            // Qt may split one look over several fragments. Joining them here makes the result
            // depend on what is shown and not on how the document was built up.
            if (!runs.empty() && runs.back().sameLook(run)) {
                runs.back().text += run.text;
            } else {
                runs.push_back(std::move(run));
            }
        }
    }
    // Mark-up drops the space after the last piece; it shows as nothing either way.
    while (!runs.empty() && runs.back().text.endsWith(u' ')) {
        // Takes one space at a time and drops a run once it is empty, so the loop goes on into the
        // run before it: "word " followed by " " ends as "word". Line breaks are left alone, and
        // an empty list ends the loop at once.
        runs.back().text.chop(1);
        if (runs.back().text.isEmpty()) runs.pop_back();
    }
    return runs;
}

// GoogleTest finds this through argument-dependent lookup when an expectation fails, so it has to
// stay in the namespace of ShownRun. The same holds for the other PrintTo functions below.
void PrintTo(const ShownRun& run, std::ostream* os) {
    *os << '"' << run.text.toStdString() << "\" bg=" << run.background.name().toStdString()
        << " fg=" << run.foreground.name().toStdString() << (run.struck ? " struck" : "");
}

// Lets EXPECT_EQ compare whole vectors of runs: two runs are equal when both their text and their
// look agree.
bool operator==(const ShownRun& a, const ShownRun& b) { return a.text == b.text && a.sameLook(b); }

// Declared ahead of its definition because the journey type names it and the class in turn takes
// that journey type as its test parameter.
class WritingTest;
using WritingJourney = Journey<WritingTest>;

// What the three view-level suites share: opening the view, scripting a run, writing manuscript
// files and working the scope chips. It takes no test parameter itself, so each suite can derive
// from it with a parameter type of its own.
class WritingFixture : public RootTest {
public:
    void SetUp() override {
        RootTest::SetUp();
        // A manuscript goes up through the multipart import and comes back from the reader. At the
        // journeys' usual hundredth of the real limits (300 ms for the import's reply head), a
        // suite running one test per core, under the sanitizers too, sometimes missed them, and
        // the view rightly said the backend could not be reached. No journey here waits for a
        // limit to pass.
        setTimeLimitScale(kUploadTimeScale);
    }
    // A tenth of the real limits, ten times the usual hundredth: the 300 ms for the import's reply
    // head become 3 s. A journey that has to see a limit pass would need a smaller scale, or it
    // would run that much longer.
    static constexpr double kUploadTimeScale = 0.1;

    // Looks the view up afresh each time and gives null while the root shows something else.
    // Journeys that go back or cancel should ask again here, because a reference taken earlier may
    // belong to a view that has been deleted.
    WritingPreview* view() const { return contentAs<WritingPreview>(); }
    // Goes through the shell, as the user's choice of category does, and waits until the root has
    // built and shown the view. The check is an EXPECT because an ASSERT cannot stand in a
    // function that returns a value.
    WritingPreview& open() {
        shell().openCategory(C::writing);
        EXPECT_TRUE(eventually([&] { return view() != nullptr && view()->isVisible(); }));
        return *view();
    }
    // Runs the shown tool and waits for its whole answer.
    void runToEnd(WritingPreview& preview) {
        preview.runButton()->click();
        // Waits for the run to begin before the next line waits for its end; without this step
        // "not in progress" would already hold right after the click. A run that is refused before
        // it is sent never gets in progress, so the failed phase ends the wait too.
        ASSERT_TRUE(eventually([&] { return shell().state().runInProgress() || session().phase() == SelectionPhase::failed; }));
        // Both sides have to be done: the shell drops its flag, and the view may still be busy
        // until it has taken that change in. The few milliseconds of events after it let the last
        // updates reach the widgets.
        ASSERT_TRUE(eventually([&] { return !shell().state().runInProgress() && !view()->isBusy(); }));
        processEventsFor(5ms);
    }
    // Captures "alpha beta gamma", opens the view and runs the polish tool to "alpha delta gamma".
    WritingPreview& answered(bool nativeReplace = true) {
        // The order matters. The capture comes before the view opens, so the Original starts out
        // with the selection, and the answer is scripted before the click that asks for it. The
        // three deltas join to "alpha delta gamma", one word away from the capture, which the diff
        // and replace journeys rely on.
        captureText("alpha beta gamma", nativeReplace);
        WritingPreview& preview = open();
        scriptAnswer({"alpha ", "delta ", "gamma"});
        runToEnd(preview);
        EXPECT_EQ(session().previewText(), QStringLiteral("alpha delta gamma"));
        return *view();
    }
    // Counts by the start of the path, so "/api/v1/apps/" covers a run of any tool. That makes a
    // count of 0 a proof that no tool was asked at all, and not just that one of them was left
    // out.
    std::size_t requestsUnder(const char* prefix) const {
        std::size_t count = 0;
        for (const auto& entry : server->log().entries()) {
            if (entry.request.path.startsWith(QString::fromUtf8(prefix))) ++count;
        }
        return count;
    }
    // Goes through the picker and not the shell, because the protect mode is an entry of the
    // picker that the shell does not select. The short run of the event loop lets the view show
    // the new tool's controls before the journey touches them.
    void chooseTool(WritingPreview& preview, const char* id) {
        preview.toolPicker()->choose(QString::fromLatin1(id));
        processEventsFor(5ms);
    }

    // The provider hands out the interface, and the cast back to the fake is unchecked. It holds
    // only as long as the fixture puts the fake behind this provider.
    FakeFileDialogService& dialogs() { return static_cast<FakeFileDialogService&>(container->read(fileDialogProvider)); }
    // A manuscript file in the test's folder.
    QString manuscript(const QString& name, const QString& text) {
        // Writes raw UTF-8 without the text flag, so "\n" stays a single byte on each platform and
        // the length the reader sees is the length the test counted. The file is closed, and with
        // that flushed, when the function returns and before anyone opens the path.
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }
    // Picks `path` in the upload dialog and waits until the note says `note` and the view is idle.
    void upload(WritingPreview& preview, const QString& path, const QString& note) {
        // The fake has to know its answer before the click that opens the dialog. The same helper
        // serves uploads that fail, since their message shows in the same note.
        dialogs().answerWith(path);
        preview.uploadButton()->click();
        // The note alone is not enough, as the view can still be busy when it changes. The failure
        // text is cut to 200 characters, because the wait may run out on a long message.
        ASSERT_TRUE(eventually([&] { return preview.scopeNote() == note && !preview.isBusy(); }))
            << "note: " << preview.scopeNote().left(200).toStdString();
        processEventsFor(5ms);
    }
    static QStringList chipLabels(const WritingPreview& preview) {
        QStringList labels;
        for (const Chip* chip : preview.scopeChipButtons()) labels << chip->fields().label;
        return labels;
    }
    // Finds a chip by its label. A missing one is recorded as a failure and given back as null, so
    // the caller still has to check the pointer before it clicks.
    static Chip* chip(const WritingPreview& preview, const QString& label) {
        for (Chip* chip : preview.scopeChipButtons()) {
            if (chip->fields().label == label) return chip;
        }
        ADD_FAILURE() << "no chip " << label.toStdString();
        return nullptr;
    }
    // Gives the label of the first selected chip, or an empty string when none is selected or no
    // chips exist.
    static QString selectedChip(const WritingPreview& preview) {
        for (const Chip* chip : preview.scopeChipButtons()) {
            if (chip->fields().selected) return chip->fields().label;
        }
        return {};
    }
    // The ASSERT leaves this helper only; the journey goes on after a missing chip, with the
    // failure already recorded.
    void tap(WritingPreview& preview, const QString& label) {
        Chip* found = chip(preview, label);
        ASSERT_NE(found, nullptr);
        found->click();
        processEventsFor(5ms);
    }
};

// `length` characters of words, ending in a letter.
QString filler(qsizetype length) {
    // Repeats a phrase of 27 characters until it is long enough and then cuts it. For 20000 that
    // means 741 copies, 20007 characters, cut by 7.
    QString out;
    while (out.size() < length) out += QStringLiteral("lorem ipsum dolor sit amet ");
    out.truncate(length);
    // A cut can land on a space: 15990 characters end just after "lorem", and that space becomes
    // "x". The cases below sit exactly on a limit, and a space at the end would let any trimming
    // move the text off it.
    if (out.endsWith(u' ')) out[length - 1] = u'x';
    return out;
}

// Adds the journey as the parameter. The journeys take this class by reference, which is how they
// reach the fixture's helpers and the fakes.
class WritingTest : public WritingFixture, public ::testing::WithParamInterface<WritingJourney> {};

// The two notes a successful upload can leave. In the cases here this one belongs to a text with
// no heading or a single one, and the sectioned note to a text with two or more.
QString loadedNote(const char* name) { return QStringLiteral("Loaded ") + QString::fromLatin1(name) + QStringLiteral(" into Original."); }
QString sectionedNote(const char* name) {
    return QStringLiteral("Loaded ") + QString::fromLatin1(name) + QStringLiteral(". Choose a section if you do not want the whole file.");
}

// One entry per journey: the name that ends up in the test's name, and the function that plays it.
// GoogleTest wants such names unique and made of letters and digits. Each journey runs on a
// fixture of its own, so nothing carries over from one to the next.
std::vector<WritingJourney> journeys() {
    return {
        {"ASelectionFillsTheOriginalUntilTheUserEditsIt",
         [](WritingTest& t) {
             t.captureText("First words");
             WritingPreview& view = t.open();
             EXPECT_EQ(view.sourceField()->toPlainText(), QStringLiteral("First words"));
             EXPECT_TRUE(WritingTest::shown(view.sourceLabelHint()));
             t.captureText("Second words");
             processEventsFor(5ms);
             EXPECT_EQ(view.sourceField()->toPlainText(), QStringLiteral("Second words")) << "not edited: follows";
             // "Second words" has 12 characters, so position 12 is the end and typing would go on
             // from there.
             EXPECT_EQ(view.sourceField()->textCursor().position(), 12) << "cursor at the end";
             // From the first typed character on the field belongs to the user. The third capture
             // reaches the session but must not overwrite " mine".
             view.sourceField()->moveCursor(QTextCursor::End);
             QTest::keyClicks(view.sourceField(), QStringLiteral(" mine"));
             t.captureText("Third words");
             processEventsFor(5ms);
             EXPECT_EQ(view.sourceField()->toPlainText(), QStringLiteral("Second words mine")) << "edited: kept";
             // Capture replaces regardless of edits.
             t.selection->setCaptureOutcome(WritingTest::captured("Fourth words"));
             // The fake was given its next outcome first, because this click is what asks for a
             // capture. Pressing the button is an explicit wish, so it wins over the edit that
             // kept the third capture out.
             view.captureButton()->click();
             ASSERT_TRUE(t.eventually([&] { return view.sourceField()->toPlainText() == QStringLiteral("Fourth words"); }));
         }},

        {"ABlankCaptureSaysNothingWasSelectedAndKeepsTheOriginal",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             view.sourceField()->setPlainText(QStringLiteral("typed text"));
             // Nothing was set to be captured, so the selection comes back blank. The view tells
             // this through its own error line, while the session holds the same failure as a
             // code; showing both would say one thing twice.
             view.captureButton()->click();
             ASSERT_TRUE(t.eventually([&] { return !view.localError().isEmpty(); }));
             processEventsFor(5ms);
             EXPECT_EQ(view.errorLine()->text(), QString::fromUtf8(kNothingSelectedMessage));
             EXPECT_TRUE(WritingTest::shownHint(view.errorLine()));
             EXPECT_EQ(view.sourceField()->toPlainText(), QStringLiteral("typed text"));
             EXPECT_FALSE(WritingTest::shownHint(view.sessionErrorHint())) << "the session's empty_selection is quiet";
         }},

        {"RunOnABlankOriginalCapturesOnceAndSendsNothing",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             // Taken after the view has opened, so the checks below count only the captures made
             // by the two buttons, whatever opening itself did.
             const int before = t.selection->captureCount();
             view.runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return !view.localError().isEmpty(); }));
             // That nothing is sent can only be seen by waiting a little: a request started by
             // mistake gets 30 ms to reach the server's log before it is counted.
             processEventsFor(30ms);
             EXPECT_EQ(t.selection->captureCount(), before + 1);
             EXPECT_EQ(t.requestsUnder("/api/v1/apps/"), 0u);
             EXPECT_TRUE(WritingTest::shownHint(view.errorLine()));
             EXPECT_FALSE(view.isBusy());
             // Try again with a blank capture and a blank Original says the same and sends nothing.
             view.retryButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.selection->captureCount() == before + 2 && !view.isBusy(); }));
             processEventsFor(30ms);
             EXPECT_EQ(t.requestsUnder("/api/v1/apps/"), 0u);
             EXPECT_EQ(view.localError(), QString::fromUtf8(kNothingSelectedMessage));
         }},

        {"AnEarlierErrorGoesWhenARunIsSent",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             // The error is made the way a user would meet it, with a run on an empty Original.
             // That run sends nothing, so the single request counted at the end is the one with
             // text.
             view.runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return !view.localError().isEmpty() && !view.isBusy(); }));
             view.sourceField()->setPlainText(QStringLiteral("now some text"));
             t.scriptAnswer({"done"});
             t.runToEnd(view);
             EXPECT_TRUE(view.localError().isEmpty());
             EXPECT_FALSE(WritingTest::shownHint(view.errorLine()));
             EXPECT_EQ(t.requestsTo(kPolishStream).size(), 1u);
         }},

        {"TheLengthLimitHoldsForRewritingToolsOnly",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             // Exactly the longest text a rewriting tool takes in one run: 64000 goes out, and
             // 64001 further down does not.
             view.sourceField()->setPlainText(QString(64000, u'a'));
             t.scriptAnswer({"ok"});
             t.runToEnd(view);
             EXPECT_EQ(t.requestsTo(kPolishStream).size(), 1u) << "64000 is within the limit";
             EXPECT_TRUE(view.scopeNote().isEmpty());

             // The field holds 64004 characters here: two spaces, 64001 letters and a line break.
             // The note must say 64001, which shows that the length is taken after trimming.
             view.sourceField()->setPlainText(QStringLiteral("  ") + QString(64001, u'a') + QStringLiteral("\n"));
             view.runButton()->click();
             processEventsFor(30ms);
             EXPECT_EQ(t.requestsTo(kPolishStream).size(), 1u) << "one more is not sent";
             EXPECT_TRUE(view.scopeNote().startsWith(QStringLiteral("This text is too long for a single polish/rewrite (64001 characters).")))
                 << view.scopeNote().toStdString();
             EXPECT_TRUE(view.scopeNote().endsWith(QStringLiteral("For whole-manuscript critique, use Document Review.")));
             EXPECT_TRUE(WritingTest::shownHint(view.noteLine()));

             // Try again takes the same text.
             t.selection->setCaptureOutcome(std::nullopt);
             // Scripted before the click, as for a run. The count then goes from 1 to 2, so a
             // request does go out by this button although the run button has just held the same
             // Original back.
             t.scriptAnswer({"ok"});
             view.retryButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.requestsTo(kPolishStream).size() == 2u; }));
             ASSERT_TRUE(t.eventually([&] { return !view.isBusy(); }));

             // Another kind of tool has no limit.
             t.chooseTool(view, "qx_argument_strengthener");
             ASSERT_EQ(t.shell().state().writingToolId(), QStringLiteral("qx_argument_strengthener"));
             // The view object must survive a change of tool. If the root built a new one, the
             // Original would be lost and the reference held by this journey would point at a
             // deleted widget.
             WritingPreview& same = *t.view();
             ASSERT_EQ(&same, &view) << "the Original survives the tool change";
             t.scriptAnswer({"ok"});
             // The Original is still the text that was too long for the rewriting tool, and this
             // tool sends it at once.
             t.runToEnd(same);
             EXPECT_EQ(t.requestsTo("/api/v1/apps/qx_argument_strengthener/execute/stream").size(), 1u);
         }},

        {"AStreamedRunHoldsEveryStartingControlUntilItEnds",
         [](WritingTest& t) {
             t.captureText("alpha beta gamma");
             WritingPreview& view = t.open();
             // The 80 ms between deltas leave room to look at the view after the first one.
             // Shorter gaps would let the wait for exactly "alpha " miss its moment.
             t.scriptAnswer({"alpha ", "delta ", "gamma"}, 80ms);
             view.runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().previewText() == QStringLiteral("alpha "); }));
             processEventsFor(5ms);
             EXPECT_EQ(t.session().phase(), SelectionPhase::preview);
             EXPECT_TRUE(view.isBusy());
             EXPECT_TRUE(WritingTest::shown(view.revisedBlock())) << "the preview streams in";
             EXPECT_FALSE(view.applyButton()->isEnabled());
             EXPECT_FALSE(view.retryButton()->isEnabled());
             EXPECT_TRUE(view.cancelButton()->isEnabled());
             EXPECT_TRUE(view.runButton()->fields().busy);
             // All three clicks must come to nothing. A second run would show up as a second
             // request in the count below, and an early apply as a replace call with only part of
             // the answer.
             view.runButton()->click();
             view.retryButton()->click();
             view.applyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return !t.shell().state().runInProgress(); }));
             processEventsFor(30ms);
             EXPECT_EQ(t.requestsTo(kPolishStream).size(), 1u);
             EXPECT_TRUE(t.selection->replaceCalls().empty()) << "half an answer never reaches the selection";
             // The answer is complete after all, so the clicks did not disturb the run that was
             // under way.
             EXPECT_EQ(view.revisedPane()->markupView()->text(), QStringLiteral("alpha delta gamma"));
         }},

        {"TheDiffMarksDeletedAndInsertedWords",
         [](WritingTest& t) {
             WritingPreview& view = t.answered();
             EXPECT_FALSE(WritingTest::shown(view.comparedOriginal()));
             // The switch sets a flag in the shell's state and the view follows it, so the journey
             // first waits for the flag and then gives the widgets a moment.
             view.diffSwitch()->click();
             ASSERT_TRUE(t.eventually([&] { return t.shell().state().showWritingDiff(); }));
             processEventsFor(5ms);
             ASSERT_TRUE(WritingTest::shown(view.comparedOriginal()));
             EXPECT_FALSE(WritingTest::shown(view.sourceCard()));
             // The comparison goes by words and the pieces carry no spaces around them. The
             // Original's side holds what is equal and what was deleted; the word that came in is
             // left to the other pane.
             const std::vector<DiffPiece> original{{DiffKind::equal, QStringLiteral("alpha")},
                                                   {DiffKind::delete_, QStringLiteral("beta")},
                                                   {DiffKind::equal, QStringLiteral("gamma")}};
             EXPECT_EQ(view.comparedOriginal()->fields().pieces, original);
             EXPECT_EQ(view.comparedOriginal()->fields().highlightKind, DiffKind::delete_);
             // Reads the formats of the document itself, so it checks what is on screen and not
             // only the pieces handed in. The three pieces must stay three runs, with the strike
             // on the middle one alone.
             const std::vector<ShownRun> struck = shownRuns(*view.comparedOriginal()->piecesView()->document());
             ASSERT_EQ(struck.size(), 3u);
             EXPECT_EQ(struck[1].text, QStringLiteral("beta"));
             EXPECT_TRUE(struck[1].struck) << "the deleted word is struck through";
             EXPECT_FALSE(struck[0].struck);
             ASSERT_TRUE(view.revisedPane()->fields().pieces.has_value());
             // The revised side has the same shape: "alpha", the inserted "delta" at index 1, then
             // "gamma".
             EXPECT_EQ(view.revisedPane()->fields().pieces->at(1), (DiffPiece{DiffKind::insert, QStringLiteral("delta")}));
             view.diffSwitch()->click();
             ASSERT_TRUE(t.eventually([&] { return !t.shell().state().showWritingDiff(); }));
             processEventsFor(5ms);
             EXPECT_TRUE(WritingTest::shown(view.sourceCard()));
             // Without the diff the pane gets no pieces at all, as opposed to an empty list, and
             // goes back to showing the answer as a whole.
             EXPECT_FALSE(view.revisedPane()->fields().pieces.has_value());
         }},

        {"AStreamedRunWithTheDiffOnEndsOnTheWholeComparison",
         [](WritingTest& t) {
             t.captureText("alpha beta gamma delta");
             WritingPreview& view = t.open();
             // Switched on before the run, so the comparison is drawn again and again while the
             // text grows. The risk is the last redraw being left out.
             t.shell().toggleWritingDiff();
             processEventsFor(5ms);
             // Deltas closer together than the redraw interval: the last ones are drawn only
             // because the run ends.
             t.scriptAnswer({"alpha ", "beta ", "gamma ", "epsilon"}, 2ms);
             t.runToEnd(view);
             ASSERT_EQ(t.session().previewText(), QStringLiteral("alpha beta gamma epsilon"));
             // Neighbouring words of the same kind are joined into one piece, so three equal words
             // give a single entry. Had the last delta not been drawn, "epsilon" would be missing
             // from this list.
             const std::vector<DiffPiece> revised{{DiffKind::equal, QStringLiteral("alpha beta gamma")},
                                                  {DiffKind::insert, QStringLiteral("epsilon")}};
             EXPECT_EQ(view.revisedPane()->fields().pieces, revised);
             const std::vector<DiffPiece> original{{DiffKind::equal, QStringLiteral("alpha beta gamma")},
                                                   {DiffKind::delete_, QStringLiteral("delta")}};
             EXPECT_EQ(view.comparedOriginal()->fields().pieces, original);
         }},

        {"MarkupLookingTextShowsLiterallyInBothPanes",
         [](WritingTest& t) {
             // The link stands in both texts and the other tag in only one of them, so equal,
             // deleted and inserted text are all covered by tags.
             t.captureText("<b>bold</b> <a href='x'>link</a>");
             WritingPreview& view = t.open();
             t.scriptAnswer({"<i>new</i> ", "<a href='x'>link</a>"});
             t.runToEnd(view);
             view.diffSwitch()->click();
             ASSERT_TRUE(t.eventually([&] { return WritingTest::shown(view.comparedOriginal()); }));
             const QTextDocument& original = *view.comparedOriginal()->piecesView()->document();
             const QTextDocument& revised = *view.revisedPane()->piecesView()->document();
             EXPECT_TRUE(original.toPlainText().contains(QStringLiteral("<b>bold</b>"))) << original.toPlainText().toStdString();
             EXPECT_TRUE(revised.toPlainText().contains(QStringLiteral("<i>new</i>"))) << revised.toPlainText().toStdString();
             for (const QTextDocument* document : {&original, &revised}) {
                 // The plain text already shows the tags. This looks at the other side of it: had
                 // any of them been parsed, a run would carry bold, italic or a link.
                 for (const ShownRun& run : shownRuns(*document)) {
                     EXPECT_FALSE(run.bold || run.italic || run.anchor) << run.text.toStdString();
                 }
             }
         }},

        {"NativeReplaceWritesTheWholeAnswerBack",
         [](WritingTest& t) {
             WritingPreview& view = t.answered();
             EXPECT_EQ(view.applyButton()->text(), QStringLiteral("Replace Selection"));
             ASSERT_TRUE(view.applyButton()->isEnabled());
             // The capture allowed a native replace, so one click is enough and the call goes out
             // without leave to paste.
             view.applyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::replaced; }));
             processEventsFor(5ms);
             EXPECT_TRUE(WritingTest::shownHint(view.replacedHint()));
             EXPECT_EQ(view.replacedHint()->text(), QStringLiteral("Replaced with uia."));
             ASSERT_EQ(t.selection->replaceCalls().size(), 1u);
             EXPECT_EQ(t.selection->replaceCalls().back().replacement, QStringLiteral("alpha delta gamma"));
             EXPECT_FALSE(t.selection->replaceCalls().back().allowPaste);
         }},

        {"APasteRequiredIsApprovedWithConfirmPaste",
         [](WritingTest& t) {
             WritingPreview& view = t.answered();
             // The first replace is refused with a code that asks for the user's consent. The
             // session turns that code into a phase of its own, which the button then shows as a
             // question.
             t.selection->setReplaceOutcome(
                 SelectionOutcome::fail(QStringLiteral("paste_required"), QString::fromUtf8(kPasteRequiredMessage)));
             view.applyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::awaitingPasteApproval; }));
             processEventsFor(5ms);
             EXPECT_EQ(view.applyButton()->text(), QStringLiteral("Confirm paste"));
             EXPECT_TRUE(WritingTest::shownHint(view.pasteHint()));
             EXPECT_EQ(view.pasteHint()->text(), QString::fromUtf8(kWritingPasteHint));
             EXPECT_FALSE(WritingTest::shownHint(view.sessionErrorHint())) << "paste_required is not an error";
             // Takes the scripted refusal away, so the second click succeeds. Left in place, it
             // would refuse again and the session would not reach the replaced phase.
             t.selection->setReplaceOutcome(std::nullopt);
             view.applyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::replaced; }));
             ASSERT_EQ(t.selection->replaceCalls().size(), 2u);
             // Index 1 is the call made after the consent. Only the user's second click may bring
             // this flag in.
             EXPECT_TRUE(t.selection->replaceCalls()[1].allowPaste);
         }},

        {"CopyPutsThePreviewOnTheClipboard",
         [](WritingTest& t) {
             WritingPreview& view = t.answered();
             EXPECT_TRUE(WritingTest::shown(view.downloadButton()));
             EXPECT_TRUE(view.downloadButton()->isEnabled());
             // The copy goes through the selection service, so the fake's list of copies is
             // checked and not the system clipboard.
             view.copyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::copied; }));
             processEventsFor(5ms);
             EXPECT_TRUE(WritingTest::shownHint(view.copiedHint()));
             EXPECT_EQ(t.selection->copyCalls(), std::vector<QString>{QStringLiteral("alpha delta gamma")});
         }},

        {"AToolWithoutTheReplaceFlagOnlyCopies",
         [](WritingTest& t) {
             t.captureText("alpha beta gamma");
             WritingPreview& view = t.open();
             // A selection that could be replaced is there, so what keeps the apply button off is
             // the tool alone. It advises on the text, and its answer is not a new version of it.
             t.chooseTool(view, "qx_argument_strengthener");
             t.scriptAnswer({"Consider ", "evidence"});
             t.runToEnd(view);
             EXPECT_EQ(view.applyButton()->text(), QStringLiteral("Copy only"));
             EXPECT_FALSE(view.applyButton()->isEnabled());
             // Clicking a disabled button has no effect in Qt. The empty list of replace calls at
             // the end confirms it for this one.
             view.applyButton()->click();
             ASSERT_TRUE(view.copyButton()->isEnabled());
             view.copyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::copied; }));
             EXPECT_TRUE(t.selection->replaceCalls().empty());
         }},

        {"TheDrafterWithoutItsOptionsSaysWhatIsMissing",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             t.chooseTool(view, "qx_reviewer_response_drafter");
             ASSERT_NE(view.optionField(QStringLiteral("reviewer_comments")), nullptr);
             // The Original is filled on purpose. Left blank, the run would stop at the missing
             // text and not get as far as the missing option.
             view.sourceField()->setPlainText(QStringLiteral("Our manuscript"));
             // No answer is scripted, because the run fails before anything is sent. The helper's
             // first wait ends on the failed phase here.
             t.runToEnd(view);
             EXPECT_EQ(t.session().phase(), SelectionPhase::failed);
             EXPECT_TRUE(WritingTest::shownHint(view.sessionErrorHint()));
             EXPECT_EQ(view.sessionErrorHint()->text(), *t.session().errorMessage());
             EXPECT_EQ(t.requestsUnder("/api/v1/apps/"), 0u);
         }},

        {"TypingAnOptionKeepsTheCaret",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             t.chooseTool(view, "qx_reviewer_response_drafter");
             GrowingTextField* field = view.optionField(QStringLiteral("reviewer_comments"));
             ASSERT_NE(field, nullptr);
             // Each key goes to the shell as an option value and comes back to the field with the
             // new state. If the field were simply filled again with it, the caret would jump.
             QTest::keyClicks(field, QStringLiteral("abc"));
             QTextCursor cursor = field->textCursor();
             cursor.setPosition(1);
             field->setTextCursor(cursor);
             // With the caret at 1 in "abc", the letter gives "aXbc" and leaves the caret at 2. A
             // caret set back by the echo would stand at 0 or at 4.
             QTest::keyClicks(field, QStringLiteral("X"));
             processEventsFor(5ms);
             ASSERT_EQ(t.view(), &view);
             EXPECT_EQ(field->toPlainText(), QStringLiteral("aXbc"));
             EXPECT_EQ(field->textCursor().position(), 2);
             bool echoed = false;
             // The options are a list of key and value pairs. The flag stays false when the key is
             // not there at all, so a lost option fails the same way as a wrong value.
             for (const auto& [key, value] : t.shell().state().writingOptions()) {
                 if (key == QStringLiteral("reviewer_comments")) echoed = value == QStringLiteral("aXbc");
             }
             EXPECT_TRUE(echoed);
         }},

        {"ADropDownPickSetsTheOption",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             t.chooseTool(view, "qx_abstract_writer");
             // The option, its choices and its default are read from the tool table, so the
             // journey still holds when the wording of the choices changes.
             const WritingTool& tool = writingToolById(t.shell().state().writingToolId());
             ASSERT_FALSE(tool.options.empty());
             const WritingOption& option = tool.options.front();
             PanelDropDownField* dropDown = view.optionDropDown(option.key);
             ASSERT_NE(dropDown, nullptr);
             EXPECT_EQ(dropDown->objectName(), QStringLiteral("writing-option-") + option.key);
             EXPECT_EQ(dropDown->currentText(), option.defaultValue);
             // Picks a choice that differs from the default, as choosing the default again would
             // prove nothing. It takes the last one, or the first if the last is the default.
             const QString other = option.choices.back() == option.defaultValue ? option.choices.front() : option.choices.back();
             // Sends the signal that a pick would send, which spares opening the list. The index
             // has to be the position within the option's choices.
             Q_EMIT dropDown->currentIndexChanged(static_cast<int>(option.choices.indexOf(other)));
             processEventsFor(5ms);
             bool set = false;
             for (const auto& [key, value] : t.shell().state().writingOptions()) {
                 if (key == option.key) set = value == other;
             }
             EXPECT_TRUE(set);
         }},

        {"CancelMidStreamAsksTheBackendAndCollapses",
         [](WritingTest& t) {
             t.captureText("alpha beta gamma");
             WritingPreview& view = t.open();
             t.scriptAnswer({"alpha ", "delta ", "gamma"}, 80ms);
             // The answer to the cancel request has to be in place before the run starts. It
             // covers one request only, which is all that this journey expects.
             t.server->script(ScriptRule::on("POST", kCancelPattern)
                                  .forNext(1)
                                  .answer(Response::json(event(R"({"cancelled":true})"))));
             view.runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().previewText() == QStringLiteral("alpha "); }));
             processEventsFor(5ms);
             t.view()->cancelButton()->click();
             // Checked right after the click with no wait in between: the panel collapses without
             // staying for the backend. The request and the end of the run are waited for, since
             // both arrive later.
             EXPECT_EQ(t.shell().state().mode(), FloatingUiMode::collapsed);
             EXPECT_TRUE(t.eventually([&] { return t.requestsTo("/api/v1/runs/run-w/cancel").size() == 1u; }));
             EXPECT_TRUE(t.eventually([&] { return !t.shell().state().runInProgress(); }));
         }},

        {"ProtectTextEncryptsAndDecryptsOnThisComputer",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             // Kept for comparison, because the picker shows the protect mode as one more tool
             // while the shell goes on holding the writing tool chosen before.
             const QString toolBefore = t.shell().state().writingToolId();
             t.chooseTool(view, kProtectToolId);
             ASSERT_TRUE(view.protectMode());
             EXPECT_EQ(t.shell().state().writingToolId(), toolBefore) << "the shell never selects it";
             EXPECT_EQ(view.originalLabel()->text(), QStringLiteral("Text"));
             EXPECT_FALSE(WritingTest::shown(view.runButton()));
             EXPECT_FALSE(WritingTest::shown(view.retryButton()));
             SecureTextForm* form = view.secureForm();
             ASSERT_TRUE(WritingTest::shown(form));
             // The size of the server's log before any secret is entered. It must be the same at
             // the end, after one encryption, one refused decryption and one that works.
             const std::size_t logged = t.server->log().size();

             view.sourceField()->setPlainText(QStringLiteral("Secret note"));
             form->passphraseField()->setText(QStringLiteral("correct horse battery"));
             form->confirmField()->setText(QStringLiteral("correct horse battery"));
             form->runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::preview; }));
             processEventsFor(5ms);
             // Taken from the session for the second half of the journey, where it goes back in as
             // the Original. The default keeps a missing preview from ending the test run, and the
             // next line then reports it as empty.
             const QString sealed = t.session().previewText().value_or(QString());
             ASSERT_FALSE(sealed.isEmpty());
             EXPECT_NE(sealed, QStringLiteral("Secret note"));
             // The form must not hold on to the passphrase once it has been used, so each later
             // step types it in again.
             EXPECT_TRUE(form->passphraseField()->text().isEmpty());
             EXPECT_TRUE(form->confirmField()->text().isEmpty());
             EXPECT_TRUE(WritingTest::shown(view.protectPreview()));
             EXPECT_TRUE(WritingTest::shownHint(view.transformNoteHint()));
             EXPECT_FALSE(sealed.contains(QStringLiteral("correct horse")));

             view.sourceField()->setPlainText(sealed);
             form->passphraseField()->setText(QStringLiteral("wrong passphrase"));
             // The second passphrase field is filled only when it shows. The form may leave it out
             // for text that is already encrypted, and the journey does not insist on either.
             if (WritingTest::shown(form->confirmField())) form->confirmField()->setText(QStringLiteral("wrong passphrase"));
             form->runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::failed; }));
             processEventsFor(5ms);
             EXPECT_EQ(t.session().errorCode(), QStringLiteral("rejected"));
             EXPECT_TRUE(WritingTest::shownHint(view.sessionErrorHint()));

             form->passphraseField()->setText(QStringLiteral("correct horse battery"));
             if (WritingTest::shown(form->confirmField())) form->confirmField()->setText(QStringLiteral("correct horse battery"));
             form->runButton()->click();
             // The phase was failed until this click, so reaching preview can only come from the
             // new attempt and not from the first encryption.
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::preview; }));
             EXPECT_EQ(t.session().previewText(), QStringLiteral("Secret note"));
             EXPECT_EQ(t.server->log().size(), logged) << "nothing is sent";

             // Choosing a writing tool leaves the mode through the shell.
             t.chooseTool(view, "qx_scientific_rewrite");
             EXPECT_FALSE(view.protectMode());
             EXPECT_EQ(t.shell().state().writingToolId(), QStringLiteral("qx_scientific_rewrite"));
         }},

        {"BackMidDerivationLeavesTheSessionFailedNotTransforming",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             t.chooseTool(view, kProtectToolId);
             view.sourceField()->setPlainText(QStringLiteral("Secret note"));
             SecureTextForm* form = view.secureForm();
             form->passphraseField()->setText(QStringLiteral("correct horse battery"));
             form->confirmField()->setText(QStringLiteral("correct horse battery"));
             form->runButton()->click();
             // Checked before any event is processed: the click returns while the key is still
             // being derived. If that work were done within the click, the phase would be past
             // this point and there would be nothing to interrupt.
             ASSERT_EQ(t.session().phase(), SelectionPhase::transforming);
             // Goes back while the result is still outstanding. The session outlives the view, so
             // something has to end its transforming phase, or it would wait for a result that has
             // nobody left to deliver it.
             view.header()->backButton()->click();
             // The event loop deletes the replaced view at once; here nothing runs it.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::failed; }))
                 << sessionView(t.shell().state()) << " view " << (t.view() != nullptr);
             EXPECT_EQ(t.session().errorCode(), QStringLiteral("cancelled"));
             // Gives the abandoned work time to finish. Its result must not turn the failed
             // session back into a preview.
             processEventsFor(300ms);
             EXPECT_EQ(t.session().phase(), SelectionPhase::failed) << "no late result";
         }},

        {"ScopeChipsFillTheOriginalAndReTappingRestoresIt",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             const QString text = QStringLiteral(
                 "# Abstract\nWhat we did.\n# Methods\nHow we did it.\n# Appendix\nTables.\n# Appendix\nMore tables.");
             // The text is short but has several sections, so it opens on one of them and not on
             // the whole.
             t.upload(view, t.manuscript(QStringLiteral("paper.txt"), text), sectionedNote("paper.txt"));
             EXPECT_EQ(view.scope(), QStringLiteral("abstract"));
             // A section is put together anew and not cut out of the file: its heading gets "## "
             // whatever it had before, then comes a blank line and the body.
             EXPECT_EQ(view.sourceField()->toPlainText(), QStringLiteral("## Abstract\n\nWhat we did."));
             EXPECT_EQ(WritingTest::chipLabels(view),
                       (QStringList{QStringLiteral("Whole document"), QStringLiteral("Abstract"), QStringLiteral("Methods"),
                                    QStringLiteral("Appendix")}));

             t.tap(view, QStringLiteral("Methods"));
             EXPECT_EQ(view.scope(), QStringLiteral("methods"));
             EXPECT_EQ(WritingTest::selectedChip(view), QStringLiteral("Methods"));
             EXPECT_EQ(view.sourceField()->toPlainText(), QStringLiteral("## Methods\n\nHow we did it."));
             EXPECT_EQ(view.noteLine()->text(), QStringLiteral("Working on Methods from paper.txt."));

             // The edit is there to be thrown away: tapping the chip that is already selected must
             // still fill the Original again from the manuscript.
             view.sourceField()->moveCursor(QTextCursor::End);
             QTest::keyClicks(view.sourceField(), QStringLiteral(" Edited."));
             t.tap(view, QStringLiteral("Methods"));
             EXPECT_EQ(view.sourceField()->toPlainText(), QStringLiteral("## Methods\n\nHow we did it.")) << "edits discarded";

             t.tap(view, QStringLiteral("Appendix"));
             // Sections the view knows have a plain id such as "methods"; any other gets
             // "section:" and its own heading. Both parts named Appendix share that id, so one
             // chip brings in the two of them, in file order.
             EXPECT_EQ(view.scope(), QStringLiteral("section:Appendix"));
             EXPECT_EQ(view.sourceField()->toPlainText(), QStringLiteral("## Appendix\n\nTables.\n\n## Appendix\n\nMore tables."));
             EXPECT_EQ(view.scopeNote(), QStringLiteral("Working on Appendix from paper.txt."));

             t.tap(view, QStringLiteral("Whole document"));
             // The whole document is the file's own text, with the single "# " of its headings,
             // and not the sections joined together.
             EXPECT_EQ(view.sourceField()->toPlainText(), text);
             EXPECT_EQ(view.scopeNote(), QStringLiteral("Working on Whole document from paper.txt.")) << "short: no warning";

             // The chips hold still while a run streams.
             t.scriptAnswer({"One ", "two ", "three"}, 80ms);
             view.runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().previewText().has_value(); }));
             // Changing the scope in mid-run would swap the Original from under the answer that is
             // being compared with it.
             for (const Chip* chip : view.scopeChipButtons()) EXPECT_FALSE(chip->isEnabled()) << chip->fields().label.toStdString();
             EXPECT_FALSE(view.uploadButton()->isEnabled());
             ASSERT_TRUE(t.eventually([&] { return !view.isBusy(); }));
             for (const Chip* chip : view.scopeChipButtons()) EXPECT_TRUE(chip->isEnabled());
         }},

        {"WholeOnALongManuscriptWarnsOfItsLength",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             t.upload(view, t.manuscript(QStringLiteral("long.txt"), filler(20000)), loadedNote("long.txt"));
             // Stands for an edit by hand. The tap must bring back all 20000 characters, and that
             // tap is also what raises the warning; loading the file left the ordinary note.
             view.sourceField()->setPlainText(QStringLiteral("trimmed by hand"));
             t.tap(view, QStringLiteral("Whole document"));
             EXPECT_EQ(view.scopeNote(),
                       QStringLiteral("Whole document is long (20000 characters). Consider a section for faster, safer edits."));
             EXPECT_EQ(view.sourceField()->toPlainText().size(), 20000);
         }},

        {"ALoadedManuscriptBecomesTheSourceUntilTheNextCapture",
         [](WritingTest& t) {
             t.captureText("Selected words in another app");
             WritingPreview& view = t.open();
             t.upload(view, t.manuscript(QStringLiteral("draft.txt"), QStringLiteral("Manuscript words here.")),
                      loadedNote("draft.txt"));
             // With the context gone there is nothing to write back to. Otherwise an answer about
             // the manuscript could replace the words selected in the other app.
             EXPECT_FALSE(t.session().context().has_value()) << "the selection no longer takes write-back";
             EXPECT_EQ(view.sourceField()->toPlainText(), QStringLiteral("Manuscript words here."));
             EXPECT_FALSE(WritingTest::shown(view.sourceLabelHint()));
             t.scriptAnswer({"Better ", "manuscript ", "words."});
             t.runToEnd(view);
             ASSERT_EQ(t.requestsTo(kPolishStream).size(), 1u);
             EXPECT_FALSE(view.applyButton()->isEnabled());
             view.applyButton()->click();
             ASSERT_TRUE(view.copyButton()->isEnabled());
             // Copying remains the way to get the answer out, and it takes the answer to the
             // manuscript.
             view.copyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::copied; }));
             EXPECT_EQ(t.selection->copyCalls(), std::vector<QString>{QStringLiteral("Better manuscript words.")});
             EXPECT_TRUE(t.selection->replaceCalls().empty());

             // Try again keeps the manuscript.
             t.scriptAnswer({"Again."});
             // The Original is not blank, so the retry sends the manuscript's text again, and the
             // file stays loaded.
             view.retryButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.requestsTo(kPolishStream).size() == 2u && !view.isBusy(); }));
             EXPECT_EQ(view.fileName(), QStringLiteral("draft.txt"));

             // A capture makes the selection the source again and drops the manuscript.
             t.selection->setCaptureOutcome(WritingTest::captured("A fresh selection"));
             view.captureButton()->click();
             ASSERT_TRUE(t.eventually([&] { return view.sourceField()->toPlainText() == QStringLiteral("A fresh selection"); }));
             t.selection->setCaptureOutcome(std::nullopt);
             processEventsFor(5ms);
             EXPECT_FALSE(view.fileName().has_value());
             EXPECT_TRUE(view.scopeNote().isEmpty());
             EXPECT_FALSE(WritingTest::shownHint(view.sourceFileHint()));
             t.scriptAnswer({"Fresh."});
             t.runToEnd(view);
             // The new capture gave the session a context again, so the answer can go back into
             // the selection.
             EXPECT_TRUE(view.applyButton()->isEnabled());
             view.applyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.selection->replaceCalls().size() == 1u; }));
             EXPECT_EQ(t.selection->replaceCalls().back().replacement, QStringLiteral("Fresh."));
         }},

        {"ClearDropsTheManuscriptAndItsPicker",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             t.upload(view, t.manuscript(QStringLiteral("paper.txt"), QStringLiteral("# Methods\nSteps.\n# Results\nData.")),
                      sectionedNote("paper.txt"));
             ASSERT_TRUE(WritingTest::shown(view.scopePicker()));
             // Everything the file brought goes together: its name, its text, the picker, the note
             // and the Original. The scope falls back to "whole", so that no section of the
             // dropped file stays chosen.
             view.clearButton()->click();
             processEventsFor(5ms);
             EXPECT_FALSE(view.fileName().has_value());
             EXPECT_TRUE(view.manuscriptText().isEmpty());
             EXPECT_EQ(view.scope(), QStringLiteral("whole"));
             EXPECT_FALSE(WritingTest::shown(view.scopePicker()));
             EXPECT_FALSE(WritingTest::shownHint(view.sourceFileHint()));
             EXPECT_FALSE(WritingTest::shownHint(view.noteLine()));
             EXPECT_TRUE(view.sourceField()->toPlainText().isEmpty());
         }},

        {"ClosingDuringADelayedReadIsCleanAndReopeningShowsNoManuscript",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             // The import goes through as usual and only the reading that follows is held up, by
             // 300 ms before the head of its reply.
             t.server->script(ScriptRule::on("POST", "/api/v1/reader/text")
                                  .forNext(1)
                                  .deliver(Delivery().withHeadDelay(300ms)));
             // Done by hand and not with the upload helper, since that one waits until the view is
             // idle again and would miss the state this journey is about.
             t.dialogs().answerWith(t.manuscript(QStringLiteral("slow.txt"), QStringLiteral("Slow words.")));
             view.uploadButton()->click();
             ASSERT_TRUE(t.eventually([&] { return view.readingManuscript(); }));
             processEventsFor(5ms);
             EXPECT_EQ(view.scopeNote(), QStringLiteral("Reading slow.txt\u2026"));
             EXPECT_EQ(view.uploadButton()->text(), QStringLiteral("Uploading\u2026"));
             EXPECT_TRUE(view.isBusy());
             EXPECT_TRUE(WritingTest::shown(view.busyBanner()));
             EXPECT_EQ(view.busyBanner()->fields().label, QStringLiteral("Reading manuscript"));
             EXPECT_FALSE(view.uploadButton()->isEnabled());
             // Makes sure the request is already with the server before the view is closed;
             // otherwise the journey could end up testing a request that was never sent.
             ASSERT_TRUE(t.eventually([&] { return t.requestsTo("/api/v1/reader/text").size() == 1u; }));
             view.header()->backButton()->click();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             // Longer than the 300 ms of the delay, so the late reply comes in while its view is
             // gone. It must neither crash nor leave a trace in the view opened next.
             processEventsFor(400ms);
             WritingPreview& again = t.open();
             EXPECT_FALSE(again.fileName().has_value());
             EXPECT_TRUE(again.sourceField()->toPlainText().isEmpty());
             EXPECT_TRUE(again.scopeNote().isEmpty());
             EXPECT_FALSE(again.isBusy());
         }},

        {"DownloadSavesTheRevisedTextAndSaysSoAfterTheFileIsWritten",
         [](WritingTest& t) {
             WritingPreview& view = t.answered();
             // One whole download: the target for the file dialog, the button, the sheet with the
             // formats, its Word entry, and then the wait until the button is free again. It
             // reports neither success nor failure, so each call is followed by its own checks.
             const auto exportAs = [&](const QString& target) {
                 t.dialogs().answerWith(target);
                 view.downloadButton()->click();
                 PanelDialogHost* host = PanelDialogHost::forPanel(&view);
                 ASSERT_TRUE(t.eventually([&] {
                     // Looks at what the host shows on top, since the sheet opens later than the
                     // click. The host may be null, and the wait then runs out instead of reading
                     // through it.
                     return host && qobject_cast<FormattedExportSheet*>(host->topContent()) != nullptr;
                 }));
                 // The tool is not running: no banner says it is polishing while the format is chosen.
                 EXPECT_FALSE(view.isBusy());
                 EXPECT_FALSE(WritingTest::shown(view.busyBanner()));
                 EXPECT_FALSE(view.downloadButton()->isEnabled()) << "one download at a time";
                 OverlayNavTile* entry = qobject_cast<FormattedExportSheet*>(host->topContent())->wordEntry();
                 QTest::mouseClick(entry->card(), Qt::LeftButton, {}, entry->card()->rect().center());
                 EXPECT_FALSE(WritingTest::shown(view.busyBanner()));
                 // The button comes back after a failed save as well as after a good one, which is
                 // why the same wait serves all three calls.
                 ASSERT_TRUE(t.eventually([&] { return view.downloadButton()->isEnabled(); }));
                 processEventsFor(5ms);
             };
             // A folder that holds nothing but the export, so the list of its files further down
             // can be compared with a single name.
             ASSERT_TRUE(QDir(t.folder.path()).mkdir(QStringLiteral("out")));
             const QString target = t.folder.filePath(QStringLiteral("out/polished.docx"));
             exportAs(target);
             EXPECT_EQ(view.scopeNote(), QStringLiteral("Saved formatted DOCX."));
             EXPECT_TRUE(WritingTest::shownHint(view.noteLine()));
             ASSERT_EQ(t.dialogs().requests().size(), 1u);
             EXPECT_EQ(t.dialogs().requests()[0].suggestedName, QStringLiteral("qx_academic_polish.docx"));
             QFile saved(target);
             ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
             EXPECT_EQ(saved.readAll(), backend::renderedDocument(QStringLiteral("docx"), QStringLiteral("Academic Polish"),
                                                                  QStringLiteral("alpha delta gamma"), QStringLiteral("Report")));
             // Hidden files are listed too, because a temporary file may well have a name that
             // starts with a dot.
             EXPECT_EQ(QDir(t.folder.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
                       QStringList{QStringLiteral("polished.docx")})
                 << "no temporary file is left";

             // A place that cannot be written is never reported as saved, and the failure reads as one.
             exportAs(t.folder.filePath(QStringLiteral("missing-folder/polished.docx")));
             EXPECT_TRUE(view.scopeNote().isEmpty()) << "the earlier save's note no longer holds";
             EXPECT_EQ(view.localError(), QString::fromLatin1(kExportFailedMessage));
             EXPECT_TRUE(WritingTest::shownHint(view.errorLine()));
             EXPECT_FALSE(QFile::exists(t.folder.filePath(QStringLiteral("missing-folder/polished.docx"))));

             // A save that works again takes the failure away.
             exportAs(target);
             EXPECT_EQ(view.scopeNote(), QStringLiteral("Saved formatted DOCX."));
             EXPECT_TRUE(view.localError().isEmpty());
         }},
    };
}

TEST_P(WritingTest, Journey) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(Journeys, WritingTest, ::testing::ValuesIn(journeys()), journeyName<WritingTest>);

// A manuscript as the reader gets it, and what the view opens it on.
struct ManuscriptCase {
    const char* name;
    const char* file;
    QString text;
    // The id the view reports, such as "methods" or "section:Appendix", not the label of the chip.
    QString scope;
    // The Original; the whole text when empty.
    QString original;
    // The chips, in order; none when the picker does not show.
    QStringList chips;
    QString selected;
    QString note;
};

void PrintTo(const ManuscriptCase& c, std::ostream* os) { *os << c.name; }

std::vector<ManuscriptCase> manuscriptCases() {
    // The heading line "# Methods\n" takes 10 characters, so the two texts come to exactly 15999
    // and 16000. Between them lies the mark from which a text counts as long and opens on its
    // section.
    const QString methods15999 = filler(15999 - 10);
    const QString methods16000 = filler(16000 - 10);
    // One character more than a rewriting tool takes in a single run, so neither chapter could be
    // sent by itself. Compare the short sections of shared.txt, which have no scope of their own
    // either and yet open on the first of them.
    const QString chapter = filler(64001);
    const QString whole = QStringLiteral("Whole document");
    // The chips follow one pattern: the whole document, then the scopes the view knows, then
    // headings of their own in file order. "Part 1 Methods" therefore appears twice over, as the
    // Methods scope that the file opens on and as a chip under its own name. A short text without
    // headings gets no picker at all.
    return {
        {"OneMethodsSectionJustUnderTheLongMarkOpensWhole", "m15999.txt", QStringLiteral("# Methods\n") + methods15999,
         QStringLiteral("whole"), {}, {whole, QStringLiteral("Methods")}, whole, loadedNote("m15999.txt")},
        {"OneMethodsSectionAtTheLongMarkOpensOnMethods", "m16000.txt", QStringLiteral("# Methods\n") + methods16000,
         QStringLiteral("methods"), QStringLiteral("## Methods\n\n") + methods16000, {whole, QStringLiteral("Methods")},
         QStringLiteral("Methods"), loadedNote("m16000.txt")},
        {"ALongTextWithoutHeadingsOpensWhole", "plain.txt", filler(20000), QStringLiteral("whole"), {}, {whole}, whole,
         loadedNote("plain.txt")},
        {"LongSectionsThatMatchNoScopeOpenWhole", "chapters.txt",
         QStringLiteral("# Chapter A\n") + chapter + QStringLiteral("\n# Chapter B\n") + chapter, QStringLiteral("whole"),
         {}, {whole, QStringLiteral("Chapter A"), QStringLiteral("Chapter B")}, whole, sectionedNote("chapters.txt")},
        {"PartAndPageSectionsGetTheirOwnChips", "parts.txt",
         QStringLiteral("# Part 1 Methods\nHow we worked.\n# Page 2\nA page.\n# Results\nWhat we found."),
         QStringLiteral("methods"), QStringLiteral("## Part 1 Methods\n\nHow we worked."),
         {whole, QStringLiteral("Methods"), QStringLiteral("Results"), QStringLiteral("Part 1 Methods"), QStringLiteral("Page 2")},
         QStringLiteral("Methods"), sectionedNote("parts.txt")},
        {"ASharedSectionNameHasOneChip", "shared.txt",
         QStringLiteral("# Appendix\nFirst table.\n# Appendix\nSecond table.\n# Glossary\nTerms."),
         QStringLiteral("section:Appendix"), QStringLiteral("## Appendix\n\nFirst table.\n\n## Appendix\n\nSecond table."),
         {whole, QStringLiteral("Appendix"), QStringLiteral("Glossary")}, QStringLiteral("Appendix"),
         sectionedNote("shared.txt")},
        {"AShortPlainTextNamesItsSourceFile", "short.txt", QStringLiteral("A short note to polish."),
         QStringLiteral("whole"), {}, {}, {}, loadedNote("short.txt")},
    };
}

class ManuscriptTest : public WritingFixture, public ::testing::WithParamInterface<ManuscriptCase> {};

TEST_P(ManuscriptTest, OpensOnItsDefaultScope) {
    const ManuscriptCase& c = GetParam();
    WritingPreview& view = open();
    // Text already typed has to give way: loading a manuscript replaces the Original even when it
    // was edited.
    view.sourceField()->setPlainText(QStringLiteral("Draft in progress"));
    upload(view, manuscript(QString::fromLatin1(c.file), c.text), c.note);
    EXPECT_EQ(view.fileName(), QString::fromLatin1(c.file)) << "the name, not the path";
    EXPECT_EQ(view.manuscriptText(), c.text);
    EXPECT_EQ(view.scope(), c.scope);
    const QString original = view.sourceField()->toPlainText();
    // Size and text are checked apart, and the second without printing both sides. The chapters
    // case has 128027 characters, and a plain comparison would pour all of them into the log.
    EXPECT_EQ(original.size(), (c.original.isEmpty() ? c.text : c.original).size());
    EXPECT_TRUE(original == (c.original.isEmpty() ? c.text : c.original)) << original.left(80).toStdString();
    EXPECT_EQ(chipLabels(view), c.chips);
    EXPECT_EQ(shown(view.scopePicker()), !c.chips.isEmpty());
    // The file is named in one place only: by the picker when it shows, otherwise by a line of its
    // own.
    if (!c.chips.isEmpty()) {
        EXPECT_EQ(selectedChip(view), c.selected);
        EXPECT_EQ(view.scopeFileLabel()->text(), QString::fromLatin1(c.file));
        EXPECT_FALSE(shownHint(view.sourceFileHint()));
    } else {
        EXPECT_TRUE(shownHint(view.sourceFileHint()));
        EXPECT_EQ(view.sourceFileHint()->text(), QStringLiteral("Source file: ") + QString::fromLatin1(c.file));
    }
    EXPECT_TRUE(shownHint(view.noteLine()));
    EXPECT_EQ(view.uploadButton()->text(), QStringLiteral("Upload manuscript"));
    // One upload opens the dialog once, and its filter has to offer these three types in this
    // order.
    ASSERT_EQ(dialogs().requests().size(), 1u);
    const std::vector<FileTypeGroup> groups{
        {QStringLiteral("Manuscript"), {QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("txt")}}};
    EXPECT_EQ(dialogs().requests()[0].groups, groups);
}

// A manuscript that cannot be uploaded or read leaves the one loaded before as it was.
struct UnreadableCase {
    const char* name;
    // Scripts the failure and gives the path to pick.
    QString (*prepare)(WritingFixture&);
    const char* note;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadableTest : public WritingFixture, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableTest, KeepsTheEarlierManuscript) {
    const UnreadableCase& c = GetParam();
    WritingPreview& view = open();
    const QString text = QStringLiteral("# Methods\nSteps.\n# Results\nData.");
    upload(view, manuscript(QStringLiteral("first.txt"), text), sectionedNote("first.txt"));
    // Sets up a state that is easy to lose: a scope other than the one the file opened on, and an
    // edit typed into it. A failed upload must leave both untouched.
    tap(view, QStringLiteral("Results"));
    view.sourceField()->moveCursor(QTextCursor::End);
    QTest::keyClicks(view.sourceField(), QStringLiteral(" Mine."));
    const QString original = view.sourceField()->toPlainText();

    // The failure is scripted here, after the first upload has gone through. Set up any earlier,
    // the rule would have met the first file, since it answers just the next request.
    upload(view, c.prepare(*this), QString::fromUtf8(c.note));
    EXPECT_TRUE(shownHint(view.noteLine()));
    EXPECT_EQ(view.fileName(), QStringLiteral("first.txt"));
    EXPECT_EQ(view.manuscriptText(), text);
    EXPECT_EQ(view.scope(), QStringLiteral("results"));
    EXPECT_EQ(selectedChip(view), QStringLiteral("Results"));
    // The text includes " Mine.", so it also shows that the section was not filled in again from
    // the manuscript.
    EXPECT_EQ(view.sourceField()->toPlainText(), original);
    EXPECT_EQ(view.uploadButton()->text(), QStringLiteral("Upload manuscript"));
    EXPECT_TRUE(view.uploadButton()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, UnreadableTest,
    ::testing::Values(
        UnreadableCase{"AnImportTooLarge",
                       [](WritingFixture& f) {
                           // Refused at the first of the two steps, so the reader is not reached.
                           // The message in the note is the one the backend sent.
                           f.server->script(ScriptRule::on("POST", "/api/v1/reader/import")
                                                .forNext(1)
                                                .answer(Response::error(413, "payload_too_large",
                                                                        "The manuscript is larger than 25 MB.")));
                           return f.manuscript(QStringLiteral("big.txt"), QStringLiteral("Big words."));
                       },
                       "The manuscript is larger than 25 MB."},
        UnreadableCase{"AReaderThatFails",
                       [](WritingFixture& f) {
                           // Here the import works and the reading after it fails, so the view
                           // already has an uploaded file in hand when it must fall back to the
                           // earlier one.
                           f.server->script(ScriptRule::on("POST", "/api/v1/reader/text")
                                                .forNext(1)
                                                .answer(Response::error(422, "unreadable", "The reader could not open it.")));
                           return f.manuscript(QStringLiteral("odd.txt"), QStringLiteral("Odd words."));
                       },
                       "The reader could not open it."},
        UnreadableCase{"AMissingFile",
                       [](WritingFixture& f) { return f.folder.filePath(QStringLiteral("gone.txt")); },
                       "Could not read the file to upload (\"gone.txt\")."},
        UnreadableCase{"AnEmptyFile",
                       [](WritingFixture& f) { return f.manuscript(QStringLiteral("empty.txt"), QString()); },
                       "The uploaded file is empty."},
        // A scanned PDF reads as blank: loading it would empty the Original under "Loaded".
        UnreadableCase{"ABlankText",
                       [](WritingFixture& f) { return f.manuscript(QStringLiteral("scan.txt"), QStringLiteral(" \n\n \t\n")); },
                       "Could not read that manuscript."}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Manuscripts, ManuscriptTest, ::testing::ValuesIn(manuscriptCases()),
                         [](const ::testing::TestParamInfo<ManuscriptCase>& info) { return std::string(info.param.name); });

// The pane builds its document from formats rather than parsing the mark-up: what it shows must be
// what the escaped mark-up of the same pieces shows, run for run.
struct PiecesLookCase {
    // Used as the test's name as well, through the function at the end of the suite, so it may
    // hold only letters and digits.
    const char* name;
    std::vector<DiffPiece> pieces;
    DiffKind highlightKind;
};

void PrintTo(const PiecesLookCase& c, std::ostream* os) { *os << c.name; }

// Needs neither the root nor a backend, so it stands on its own without the writing fixture.
class PiecesLookTest : public ::testing::TestWithParam<PiecesLookCase> {};

TEST_P(PiecesLookTest, ShowsWhatTheMarkupOfThePiecesShows) {
    const PiecesLookCase& c = GetParam();
    WritingPane pane;
    // Draws the pieces the pane's own way, by setting formats directly. The escaped mark-up of the
    // same pieces below is the measure for it, so a change to the colours or the spacing has to be
    // made in both.
    pane.apply({.pieces = c.pieces, .highlightKind = c.highlightKind});
    QTextDocument markup;
    markup.setHtml(WritingPane::piecesHtml(c.pieces, c.highlightKind));
    // Both documents go through the same reduction, so fragments split in different places and a
    // space at the end do not count as a difference.
    EXPECT_EQ(shownRuns(*pane.piecesView()->document()), shownRuns(markup));
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, PiecesLookTest,
    ::testing::Values(
        PiecesLookCase{"DeletedWordsAreFilledAndStruck",
                       {{DiffKind::equal, QStringLiteral("the results")},
                        {DiffKind::delete_, QStringLiteral("shows were")},
                        {DiffKind::equal, QStringLiteral("effective")}},
                       DiffKind::delete_},
        PiecesLookCase{"InsertedWordsAreFilled",
                       {{DiffKind::insert, QStringLiteral("Overall,")},
                        {DiffKind::equal, QStringLiteral("the results")},
                        {DiffKind::insert, QStringLiteral("show")}},
                       DiffKind::insert},
        PiecesLookCase{"MarkupLookingWordsStayText",
                       {{DiffKind::delete_, QStringLiteral("<b>bold</b> &amp; <a href='x'>link</a>")},
                        {DiffKind::equal, QStringLiteral("\u00e9t\u00e9 \u201Cquoted\u201D")}},
                       DiffKind::delete_},
        // Above the comparison's size cap the whole text comes back as it was, breaks and runs of
        // spaces included: the mark-up's white-space rules decide how it shows.
        PiecesLookCase{"AnUncomparedTextKeepsItsLineBreaks",
                       {{DiffKind::equal, QStringLiteral("first  line\n\tsecond line\r\nthird ")}},
                       DiffKind::insert},
        PiecesLookCase{"NoPiecesShowNothing", {}, DiffKind::insert}),
    [](const ::testing::TestParamInfo<PiecesLookCase>& info) { return std::string(info.param.name); });

// The view keeps the heights it measured: each must still be the height of the text it shows at
// that width, after the text, the font and the width change.
TEST(PiecesViewTest, HeightsFollowTheTextItShows) {
    // Measures from scratch, in a new document with the view's font, word wrap and no margin, what
    // the view may answer from memory. Without mark-up it takes the plain text the view shows at
    // that moment, so it has to be called after the change that is being checked.
    const auto freshHeight = [](const PiecesView& view, int width, const QString& html = {}) {
        QTextDocument document;
        document.setDefaultFont(view.font());
        QTextOption option = document.defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        document.setDefaultTextOption(option);
        // A new QTextDocument has a margin of 4 on each side, which would add 8 to the height.
        document.setDocumentMargin(0);
        if (html.isEmpty()) {
            document.setPlainText(view.document()->toPlainText());
        } else {
            document.setHtml(html);
        }
        document.setDocumentMargin(0);
        // The width has to be set before the size is asked for, as the lines are broken to it. The
        // height is then rounded up, so that a fraction of a pixel does not cut the last line.
        document.setTextWidth(width);
        return static_cast<int>(std::ceil(document.size().height()));
    };
    const auto words = [](int count) {
        QStringList out;
        for (int i = 0; i < count; ++i) out << QStringLiteral("word%1").arg(i);
        return out.join(u' ');
    };
    PiecesView view;
    view.setRuns({{words(5), {}}});
    const int shortHeight = view.heightForWidth(200);
    EXPECT_EQ(shortHeight, freshHeight(view, 200));
    // The height at 200 has just been measured for five words. If it were kept across the change,
    // the next line would get the old value back.
    view.setRuns({{words(200), {}}});
    EXPECT_GT(view.heightForWidth(200), shortHeight) << "a longer text is measured again";
    EXPECT_EQ(view.heightForWidth(200), freshHeight(view, 200));
    EXPECT_EQ(view.heightForWidth(120), freshHeight(view, 120)) << "another width, another height";
    // Asks for 200 again after 120, so a view that kept only one height without its width would
    // give the wrong one here.
    EXPECT_EQ(view.heightForWidth(200), freshHeight(view, 200)) << "the first width is kept, not overwritten";
    // Doubles the size, which surely changes the line breaks and with them the height; a small
    // step could happen to leave it the same.
    QFont larger = view.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    view.setFont(larger);
    EXPECT_EQ(view.heightForWidth(200), freshHeight(view, 200)) << "a new font is measured again";
    // The height of the 200 words in the doubled font, kept as the upper bound for the two short
    // lines that follow.
    const int oneLine = view.heightForWidth(200);
    // The second way to fill the view, and it must forget the measured heights too. The comparison
    // is given the same mark-up, so the line break is laid out alike on both sides.
    view.setHtml(QStringLiteral("one<br>two"));
    EXPECT_EQ(view.heightForWidth(200), freshHeight(view, 200, QStringLiteral("one<br>two")));
    EXPECT_LT(view.heightForWidth(200), oneLine) << "two short lines are lower than the long text";
}

// A right click offers Copy and Select All in a menu inside the panel, never a window of its own.
TEST(PiecesViewTest, ARightClickOffersCopyInsideThePanel) {
    QWidget panel;
    panel.resize(320, 200);
    auto* view = new PiecesView(&panel);
    view->setGeometry(0, 0, 320, 120);
    view->setRuns({{QStringLiteral("kept words"), {}}, {QStringLiteral(" added"), {}}});
    panel.show();
    // Taken once the panel is on screen, so that the panel itself is in the list and any
    // difference later can only be a new window.
    const QWidgetList windowsBefore = QApplication::topLevelWidgets();
    const auto openMenu = [&] {
        // Sent straight to the view, with the same point in its own and in screen coordinates. The
        // event is handled before the call returns, so the menu can be looked for at once.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), view->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(view, &event);
        // The menu places itself inside the panel, so it is the panel's child once open.
        return panel.findChild<PanelMenu*>();
    };
    PanelMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets(), windowsBefore);
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("copy"))->isEnabled()) << "nothing is selected yet";
    menu->findChild<QAction*>(QStringLiteral("select-all"))->trigger();
    // Removes the first menu before the second is opened. Otherwise the search by type could find
    // the old one, whose Copy entry was set up while nothing was selected.
    delete menu;
    // Emptied first, so the text found at the end can only come from the Copy entry.
    QGuiApplication::clipboard()->clear();
    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QAction* copy = menu->findChild<QAction*>(QStringLiteral("copy"));
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    // The two runs come out as one text with nothing added between them, as the space belongs to
    // the second run.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept words added"));
}

}  // namespace
}  // namespace quillon::test
