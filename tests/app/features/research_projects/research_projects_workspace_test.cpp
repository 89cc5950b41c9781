// The research projects workspace as a user meets it: the real view inside the
// panel frame, its state against the stand-in over loopback. Checks what the
// widgets show and allow, that the widgets survive a change of state (focus,
// scroll), and the copy and download actions.
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_workspace.h"

#include "app/core/api/brindlex_api.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_export_sheet.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_export_toggle.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_project_card_list.h"
#include "app/features/research_projects/research_projects_controller.h"
#include "tests/support/workspace_test_fixture.h"
#include "tools/backend/script_rule.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::Response;
using backend::ScriptRule;

// Drives the research projects view with clicks, keystrokes and direct controller calls, and reads
// the outcome back from its state, its widgets, the clipboard and the backend's request log. An
// action starts a request and turns `busy` on; the reply updates the state, and the widgets follow
// it. Tests therefore call `settle()` between an action and the checks that need its reply.
// Replies that are odd, slow or long come from script rules, which must be in place before the
// action that sends the request.
const QString kBase = QStringLiteral("/api/v1/research-projects");

class ProjectsWorkspaceTest : public WorkspaceTestFixture {
protected:
    ProjectsWorkspaceTest() : WorkspaceTestFixture(QSize(520, 760)) {}

    // Mounting the view sets off its first list load, and the wait makes each test start from a
    // finished one. Idle alone would not prove that the load has reported, so a status text is
    // required as well.
    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // A fatal assertion in the base `SetUp()` only returns from that function, so this check
        // keeps the code below from using a container or frame that was never made.
        if (HasFatalFailure()) return;
        // The view is built on the fixture's container and calls back into the fixture's counters,
        // so it must not outlive either. The frame takes charge of it: replacing the content is
        // what gets it deleted.
        view = new ResearchProjectsWorkspace(*container,
                                             {.onBack = [this] { ++backs; }, .onFieldTap = [this] { ++taps; }});
        frame->setContent(view);
        ASSERT_TRUE(waitUntil([this] { return !view->state().busy && !view->state().status.isEmpty(); }, 10s));
    }
    // The view leaves the frame before the base class tears down, while the container it was built
    // on and the counters its callbacks write to still exist.
    void TearDown() override {
        frame->setContent(nullptr);
        WorkspaceTestFixture::TearDown();
    }

    BrindlexApi& api() { return container->read(apiClientProvider); }
    // Creates the project through the API behind the view's back, so no tile shows it until the
    // list is loaded again. That is why callers go on to `refreshAndOpen()`.
    std::string seed(const std::string& title) {
        const Json project = *test::waitFor(
            api().researchProjectsApi(kBase.toStdString(), "POST", Json{{"title", title}, {"discipline", "Biology"}}));
        return project["id"].get<std::string>();
    }
    // Returns at once when nothing is running, so it only makes sense after an action that turns
    // `busy` on before returning, as a refresh click does. A timeout marks the test as failed but
    // returns only from this helper; the calling test runs on.
    void settle() {
        ASSERT_TRUE(waitUntil([this] { return !view->state().busy; }, 10s));
    }
    // Takes two loads in turn: the list, so that a seeded project appears, then the record of the
    // entry at `index`. The index counts from zero, so index 0 needs at least one tile, and the
    // entry must have an id because the optional is dereferenced unchecked.
    void refreshAndOpen(int index = 0) {
        QTest::mouseClick(view->refreshButton(), Qt::LeftButton);
        settle();
        ASSERT_GT(static_cast<int>(view->projectTiles().size()), index);
        view->controller().open(*projectEntryIdOf(index));
        settle();
    }
    // Reads the id from the raw list entry in the state. An entry that came without an id gives
    // `nullopt`, which is a valid list entry but not one that can be opened.
    std::optional<QString> projectEntryIdOf(int index) {
        const Json& entry = view->state().projects->at(static_cast<std::size_t>(index));
        return entry.contains("id") ? std::optional<QString>(QString::fromStdString(entry["id"].get<std::string>()))
                                    : std::nullopt;
    }

    // Becomes null by itself once the view is destroyed, which lets a test check that closing the
    // panel really deleted it.
    QPointer<ResearchProjectsWorkspace> view;
    int backs = 0;
    int taps = 0;
};

