// The presentation studio as a user meets it: the real panel inside the panel frame, the backend
// client against the stand-in over loopback, the fake selection service behind the real shell
// controller, and the fake dialogs, opener and temporary folders over the test's own folder.
// Saved decks are read back by the PowerPoint check of the reader script; the request log shows
// what the backend was sent.
#include "app/core/files/fake_temporary_folder_service.h"
#include "app/core/kit/operation_runner.h"
#include "app/core/kit/provider_container.h"
#include "app/core/window/fake_document_opener.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/documents/presentation_save_name.h"
#include "app/features/documents/presentation_template_look.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel_choice.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_step.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_studio_panel.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_card.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_picker.h"
#include "app/features/text_capture/selection_outcome.h"
#include "tests/support/document_reader.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/workspace_test_fixture.h"
#include "tools/backend/request_log.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::Response;
using backend::ScriptRule;

// The {id} part stands for the id of the rendered deck, so one pattern matches any download, both
// when a reply is scripted and when the log is searched.
constexpr char kDraftPath[] = "/api/v1/presentations/draft";
constexpr char kRenderPath[] = "/api/v1/presentations/render";
constexpr char kFilePath[] = "/api/v1/presentations/{id}/file";
// Six paragraphs separated by blank lines. The drafts made from this text are expected to have six
// slides, so adding or removing a paragraph changes the counts checked below.
const QString kSource = QStringLiteral(
    "Sleep improves recall.\n\nWe tested forty students.\n\nRecall rose by a fifth.\n\n"
    "Naps helped less.\n\nLimits: one site only.\n\nNext we test older adults.");
const QString kLabel = QStringLiteral("Report.docx (WINWORD.EXE)");

// Builds a successful selection whose text is passed on untouched, outer white space included,
// because the capture cases depend on where trimming happens.
SelectionOutcome captured(const QString& text) {
    return SelectionOutcome::success(SelectionContext::fromMap({{"hwnd", "7"}, {"text", text.toStdString()}}));
}

// Parses the logged body, so comparisons do not depend on key order or spacing.
Json sentBody(const backend::LoggedRequest& entry) { return Json::parse(entry.request.body.toStdString()); }

// Sets up the fake opener and temporary folders but opens no panel, since the tests differ in the
// text and label they start with. A test calls open() first and then usually draft(), or update()
// to act as the shell bringing newer arguments.
class PresentationFixture : public WorkspaceTestFixture {
public:
    PresentationFixture() : WorkspaceTestFixture(QSize(400, 760)) {}

    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // A draft, render or download can outlast a twentieth of its limit under load; no case waits for a limit.
        setTimeLimitScale(kUploadTimeScale);
        // A fatal failure in the base SetUp leaves only that function, so this stops the rest from
        // using a container that may not exist.
        if (HasFatalFailure()) return;
        opener = std::make_shared<FakeDocumentOpener>();
        container->overrideWithValue<DocumentOpener>(documentOpenerProvider, opener);
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("tmp")));
        folders = std::make_shared<FakeTemporaryFolderService>(folder.filePath("tmp"));
        container->overrideWithValue<TemporaryFolderService>(temporaryFolderProvider, folders);
    }

    // The arguments are kept in the fixture so that update() can later change the text and label
    // and send the same callbacks again.
    PresentationStudioPanel* open(const QString& text = {}, const QString& label = {}) {
        arguments = {.onBack = [this] { ++backs; }, .onFieldTap = [this] { ++taps; }, .initialText = text,
                     .sourceLabel = label};
        auto* view = new PresentationStudioPanel(*container, arguments);
        frame->setContent(view);
        panel = view;
        return view;
    }

    // Passes new arguments to the panel that is already open instead of building another. Leaving
    // the label out clears it.
    void update(const QString& text, const QString& label = {}) {
        arguments.initialText = text;
        arguments.sourceLabel = label;
        panel->apply(arguments);
    }

    // Both states must end, because pressing Outline with an empty box first captures the
    // selection and then drafts from it. A destroyed panel makes this false after the wait.
    bool settled() {
        return waitUntil([this] { return panel && !panel->busy() && !panel->capturing(); });
    }

    // Fills the source box first, so no capture takes place, then waits for an outline. A draft
    // that ended without one fails here with the status as the reason.
    void draft(const QString& source = kSource) {
        panel->sourceField()->setPlainText(source);
        panel->outlineButton()->click();
        ASSERT_TRUE(settled());
        ASSERT_FALSE(panel->outlineField()->toPlainText().isEmpty()) << panel->status().toStdString();
    }

    std::shared_ptr<FakeDocumentOpener> opener;
    std::shared_ptr<FakeTemporaryFolderService> folders;
    PresentationStudioPanel::Arguments arguments;
    QPointer<PresentationStudioPanel> panel;
    int taps = 0;
    int backs = 0;
};