TEST_F(ProjectsWorkspaceTest, WithNoProjectOnlyTheHintAndRefreshAndCloseShow) {
    // `isVisible()` is true only when every ancestor is shown too, so these checks also prove that
    // the view itself is on screen in the frame.
    EXPECT_TRUE(view->noProjectHint()->isVisible());
    EXPECT_EQ(view->noProjectHint()->text(), QString::fromUtf8(kNoProjectHint));
    EXPECT_FALSE(view->detail()->isVisible());
    EXPECT_FALSE(view->gotoRunButton()->isVisible());
    EXPECT_TRUE(view->refreshButton()->isVisible());
    EXPECT_TRUE(view->closeButton()->isVisible());
    EXPECT_EQ(view->state().status, QStringLiteral("0 project(s)"));
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
}

// Both fields edit one title in the state. The test types first into the list's field and then
// into the overview's, and each time reads the other one, so the link is checked in both
// directions.
TEST_F(ProjectsWorkspaceTest, TheTwoTitleFieldsShowOneTextAndCreateOpensTheOverview) {
    QLineEdit* list = view->listTitleField();
    QTest::mouseClick(list, Qt::LeftButton);
    // Asks for at least one tap, since a single click may be reported more than once, for instance
    // for the press and for the focus.
    EXPECT_GE(taps, 1);
    QTest::keyClicks(list, QStringLiteral("Sleep study"));
    EXPECT_EQ(view->overviewTitleField()->text(), QStringLiteral("Sleep study"));
    QTest::mouseClick(view->createButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(view->detail()->isVisible());
    EXPECT_EQ(view->state().tab, QString::fromLatin1(kTabOverview));
    EXPECT_TRUE(view->tabPages().front()->isVisible());
    EXPECT_EQ(view->projectTiles().size(), 1u);
    EXPECT_EQ(view->projectTiles().front()->fields().title, QStringLiteral("Sleep study"));
    view->overviewTitleField()->setFocus();
    // Selecting everything first makes the typed text replace the content, so the expected title
    // does not depend on what the creation left in the field.
    QTest::keyClick(view->overviewTitleField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view->overviewTitleField(), QStringLiteral("Renamed"));
    EXPECT_EQ(list->text(), QStringLiteral("Renamed"));
    EXPECT_TRUE(view->gotoRunButton()->isVisible());
}

TEST_F(ProjectsWorkspaceTest, EveryControlWaitsWhileBusyButSavedOutputsStayReadable) {
    seed("Busy");
    refreshAndOpen();
    // A tool has to run before its result can be saved, and the saved output is needed so that
    // there is a card whose buttons can be checked during the busy phase.
    view->controller().runTool();
    settle();
    view->controller().saveOutput();
    settle();
    ASSERT_EQ(view->outputCards().size(), 1u);
    // Holding back the head of the reply for 400 ms keeps the view busy while the checks below
    // run. The rule covers one request only, so later list loads are not slowed.
    server->script(ScriptRule::on("GET", kBase).forNext(1).deliver(Delivery().withHeadDelay(400ms)));
    QTest::mouseClick(view->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(view->state().busy);
    EXPECT_TRUE(view->busyBanner()->fields().visible);
    for (QPushButton* b : {view->refreshButton(), view->closeButton(), view->gotoRunButton(), view->createButton(),
                           view->runToolButton(), view->tabButton(QStringLiteral("notes"))}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    EXPECT_TRUE(view->listTitleField()->isReadOnly());
    EXPECT_TRUE(view->noteField()->isReadOnly());
    EXPECT_FALSE(view->toolPicker()->fields().enabled);
    // A tile carries its tap handler as a function that may be empty. An empty one is how the tile
    // is made untappable while a request runs.
    EXPECT_FALSE(static_cast<bool>(view->projectTiles().front()->fields().onTap));
    // Every button on a saved output's card stays enabled, in contrast to the controls above, so
    // saved text can still be taken out during a load.
    for (auto* b : view->outputCards().front()->findChildren<QPushButton*>()) EXPECT_TRUE(b->isEnabled());
    settle();
    EXPECT_TRUE(view->refreshButton()->isEnabled());
    EXPECT_FALSE(view->noteField()->isReadOnly());
}

TEST_F(ProjectsWorkspaceTest, AnEntryWithoutIdIsNotTappable) {
    // The first entry has no id, so nothing could be opened from it; it still gets a tile, but one
    // without a tap handler. The second has an id but no title, so its tile falls back to
    // "Project" and uses the discipline as the subtitle.
    server->script(ScriptRule::on("GET", kBase)
                       .forNext(1)
                       .answer(Response::json(
                           parseJson(R"({"projects": [{"title": "Ghost"}, {"id": "p1", "discipline": "Law"}]})"))));
    QTest::mouseClick(view->refreshButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(view->projectTiles().size(), 2u);
    EXPECT_FALSE(static_cast<bool>(view->projectTiles()[0]->fields().onTap));
    EXPECT_TRUE(static_cast<bool>(view->projectTiles()[1]->fields().onTap));
    EXPECT_EQ(view->projectTiles()[1]->fields().title, QStringLiteral("Project"));
    EXPECT_EQ(view->projectTiles()[1]->fields().subtitle, QStringLiteral("Law"));
}

TEST_F(ProjectsWorkspaceTest, ChipsPickerAndCaptionsFollowTheToolChoice) {
    seed("Tools");
    refreshAndOpen();
    QTest::mouseClick(view->tabButton(QStringLiteral("run")), Qt::LeftButton);
    EXPECT_TRUE(view->tabPages().back()->isVisible());
    // The number in the group title is the count of tools under the current category: 71 with no
    // category chosen, and 16 once the chip at index 4 is clicked.
    EXPECT_EQ(view->toolGroup()->fields().title, QStringLiteral("Tool (71)"));
    ASSERT_EQ(view->categoryChips().size(), 8u);
    view->categoryChips()[4]->click();  // Review
    EXPECT_EQ(view->toolGroup()->fields().title, QStringLiteral("Tool (16)"));
    EXPECT_TRUE(view->categoryChips()[4]->fields().selected);
    // Choosing a tool through the controller also drops the category filter: it was Review a
    // moment ago and must be `all` afterwards.
    view->controller().pickTool(QStringLiteral("qx_abstract_writer"));
    EXPECT_EQ(view->state().category, ProjectToolCategory::all);
    EXPECT_TRUE(view->abstractBlock()->isVisible());
    EXPECT_FALSE(view->evidenceBlock()->isVisible());
    EXPECT_EQ(view->runToolButton()->text(), QStringLiteral("Run Abstract Writer"));
    EXPECT_EQ(view->instructionField()->placeholderText(), QString::fromUtf8(kProjectContextHint));
    // The tool decides which extra block shows and how the instruction is labelled. Going from the
    // abstract writer to this one swaps the abstract block for the evidence block and empties the
    // placeholder.
    view->controller().pickTool(QStringLiteral("qx_response_to_reviewers"));
    EXPECT_FALSE(view->abstractBlock()->isVisible());
    EXPECT_TRUE(view->evidenceBlock()->isVisible());
    EXPECT_EQ(view->instructionLabel()->text(), QStringLiteral("Reviewer / supervisor comments"));
    EXPECT_TRUE(view->instructionField()->placeholderText().isEmpty());
    view->controller().pickTool(QStringLiteral("qx_scientific_proofread"));
    EXPECT_EQ(view->instructionLabel()->text(), QStringLiteral("Additional instruction (optional)"));
    // Calls the toggle's callback directly with false, as a switch to off would, instead of
    // clicking the widget.
    view->contextToggle()->fields().onChanged(false);
    EXPECT_TRUE(view->instructionField()->placeholderText().isEmpty());
}

TEST_F(ProjectsWorkspaceTest, AResultShowsWithItsToolAndDismissHidesIt) {
    seed("Run");
    refreshAndOpen();
    view->controller().pickTool(QStringLiteral("qx_scientific_proofread"));
    QTest::mouseClick(view->tabButton(QStringLiteral("run")), Qt::LeftButton);
    QTest::mouseClick(view->runToolButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(view->resultBlock()->isVisible());
    EXPECT_EQ(view->resultLabel()->text(), QStringLiteral("Latest result · Scientific Proofread"));
    // The view's text is compared with the state rather than with a fixed string, so the test does
    // not depend on the wording of the backend's result.
    EXPECT_EQ(view->resultView()->text(), *view->state().resultText);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("project-copy-result")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *view->state().resultText);
    EXPECT_EQ(view->state().status, QString::fromUtf8(kCopiedResultStatus));
    // Dismissing hides only the latest result. The analysis stays in the project's record, which
    // is why the history tab still has one card afterwards.
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("project-dismiss")), Qt::LeftButton);
    EXPECT_FALSE(view->resultBlock()->isVisible());
    QTest::mouseClick(view->tabButton(QStringLiteral("analyses")), Qt::LeftButton);
    ASSERT_EQ(view->historyCards().size(), 1u);
    // The card's texts are gathered from its labels and tested by membership, so the order of the
    // labels in the layout does not matter.
    const auto labels = view->historyCards().front()->findChildren<ElidedLabel*>();
    QStringList texts;
    for (auto* l : labels) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Scientific Proofread")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Used project context")));
}