// --- Opening and the arguments -------------------------------------------------------------

TEST_F(PresentationFixture, OpensWithTheCapturedTextUnderItsSourceLabel) {
    open(QStringLiteral("Captured paragraph."), kLabel);
    EXPECT_TRUE(panel->sourceHint()->isVisible());
    EXPECT_EQ(panel->sourceHint()->text(), kLabel);
    EXPECT_EQ(panel->sourceField()->toPlainText(), QStringLiteral("Captured paragraph."));
    EXPECT_EQ(panel->lookId(), QStringLiteral("ocean"));
    EXPECT_EQ(panel->depth(), QStringLiteral("talking_points"));
    EXPECT_EQ(panel->depthHint()->text(), QStringLiteral("Bullets you can present"));
    // The fourth step holds the outline. It stays hidden until there is outline text and is hidden
    // again when that text is deleted.
    ASSERT_EQ(panel->steps().size(), 4u);
    EXPECT_FALSE(panel->steps()[3]->isVisible());
    EXPECT_FALSE(panel->saveButton()->isEnabled());
    EXPECT_FALSE(panel->openButton()->isEnabled());
    EXPECT_FALSE(panel->copyButton()->isEnabled());
    EXPECT_TRUE(panel->outlineButton()->isEnabled());
    EXPECT_EQ(panel->outlineButton()->objectName(), QStringLiteral("presentation-outline"));
    EXPECT_EQ(panel->saveButton()->objectName(), QStringLiteral("presentation-export"));
    EXPECT_EQ(panel->titleField()->width(), PresentationStudioPanel::kTitleFieldWidth);
}

TEST_F(PresentationFixture, WithoutASourceLabelThereIsNoHintLine) {
    open();
    EXPECT_FALSE(panel->sourceHint()->isVisible());
}

// An absent edit and an edit to an empty text are different things, hence the optional: without a
// value the box is left exactly as the panel filled it.
struct UpdateCase {
    const char* name;
    // Typed into the box before the update; none leaves it as the panel filled it.
    std::optional<QString> edit;
    QString newText;
    QString expectedBox;
};
void PrintTo(const UpdateCase& c, std::ostream* out) { *out << c.name; }

class PresentationUpdates : public PresentationFixture, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(PresentationUpdates, TheBoxFollowsOnlyWhileTheUserHasNotChangedIt) {
    const UpdateCase& c = GetParam();
    open(QStringLiteral("First capture."), kLabel);
    // Setting the box to other text than the panel put there marks it as the user's own, and later
    // captures must then leave it alone.
    if (c.edit) panel->sourceField()->setPlainText(*c.edit);
    update(c.newText, QStringLiteral("Notes.txt (notepad.exe)"));
    EXPECT_EQ(panel->sourceField()->toPlainText(), c.expectedBox);
    // The label follows the latest arguments whatever happened to the box.
    EXPECT_EQ(panel->sourceHint()->text(), QStringLiteral("Notes.txt (notepad.exe)"));
}

// The two blank cases stand for a capture that brought nothing: the earlier text is better than an
// empty box, so it stays, even though the user never touched it.
INSTANTIATE_TEST_SUITE_P(
    Presentations, PresentationUpdates,
    ::testing::Values(UpdateCase{"Unedited", std::nullopt, QStringLiteral("Second capture."),
                                 QStringLiteral("Second capture.")},
                      UpdateCase{"Edited", QStringLiteral("My own words."), QStringLiteral("Second capture."),
                                 QStringLiteral("My own words.")},
                      UpdateCase{"BlankTextAfterAFailedCapture", std::nullopt, QString(),
                                 QStringLiteral("First capture.")},
                      UpdateCase{"WhiteSpaceOnly", std::nullopt, QStringLiteral(" \n "),
                                 QStringLiteral("First capture.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresentationFixture, AfterABlankUpdateTheNextCaptureStillFollows) {
    open(QStringLiteral("First capture."));
    // The blank update must not become the remembered text. If it did, "First capture." would no
    // longer match it, the box would look edited, and the third capture would be ignored.
    update(QString());
    update(QStringLiteral("Third capture."));
    EXPECT_EQ(panel->sourceField()->toPlainText(), QStringLiteral("Third capture."));
    EXPECT_EQ(panel->seededText(), QStringLiteral("Third capture."));
}

TEST_F(PresentationFixture, ThePresentationsRowBuildsTheStudioAndBringsItNewerArguments) {
    const auto& rows = panelRows();
    // Finds the table row by its kind, so the test goes through the same build and apply entries
    // that the row offers instead of constructing the panel itself. The iterator is checked before
    // it is used.
    const auto row = std::ranges::find(rows, PanelKind::presentationStudioPanel, &PanelRow::kind);
    ASSERT_NE(row, rows.end());
    const std::shared_ptr<FloatingShellController> shell = container->get(floatingShellProvider);
    const PanelServices services{.shell = *shell, .container = *container, .onFieldTap = [this] { ++taps; }};
    PanelArguments a{.back = PanelBack::menu, .text = QStringLiteral("From Word."), .sourceLabel = kLabel};
    QWidget* built = row->build(a, services);
    // The row hands back a plain QWidget. The cast gives null for another type of panel, so it
    // also checks that the row builds the right one.
    auto* studio = qobject_cast<PresentationStudioPanel*>(built);
    ASSERT_NE(studio, nullptr);
    frame->setContent(built);
    EXPECT_EQ(studio->sourceField()->toPlainText(), QStringLiteral("From Word."));
    EXPECT_EQ(studio->sourceHint()->text(), kLabel);
    // Empty text and an empty label are treated differently: the box keeps what it has, while the
    // hint line disappears. The next apply shows that the box still follows after that.
    a.text.clear();
    a.sourceLabel.clear();
    row->apply(built, a, services);
    EXPECT_EQ(studio->sourceField()->toPlainText(), QStringLiteral("From Word."));
    EXPECT_FALSE(studio->sourceHint()->isVisible());
    a.text = QStringLiteral("From Outlook.");
    a.sourceLabel = QStringLiteral("Inbox (outlook.exe)");
    row->apply(built, a, services);
    EXPECT_EQ(studio->sourceField()->toPlainText(), QStringLiteral("From Outlook."));
    EXPECT_EQ(studio->sourceHint()->text(), QStringLiteral("Inbox (outlook.exe)"));
}

// --- Capture ---------------------------------------------------------------------------------

struct CaptureCase {
    const char* name;
    std::optional<SelectionOutcome> outcome;
    QString expectedBox;
    QString status;
};
void PrintTo(const CaptureCase& c, std::ostream* out) { *out << c.name; }

class PresentationCaptures : public PresentationFixture, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(PresentationCaptures, TakeTheSelectionOrKeepTheBox) {
    const CaptureCase& c = GetParam();
    open(QStringLiteral("Already here."));
    selection->setCaptureOutcome(c.outcome);
    panel->captureButton()->click();
    // Checked before any event runs, so the reading message must be set by the press itself and
    // not when the answer arrives.
    EXPECT_EQ(panel->status(), QString::fromUtf8(kReadingSelectionMessage));
    ASSERT_TRUE(settled());
    EXPECT_EQ(selection->captureCount(), 1);
    EXPECT_EQ(panel->sourceField()->toPlainText(), c.expectedBox);
    EXPECT_EQ(panel->status(), c.status);
    // Capturing on its own fills the box and must not contact the backend.
    EXPECT_TRUE(server->log().entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Presentations, PresentationCaptures,
    ::testing::Values(CaptureCase{"Selection", captured(QStringLiteral("  Selected words  ")),
                                  QStringLiteral("  Selected words  "),
                                  QString::fromUtf8(kSelectionInBoxMessage)},
                      CaptureCase{"NothingSelected", std::nullopt, QStringLiteral("Already here."),
                                  QString::fromUtf8(kNothingSelectedMessage)},
                      CaptureCase{"Failed", SelectionOutcome::fail(QStringLiteral("no_focus"), QStringLiteral("No window.")),
                                  QStringLiteral("Already here."), QString::fromUtf8(kNothingSelectedMessage)},
                      CaptureCase{"BlankSelection", captured(QStringLiteral(" \n")), QStringLiteral("Already here."),
                                  QString::fromUtf8(kNothingSelectedMessage)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresentationFixture, AnEmptyBoxIsCapturedFirstThenDrafted) {
    open();
    selection->setCaptureOutcome(captured(QStringLiteral("  Sleep helps memory. It helps a lot.  ")));
    panel->outlineButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(selection->captureCount(), 1);
    // A capture started by Outline is trimmed before it goes into the box, unlike the capture
    // button, whose case above keeps the outer spaces. The request carries the same trimmed text.
    EXPECT_EQ(panel->sourceField()->toPlainText(), QStringLiteral("Sleep helps memory. It helps a lot."));
    const auto drafts = server->log().withPath(kDraftPath);
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(sentBody(drafts.back())["text"], "Sleep helps memory. It helps a lot.");
    EXPECT_FALSE(panel->outlineField()->toPlainText().isEmpty());
}

TEST_F(PresentationFixture, AnEmptyBoxWithNothingSelectedSendsNothing) {
    open();
    panel->createOutline();
    ASSERT_TRUE(settled());
    // The capture was tried once and found nothing. Only then does the panel report missing
    // content, and no draft is sent.
    EXPECT_EQ(selection->captureCount(), 1);
    EXPECT_EQ(panel->status(), QString::fromUtf8(kPresentationNoContentMessage));
    EXPECT_TRUE(server->log().entries().empty());
}

TEST_F(PresentationFixture, ADoublePressDuringACaptureSendsOneDraft) {
    open();
    // The delay holds the capture open while the presses and calls below are made. Without it the
    // capture might end first and they would be ordinary new actions.
    selection->setAnswerDelay(300ms);
    selection->setCaptureOutcome(captured(QStringLiteral("Slow selection. Two sentences.")));
    panel->outlineButton()->click();
    ASSERT_TRUE(panel->capturing());
    // While the capture waits nothing else may start a draft, a render or a second capture.
    EXPECT_FALSE(panel->outlineButton()->isEnabled());
    EXPECT_FALSE(panel->captureButton()->isEnabled());
    panel->outlineButton()->click();
    // The methods are called as well as the button, because a disabled button alone does not show
    // that they hold back during a capture.
    panel->createOutline();
    panel->captureSelection();
    panel->saveAs();
    panel->open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(selection->captureCount(), 1);
    // Exactly one draft shows two things: the first press still went on to draft after its
    // capture, and the later attempts were dropped instead of being queued.
    EXPECT_EQ(server->log().withPath(kDraftPath).size(), 1u);
    EXPECT_TRUE(server->log().withPath(kRenderPath).empty());
}

// --- The draft -------------------------------------------------------------------------------

struct BodyCase {
    const char* name;
    QString title;
    QString depth;
    QString guidance;
    Json expected;
};
void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name; }

class PresentationDraftBodies : public PresentationFixture, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(PresentationDraftBodies, SendTheTrimmedContentAndOnlyWhatWasGiven) {
    const BodyCase& c = GetParam();
    open();
    panel->titleField()->setText(c.title);
    panel->guidanceField()->setPlainText(c.guidance);
    // Picks the chip by its object name, which ends in the depth id, and presses it, so the link
    // from chip to depth is covered and not just the setter.
    for (Chip* chip : panel->depthChips()) {
        if (chip->objectName() == QStringLiteral("presentation-depth-") + c.depth) chip->click();
    }
    EXPECT_EQ(panel->depth(), c.depth);
    draft(QStringLiteral("  One point. Two points.  \n"));
    const auto drafts = server->log().withPath(kDraftPath);
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(sentBody(drafts.back()), c.expected);
}

// The second case fills the title and guidance with white space only. Both keys must then be
// absent, not sent as empty strings, while the text, depth and use_llm are still there.
INSTANTIATE_TEST_SUITE_P(
    Presentations, PresentationDraftBodies,
    ::testing::Values(
        BodyCase{"Everything", QStringLiteral("  Sleep study "), QStringLiteral("detailed"),
                 QStringLiteral("  Focus on methods  "),
                 Json{{"text", "One point. Two points."}, {"title", "Sleep study"}, {"depth", "detailed"},
                      {"instructions", "Focus on methods"}, {"use_llm", true}}},
        BodyCase{"NoTitleNoGuidance", QStringLiteral("   "), QStringLiteral("titles"), QStringLiteral(" \n "),
                 Json{{"text", "One point. Two points."}, {"depth", "titles"}, {"use_llm", true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresentationFixture, DepthHintsFollowTheChips) {
    open();
    panel->chooseDepth(QStringLiteral("titles"));
    EXPECT_EQ(panel->depthHint()->text(), QStringLiteral("Short titles, light detail"));
    EXPECT_TRUE(panel->depthChips()[0]->fields().selected);
    panel->chooseDepth(QStringLiteral("speaker_notes"));
    EXPECT_EQ(panel->depthHint()->text(), QStringLiteral("Bullets + speaker notes"));
    // An unknown id is ignored, so the earlier choice stays. Asking for its hint directly gives
    // the talking points text, the same as for the starting depth.
    panel->chooseDepth(QStringLiteral("novel"));
    EXPECT_EQ(panel->depth(), QStringLiteral("speaker_notes"));
    EXPECT_EQ(presentationDepthHint(QStringLiteral("novel")), QStringLiteral("Bullets you can present"));
}

TEST_F(PresentationFixture, ADraftCountsItsSlidesAndARenderCountsOneMore) {
    open();
    panel->titleField()->setText(QStringLiteral("Sleep"));
    draft();
    // One slide for each of the six paragraphs in the source. The title slide is not part of this
    // count.
    EXPECT_EQ(panel->slideCount(), 6);
    EXPECT_EQ(panel->outlineLabelView()->text(), QStringLiteral("Outline (6 slides) \u2014 edit before export"));
    EXPECT_TRUE(panel->steps()[3]->isVisible());
    EXPECT_EQ(panel->status(), QStringLiteral("Outline ready. Review it, then save a .pptx with the Ocean look."));
    // The third card is the forest look. Choosing it after the draft must reach the render request
    // as its theme, without needing a new draft.
    QTest::mouseClick(panel->picker()->cards()[2], Qt::LeftButton);
    EXPECT_EQ(panel->lookId(), QStringLiteral("forest"));

    dialogs->answerWith(folder.filePath(QStringLiteral("sleep.pptx")));
    panel->saveButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sentBody(server->log().withPath(kRenderPath).back())["theme"], "forest");
    // The rendered file has one slide more, its title slide, but the panel still counts outline
    // slides, so the number and the label must not jump from 6 to 7 after a save.
    EXPECT_EQ(panel->slideCount(), 6);
    EXPECT_EQ(panel->outlineLabelView()->text(), QStringLiteral("Outline (6 slides) \u2014 edit before export"));
    EXPECT_EQ(panel->status(), QStringLiteral("Saved ") + folder.filePath(QStringLiteral("sleep.pptx")));
}

TEST_F(PresentationFixture, ARenderReportingNoSlidesKeepsTheCount) {
    open();
    draft();
    // Both steps are scripted because the made-up id d1 belongs to no deck the backend has
    // rendered, so the download that follows needs a reply of its own.
    server->script(ScriptRule::on("POST", kRenderPath).forNext(1).answer(Response::json(Json{{"id", "d1"}, {"slide_count", 0}})));
    server->script(ScriptRule::on("GET", kFilePath).forNext(1).answer(Response::bytes(200, "PK\x03\x04", "application/octet-stream")));
    dialogs->answerCancel();
    panel->saveAs();
    ASSERT_TRUE(settled());
    // Taking the reported 0 at face value would spoil the outline label. The status line does
    // repeat the reported number, but the panel's own count stays at 6.
    EXPECT_EQ(panel->slideCount(), 6);
    // A cancelled dialog leaves the render's line.
    EXPECT_EQ(panel->status(), QStringLiteral("Exported 0 slides with the Ocean template."));
}

TEST_F(PresentationFixture, AnUntitledDraftTakesTheDraftsTitle) {
    open();
    // This reply deliberately has no title. The field follows the reply, so the typed "Mine" is
    // replaced by an empty title.
    server->script(ScriptRule::on("POST", kDraftPath).forNext(1).answer(Response::json(
        Json{{"outline_text", "## Only slide\n- a point"}, {"slide_count", 1}, {"note", "Drafted locally."}})));
    panel->titleField()->setText(QStringLiteral("Mine"));
    draft(QStringLiteral("Some text."));
    EXPECT_TRUE(panel->titleField()->text().isEmpty());
    EXPECT_EQ(panel->note(), QStringLiteral("Drafted locally."));
    EXPECT_TRUE(panel->noteHint()->isVisible());
    // The label has no singular form, so one slide still reads "1 slides".
    EXPECT_EQ(panel->outlineLabelView()->text(), QStringLiteral("Outline (1 slides) \u2014 edit before export"));
}

TEST_F(PresentationFixture, TypingInTheOutlineUpdatesThePanelAndKeepsTheCursor) {
    open();
    draft();
    GrowingTextField* outline = panel->outlineField();
    outline->setFocus();
    QTextCursor cursor = outline->textCursor();
    // Starting at 2, two typed characters must leave the cursor at 4. If the panel answered each
    // change by setting the whole text again, the cursor would jump to the start and the letters
    // would land elsewhere.
    cursor.setPosition(2);
    outline->setTextCursor(cursor);
    QTest::keyClicks(outline, QStringLiteral("XY"));
    EXPECT_EQ(outline->textCursor().position(), 4);
    EXPECT_EQ(outline->toPlainText().mid(2, 2), QStringLiteral("XY"));
    outline->selectAll();
    // Deleting the selected text empties the outline through the keyboard, so the step and the
    // buttons must react to the change itself, not to a call on the panel.
    QTest::keyClick(outline, Qt::Key_Delete);
    EXPECT_FALSE(panel->steps()[3]->isVisible());
    EXPECT_FALSE(panel->saveButton()->isEnabled());
    EXPECT_FALSE(panel->copyButton()->isEnabled());
}

// --- Save and Open -----------------------------------------------------------------------------

TEST_F(PresentationFixture, SavePowerPointWritesTheEditedOutlineInTheChosenLook) {
    open();
    panel->titleField()->setText(QStringLiteral("Q3: Results & Next Steps!"));
    draft();
    QString outline = panel->outlineField()->toPlainText();
    // Finds the second heading: the inner search gives the first one, and adding 3 steps past its
    // marker so that the outer search cannot find it again.
    const qsizetype second = outline.indexOf(QStringLiteral("## "), outline.indexOf(QStringLiteral("## ")) + 3);
    const qsizetype end = outline.indexOf(u'\n', second);
    // Replaces the heading line up to its line break. The number of headings stays the same, which
    // the slide count at the end relies on.
    outline.replace(second, end - second, QStringLiteral("## Edited heading & more"));
    panel->outlineField()->setPlainText(outline);
    panel->chooseLook(QStringLiteral("midnight"));

    const QString path = folder.filePath(QStringLiteral("deck.pptx"));
    dialogs->answerWith(path);
    panel->saveButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel->status(), QStringLiteral("Saved ") + path);
    ASSERT_FALSE(dialogs->requests().empty());
    // Each run of punctuation and spaces becomes a single hyphen and none is left at the end, so
    // "Q3: Results & Next Steps!" gives Q3-Results-Next-Steps.
    EXPECT_EQ(dialogs->requests().back().suggestedName, QStringLiteral("Q3-Results-Next-Steps.pptx"));
    EXPECT_EQ(dialogs->requests().back().groups,
              (std::vector<FileTypeGroup>{{.label = QStringLiteral("PowerPoint"), .extensions = {QStringLiteral("pptx")}}}));

    const Json deck = readDocumentFile(path);
    EXPECT_EQ(deck.value("kind", ""), "pptx");
    EXPECT_EQ(deck.value("theme", ""), "Midnight");
    EXPECT_EQ(deck.value("masters", 0), 1);
    EXPECT_EQ(deck.value("layouts", 0), 1);
    const Json slides = deck.value("slides", Json::array());
    EXPECT_EQ(panel->status().isEmpty(), false);
    std::vector<std::string> titles;
    for (const Json& slide : slides) titles.push_back(slide.value("title", ""));
    // The expected list starts with the deck's title, since the first slide is a title slide, and
    // goes on with the headings of the edited outline. Comparing full lists checks the order as
    // well as the text, and the ampersands show that special characters survive in the file.
    std::vector<std::string> headings{"Q3: Results & Next Steps!"};
    for (const QString& line : outline.split(u'\n')) {
        if (line.startsWith(QStringLiteral("## "))) headings.push_back(line.mid(3).trimmed().toStdString());
    }
    EXPECT_EQ(titles, headings);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Edited heading & more"), titles.end());
    // Turns the look's colour into the form the reader reports: name() gives a hash sign and
    // lower-case hex digits, so the sign is dropped and the rest put in upper case.
    const std::string background =
        QColor::fromRgb(presentationTemplateById(QStringLiteral("midnight")).background).name().mid(1).toUpper().toStdString();
    for (const Json& slide : slides) EXPECT_EQ(slide.value("background", ""), background);
    // The slide count the backend reported is the file's.
    EXPECT_EQ(static_cast<int>(slides.size()), panel->slideCount() + 1);
}

TEST_F(PresentationFixture, EachOpenWritesANewFolderAndHandsThePathOver) {
    open();
    panel->titleField()->setText(QStringLiteral("Lab talk"));
    draft();
    panel->openButton()->click();
    ASSERT_TRUE(settled());
    panel->openButton()->click();
    ASSERT_TRUE(settled());
    ASSERT_EQ(opener->opened().size(), 2);
    ASSERT_EQ(folders->created().size(), 2);
    // The title and format do not change between the two opens, so both files have the same name.
    // Separate folders keep the second from replacing the first, which another application may
    // still have open.
    EXPECT_NE(folders->created()[0], folders->created()[1]);
    for (int i = 0; i < 2; ++i) {
        const QString& path = opener->opened()[i];
        EXPECT_TRUE(QFileInfo(folders->created()[i]).fileName().startsWith(QStringLiteral("brindlex-deck-")));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folders->created()[i]).absoluteFilePath());
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Lab-talk.pptx"));
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
    EXPECT_EQ(panel->status(), QString::fromUtf8(kPresentationOpenedMessage));
    EXPECT_EQ(readDocumentFile(opener->opened()[1]).value("kind", ""), "pptx");
}

TEST_F(PresentationFixture, CopyOutlinePutsTheTrimmedOutlineOnTheClipboardEvenWhileBusy) {
    open();
    draft();
    panel->outlineField()->setPlainText(QStringLiteral("\n  ## One\n- a  \n"));
    // The held-back reply keeps the panel busy long enough to look at its locked state. The dialog
    // is set to cancel, so the save ends without writing a file.
    server->script(ScriptRule::on("POST", kRenderPath).forNext(1).deliver(Delivery().withHeadDelay(300ms)));
    dialogs->answerCancel();
    panel->saveAs();
    ASSERT_TRUE(panel->busy());
    EXPECT_TRUE(panel->busyBanner()->isVisible());
    EXPECT_EQ(panel->busyBanner()->fields().label, QStringLiteral("Drafting your outline"));
    EXPECT_EQ(panel->outlineButton()->fields().busyLabel, QStringLiteral("Creating outline\u2026"));
    // The outline is read-only and the look picker disabled while the render runs, so neither can
    // change under it. Copying only reads the outline, so its button stays available.
    EXPECT_TRUE(panel->outlineField()->isReadOnly());
    EXPECT_FALSE(panel->picker()->fields().enabled);
    EXPECT_TRUE(panel->copyButton()->isEnabled());
    panel->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("## One\n- a"));
    EXPECT_EQ(panel->status(), QString::fromUtf8(kPresentationCopiedMessage));
    // Lets the delayed render finish before the test ends, so the fixture is not taken down with a
    // request still running.
    ASSERT_TRUE(settled());
}

TEST_F(PresentationFixture, GuardsSayWhatIsMissingAndSendNothing) {
    open();
    // The methods are called directly because the buttons are disabled without an outline. Saving
    // and opening share one message, while copying has its own.
    panel->saveAs();
    EXPECT_EQ(panel->status(), QString::fromUtf8(kPresentationNoOutlineMessage));
    panel->open();
    EXPECT_EQ(panel->status(), QString::fromUtf8(kPresentationNoOutlineMessage));
    panel->copyOutline();
    EXPECT_EQ(panel->status(), QString::fromUtf8(kPresentationNothingToCopyMessage));
    // A request sent by mistake would show up in the log only after some event time.
    processEventsFor(50ms);
    EXPECT_TRUE(server->log().entries().empty());
}

// --- Failures --------------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    QByteArray method;
    QString path;
    Response reply;
    // Run after a draft when true (a save fails); the draft itself fails otherwise.
    bool afterDraft;
    QString expected;
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class PresentationFailures : public PresentationFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PresentationFailures, EndTheBusyStateAndKeepEveryField) {
    const FailureCase& c = GetParam();
    // Opening with the source text gives the failing draft something to send, so it does not turn
    // into a capture first.
    open(kSource);
    panel->titleField()->setText(QStringLiteral("Sleep"));
    if (c.afterDraft) draft();
    // Both values are read after the optional draft, because a successful draft fills the outline
    // and may replace the title.
    const QString outlineBefore = panel->outlineField()->toPlainText();
    const QString titleBefore = panel->titleField()->text();
    // Scripted after that draft and for one request only. Set earlier, the rule for a draft
    // failure could be used up by the preparation.
    server->script(ScriptRule::on(c.method, c.path).forNext(1).answer(c.reply));
    const QString target = folder.filePath(QStringLiteral("never.pptx"));
    dialogs->answerWith(target);
    if (c.afterDraft) {
        panel->saveAs();
    } else {
        panel->createOutline();
    }
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel->status(), c.expected);
    EXPECT_EQ(panel->sourceField()->toPlainText(), kSource);
    EXPECT_EQ(panel->titleField()->text(), titleBefore);
    EXPECT_EQ(panel->outlineField()->toPlainText(), outlineBefore);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(panel->outlineButton()->isEnabled());
    EXPECT_FALSE(panel->sourceField()->isReadOnly());
}

// The replies fail at the draft, the render and the download. Error objects show their own
// message, while a reply that is not JSON or lacks the id gives the shared unreadable message.
INSTANTIATE_TEST_SUITE_P(
    Presentations, PresentationFailures,
    ::testing::Values(
        FailureCase{"ErrorObjectOnDraft", "POST", kDraftPath,
                    Response::error(503, "llm_not_configured", "No model is set up."), false,
                    QStringLiteral("No model is set up.")},
        FailureCase{"DraftReplyNotJson", "POST", kDraftPath, Response::bytes(200, "<html>gateway</html>", "text/html"),
                    false, QString::fromUtf8(kUnreadableReplyMessage)},
        FailureCase{"RenderWithoutId", "POST", kRenderPath, Response::json(Json{{"slide_count", 3}}), true,
                    QString::fromUtf8(kUnreadableReplyMessage)},
        FailureCase{"UnknownTheme", "POST", kRenderPath,
                    Response::error(422, "validation_error", "Unknown slide look \"x\"."), true,
                    QStringLiteral("Unknown slide look \"x\".")},
        FailureCase{"DownloadRefused", "GET", kFilePath, Response::error(404, "file_not_found", "No such file."), true,
                    QStringLiteral("No such file.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresentationFixture, ATargetThatCannotBeWrittenIsReportedNotSaved) {
    open();
    draft();
    // A folder where the file should go cannot be replaced by it, whoever runs the test; the
    // folder around it is read-only as well.
    const QString locked = folder.filePath(QStringLiteral("locked"));
    const QString path = QDir(locked).filePath(QStringLiteral("deck.pptx"));
    // Creates a folder with the deck's own name, and locked along with it. This must come before
    // the permissions change, which would stop anything from being created inside.
    ASSERT_TRUE(QDir().mkpath(path));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    dialogs->answerWith(path);
    panel->saveAs();
    ASSERT_TRUE(settled());
    // Write permission is given back as soon as the save has ended, so that the test folder can be
    // removed afterwards.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(panel->status(), QStringLiteral("Could not save ") + path + u'.');
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(PresentationFixture, AMissingFolderIsReportedNotSaved) {
    open();
    draft();
    // The parent folder is never made, so the deck is rendered but cannot be written, and the
    // status names the path the user chose.
    const QString path = folder.filePath(QStringLiteral("missing/deck.pptx"));
    dialogs->answerWith(path);
    panel->saveAs();
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel->status(), QStringLiteral("Could not save ") + path + u'.');
}

TEST_F(PresentationFixture, ARefusingOpenerSaysSoAndKeepsTheFile) {
    open();
    draft();
    opener->accepts = false;
    panel->open();
    ASSERT_TRUE(settled());
    // The refused path is still recorded by the fake, so the test can check that the file stays
    // there for the user to open in another way.
    ASSERT_EQ(opener->opened().size(), 1);
    const QString path = opener->opened().front();
    EXPECT_EQ(panel->status(), QStringLiteral("Could not open ") + path + QStringLiteral(" with its default application."));
    EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST_F(PresentationFixture, ClosingDuringARenderDropsTheLateReply) {
    open();
    draft();
    server->script(ScriptRule::on("POST", kRenderPath).forNext(1).deliver(Delivery().withHeadDelay(200ms)));
    panel->open();
    ASSERT_TRUE(panel->busy());
    // The panel is removed only once the render request has reached the backend, so a reply really
    // is on its way to a panel that no longer exists.
    ASSERT_TRUE(waitUntil([this] { return !server->log().withPath(kRenderPath).empty(); }));
    frame->setContent(nullptr);
    // Does nothing if the frame already destroyed the panel, since the QPointer is then null.
    delete panel.data();
    ASSERT_TRUE(waitUntil([this] { return server->log().withPath(kRenderPath).back().end != backend::ExchangeEnd::open; }));
    processEventsFor(100ms);
    EXPECT_TRUE(panel.isNull());
    // The late render reply must not carry the operation on: no deck is downloaded and nothing is
    // handed to the opener.
    EXPECT_TRUE(opener->opened().isEmpty());
    EXPECT_TRUE(server->log().withPath(QStringLiteral("/api/v1/presentations/{id}/file")).empty());
}

TEST_F(PresentationFixture, EveryFieldPressAsksForTheKeyboard) {
    open();
    draft();
    taps = 0;
    // The text areas take mouse events on their viewport and the title field takes them directly.
    // With the count reset above, four presses must give a total of four.
    QTest::mousePress(panel->sourceField()->viewport(), Qt::LeftButton);
    QTest::mousePress(panel->titleField(), Qt::LeftButton);
    QTest::mousePress(panel->guidanceField()->viewport(), Qt::LeftButton);
    QTest::mousePress(panel->outlineField()->viewport(), Qt::LeftButton);
    EXPECT_EQ(taps, 4);
}

}  // namespace
}  // namespace quillon::test