// Both downloads go through the formatted export: the result is named and titled after the tool
// that made it, even after another tool was picked, and a saved output after its own title.
TEST_F(ProjectsWorkspaceTest, DownloadsNameTheToolThatMadeTheResultAndTheSavedOutputsTitle) {
    seed("Downloads");
    refreshAndOpen();
    view->controller().pickTool(QStringLiteral("qx_scientific_proofread"));
    QTest::mouseClick(view->tabButton(QStringLiteral("run")), Qt::LeftButton);
    QTest::mouseClick(view->runToolButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(view->state().resultText.has_value());
    // Changes the current tool after the result has arrived. Were the download named after the
    // current choice, it would now carry the question builder's name and the checks below would
    // fail.
    view->controller().pickTool(QStringLiteral("qx_research_question_builder"));

    // Runs one download from click to saved file. The dialog's answer is set before the click so
    // that it is ready when the save dialog is asked for. The export sheet appears some time after
    // the click, so the helper waits for it to become the host's top content and then picks the
    // Word entry.
    const auto download = [this](QPushButton* button, const QString& target) {
        dialogs->answerWith(target);
        QTest::mouseClick(button, Qt::LeftButton);
        PanelDialogHost* host = PanelDialogHost::forPanel(view);
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<FormattedExportSheet*>(host->topContent()) != nullptr; }, 10s));
        OverlayNavTile* word = qobject_cast<FormattedExportSheet*>(host->topContent())->wordEntry();
        QTest::mouseClick(word->card(), Qt::LeftButton, {}, word->card()->rect().center());
        // Waits for both signs, since the status alone could still be a "Saved" text from an
        // earlier step. Each call passes its own target path, so the file's existence belongs to
        // this download.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(target) && view->state().status.startsWith("Saved"); }, 10s));
    };
    // Gives the title sent in the render request at `index`, counted from zero over the whole
    // test: 0 is the first download, 1 the second. With too few requests it returns a marker text,
    // so the comparison fails readably instead of reading past the end.
    const auto renderTitle = [this](std::size_t index) {
        const auto renders = server->log().withPath(QStringLiteral("/api/v1/documents/render"));
        return renders.size() > index ? Json::parse(renders[index].request.body.toStdString()).at("title").get<std::string>()
                                      : std::string("(no render)");
    };

    download(view->findChild<QPushButton*>(QStringLiteral("project-download-result")), folder.filePath("result.docx"));
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].suggestedName, QStringLiteral("qx_scientific_proofread.docx"));
    EXPECT_EQ(renderTitle(0), "Scientific Proofread");
    EXPECT_EQ(view->state().status, QStringLiteral("Saved formatted DOCX."));

    view->controller().saveOutput();
    settle();
    QTest::mouseClick(view->tabButton(QStringLiteral("outputs")), Qt::LeftButton);
    ASSERT_EQ(view->outputCards().size(), 1u);
    download(view->outputCards().front()->findChild<QPushButton*>(QStringLiteral("project-output-download")),
             folder.filePath("output.docx"));
    ASSERT_EQ(dialogs->requests().size(), 2u);
    // For a saved output the title travels in the render request only; the file name offered is
    // `project-output.docx`, not one made from the title or the tool's id.
    EXPECT_EQ(dialogs->requests()[1].suggestedName, QStringLiteral("project-output.docx"));
    EXPECT_EQ(renderTitle(1), "Approved: Scientific Proofread");
}

TEST_F(ProjectsWorkspaceTest, HistoryNamesAnUnknownToolByItsIdAndCopyOfAnEmptyOutputDoesNothing) {
    // The rule has no limit on its use, so it answers each load of a single project in this test.
    // The empty analysis `{}` still counts as an entry and gets a card, and the first output has
    // null for both title and content.
    server->script(ScriptRule::on("GET", kBase + "/{id}").answer(Response::json(parseJson(R"({
        "id": "p", "title": "Odd",
        "analyses": [{"app_id": "summarize", "used_project_context": false, "result_text": "x"}, {}],
        "outputs": [{"title": null, "content": null}, {"title": "Kept", "content": "Body"}]})"))));
    view->controller().open(QStringLiteral("p"));
    settle();
    QTest::mouseClick(view->tabButton(QStringLiteral("analyses")), Qt::LeftButton);
    ASSERT_EQ(view->historyCards().size(), 2u);
    QStringList first;
    for (auto* l : view->historyCards()[0]->findChildren<ElidedLabel*>()) first << l->text();
    EXPECT_TRUE(first.contains(QStringLiteral("summarize")));
    EXPECT_TRUE(first.contains(QStringLiteral("No project context")));
    // Puts a known text on the clipboard, so that a copy which wrongly wrote an empty string would
    // show as a change.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    view->copyOutput(0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    view->copyOutput(1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Body"));
}

// A project with `analyses` analyses and `outputs` outputs of a few paragraphs each, the
// analyses named after catalog tools ("tool-<i>" ids the catalog lacks, so each card names its
// entry).
Json longProject(int analyses, int outputs, const std::string& extra = {}) {
    std::string text;
    // Six long paragraphs make each analysis card tall, so only a few of them fit in the view at
    // once.
    for (int p = 0; p < 6; ++p) {
        text += "A paragraph of findings about the cohort, long enough to wrap over a few lines of the card. ";
        text += "It goes on for a while so that the card reaches its height limit.\n\n";
    }
    Json record = {{"id", "long"}, {"title", "Long"}, {"analyses", Json::array()}, {"outputs", Json::array()}};
    for (int i = 0; i < analyses; ++i) {
        record["analyses"].push_back({{"app_id", "tool-" + std::to_string(i)}, {"result_text", text}});
    }
    for (int i = 0; i < outputs; ++i) {
        record["outputs"].push_back({{"title", "Output " + std::to_string(i)}, {"content", "Body " + std::to_string(i)}});
    }
    // The extra analysis goes to the end, so the earlier entries keep their places: 30 analyses
    // and an extra one give 31, with `tool-0` still first.
    if (!extra.empty()) record["analyses"].push_back({{"app_id", extra}, {"result_text", "new"}});
    return record;
}

// Searches the card at any depth and returns all label texts together, for checks of whether a
// given entry's name is among them.
QStringList labelsOf(QWidget* card) {
    QStringList texts;
    for (auto* l : card->findChildren<ElidedLabel*>()) texts << l->text();
    return texts;
}

// Cards are made as they come into view, placed one below the other at their rows, and a card
// made late shows its own entry.
TEST_F(ProjectsWorkspaceTest, ALongHistoryMakesItsCardsAsTheyComeIntoView) {
    constexpr int kCount = 60;
    server->script(ScriptRule::on("GET", kBase + "/long").answer(Response::json(longProject(kCount, 0))));
    view->controller().open(QStringLiteral("long"));
    settle();
    // Loading the record makes no card while the analyses tab is out of sight; the first ones
    // appear when the tab is opened.
    EXPECT_TRUE(view->historyCards().empty());
    QTest::mouseClick(view->tabButton(QStringLiteral("analyses")), Qt::LeftButton);
    ResearchProjectCardList* list = view->historyList();
    // The list's `count()` is the number of entries, while `historyCards()` holds only the cards
    // made so far. The two differ on purpose throughout this test.
    ASSERT_EQ(list->count(), static_cast<std::size_t>(kCount));
    ASSERT_FALSE(view->historyCards().empty());
    EXPECT_TRUE(labelsOf(list->cardAt(0)).contains(QStringLiteral("tool-0")));
    // Gives pending layout and card making time to finish before the cards are counted, so the
    // bound of 20 out of 60 is not met merely because the count came too early.
    processEventsFor(100ms);
    const std::size_t made = view->historyCards().size();
    EXPECT_LT(made, 20u);

    QScrollBar* bar = view->tabScroll()->verticalScrollBar();
    // The bar is pushed to its maximum again on each try, because the scroll range can change
    // while cards are made and laid out, and one jump might stop short of the last row.
    ASSERT_TRUE(waitUntil([&] {
        bar->setValue(bar->maximum());
        return list->cardAt(kCount - 1) != nullptr;
    }, 10s));
    processEventsFor(100ms);
    QWidget* last = list->cardAt(kCount - 1);
    EXPECT_TRUE(labelsOf(last).contains(QStringLiteral("tool-59")));
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(last->geometry().top(), list->rowTop(kCount - 1));
    // `rowTop(kCount)` is the position where a row after the last one would start, so it includes
    // the gap below the last card. The list's height ends without that gap.
    EXPECT_EQ(list->height(), list->rowTop(kCount) - ResearchProjectCardList::kCardGapPx);
    // The cards in view never overlap, and the first made are hidden now, not gone.
    QWidget* previous = nullptr;
    // Walks the rows in order, skipping those that have no card yet and those that are hidden.
    // `QRect::bottom()` is the last pixel inside the card, so a card that starts on the very next
    // pixel still passes.
    for (std::size_t i = 0; i < list->count(); ++i) {
        QWidget* card = list->cardAt(i);
        if (!card || !card->isVisible()) continue;
        if (previous) {
            EXPECT_LT(previous->geometry().bottom(), card->geometry().top()) << i;
        }
        previous = card;
    }
    ASSERT_NE(list->cardAt(0), nullptr);
    EXPECT_FALSE(list->cardAt(0)->isVisible());
    // Jumping straight to the end passes over the rows in the middle, so fewer than 60 cards exist
    // even though both the first and the last have been made.
    EXPECT_LT(view->historyCards().size(), static_cast<std::size_t>(kCount));
}

// A busy flip and a reload that brings the record shown make no card; a record that changed
// makes the cards again.
TEST_F(ProjectsWorkspaceTest, OnlyAChangedRecordRebuildsTheCards) {
    server->script(ScriptRule::on("GET", kBase + "/long").forNext(1).answer(Response::json(longProject(30, 3))));
    view->controller().open(QStringLiteral("long"));
    settle();
    QTest::mouseClick(view->tabButton(QStringLiteral("analyses")), Qt::LeftButton);
    processEventsFor(50ms);
    const std::vector<QWidget*> before = view->historyCards();
    ASSERT_FALSE(before.empty());
    // Becomes null when that card is destroyed, which tells a real rebuild from a card that was
    // only hidden or refilled.
    const QPointer<QWidget> first = before.front();

    // Same record as before, but 200 ms late, so that the comparison inside the busy phase runs
    // before the reply. The first rule was good for one request and is used up by now.
    server->script(ScriptRule::on("GET", kBase + "/long")
                       .forNext(1)
                       .answer(Response::json(longProject(30, 3)))
                       .deliver(Delivery().withHeadDelay(200ms)));
    view->controller().open(QStringLiteral("long"));
    ASSERT_TRUE(view->state().busy);
    // Compares the widget pointers and not their contents: the cards must be the same objects in
    // the same order, both during the load and after it.
    EXPECT_EQ(view->historyCards(), before);
    settle();
    processEventsFor(50ms);
    EXPECT_EQ(view->historyCards(), before);

    server->script(ScriptRule::on("GET", kBase + "/long").answer(Response::json(longProject(30, 3, "added"))));
    view->controller().open(QStringLiteral("long"));
    settle();
    // Widgets released with `deleteLater()` go only when their deferred delete event is delivered.
    // Sending it here makes the null check below independent of when the event loop would do so.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(view->historyList()->count(), 31u);
    ASSERT_FALSE(view->historyCards().empty());
    EXPECT_TRUE(labelsOf(view->historyCards().front()).contains(QStringLiteral("tool-0")));
}

// A saved card made once scrolled to copies the output it shows.
TEST_F(ProjectsWorkspaceTest, ASavedCardMadeLateCopiesItsOwnOutput) {
    constexpr int kCount = 40;
    server->script(ScriptRule::on("GET", kBase + "/long").answer(Response::json(longProject(0, kCount))));
    view->controller().open(QStringLiteral("long"));
    settle();
    QTest::mouseClick(view->tabButton(QStringLiteral("outputs")), Qt::LeftButton);
    ResearchProjectCardList* list = view->outputList();
    ASSERT_EQ(list->count(), static_cast<std::size_t>(kCount));
    QScrollBar* bar = view->tabScroll()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] {
        bar->setValue(bar->maximum());
        return list->cardAt(kCount - 1) != nullptr;
    }, 10s));
    processEventsFor(50ms);
    // Looks for the button inside the last card, so a click that copied any other row's text would
    // be noticed: rows run from 0 to 39, and the last must give "Body 39".
    auto* copy = list->cardAt(kCount - 1)->findChild<QPushButton*>(QStringLiteral("project-output-copy"));
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Body 39"));
}

TEST_F(ProjectsWorkspaceTest, FocusCursorAndScrollSurviveAChangeOfState) {
    seed("Keep");
    refreshAndOpen();
    GrowingTextField* problem = view->problemField();
    const QPointer<QWidget> before = problem;
    problem->setFocus();
    QTest::keyClicks(problem, QStringLiteral("Typed text"));
    // Position 3 lies inside the text, between "Typ" and "ed". Refilling the field would move the
    // cursor to the start, and typing leaves it at the end, so neither could pass for a cursor
    // that was kept.
    QTextCursor cursor = problem->textCursor();
    cursor.setPosition(3);
    problem->setTextCursor(cursor);
    // Forty changes to another field and then a list load with its busy phase give the view many
    // occasions to update while the problem field holds the focus.
    for (int i = 0; i < 40; ++i) view->controller().setField(ProjectField::note, QStringLiteral("n%1").arg(i));
    view->controller().loadList();
    settle();
    EXPECT_EQ(before.data(), view->problemField());
    EXPECT_EQ(QApplication::focusWidget(), problem);
    EXPECT_EQ(problem->textCursor().position(), 3);
    EXPECT_EQ(problem->toPlainText(), QStringLiteral("Typed text"));
    const int scroll = view->tabScroll()->verticalScrollBar()->value();
    view->controller().setField(ProjectField::discipline, QStringLiteral("Changed"));
    EXPECT_EQ(view->tabScroll()->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(view->disciplineField()->text(), QStringLiteral("Changed"));
}

TEST_F(ProjectsWorkspaceTest, ClosingTheViewDuringALoadDropsTheReply) {
    server->script(ScriptRule::on("GET", kBase).forNext(1).deliver(Delivery().withHeadDelay(200ms)));
    QTest::mouseClick(view->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(view->state().busy);
    // Taken before the view closes, so that the wait below can tell when a new request has been
    // logged.
    const std::size_t from = server->log().size();
    frame->setContent(nullptr);
    // The panel deletes its old content later; the test's own loop is not that
    // later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(view.isNull());
    ASSERT_TRUE(waitUntil([&] { return server->log().size() > from; }, 10s));
    // Waits longer than the 200 ms delay, so the reply has time to arrive after the view is gone.
    // Nothing is checked afterwards: the test passes if handling the late reply does not touch the
    // deleted view.
    processEventsFor(300ms);
}

}  // namespace
}  // namespace quillon::test
