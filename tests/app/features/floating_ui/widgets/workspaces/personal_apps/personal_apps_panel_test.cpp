// The "My tools" panel as a user meets it: the real panel inside the panel frame, the backend
// client against the stand-in over loopback, the real shell controller (its list refresh and its
// capture), the scripted selection service and the fake save dialog. Journeys check what the
// backend was sent and what the panel shows afterwards.
#include "app/core/kit/operation_runner.h"
#include "app/core/kit/provider_container.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/toggle_switch.h"
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_export_sheet.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_panel.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_history_dialog.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_import_dialog.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_row.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_wizard.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_apps_panel.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_definition_field.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_output_box.h"
#include "app/features/text_capture/fake_selection_service.h"
#include "app/providers.h"
#include "tests/app/features/floating_ui/widgets/workspaces/personal_apps/personal_apps_fixture.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/workspace_test_fixture.h"
#include "tools/backend/request_log.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace quillon::test {
namespace {

using backend::Response;
using backend::ScriptRule;

// --- Opening ---

TEST_F(PersonalAppsFixture, OpenedWithoutAToolLoadsTheListOnce) {
    // The fixture's open() empties the request log before it builds the panel and then waits until
    // the panel is idle, so the single list request counted below belongs to the opening itself.
    open();
    EXPECT_EQ(requestsTo(kList), 1u);
    EXPECT_EQ(panel->header()->fields().title, QStringLiteral("My tools"));
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::list);
    EXPECT_TRUE(panel->emptyHint()->isVisible());
    EXPECT_TRUE(panel->rows().empty());
    EXPECT_TRUE(panel->importButton()->isVisible());
    // The fixture's onBack callback only counts, so this checks that the panel hands Back to its
    // owner when it has no inner view to return to.
    panel->header()->backButton()->click();
    EXPECT_EQ(backs, 1) << "Back on the list leaves the panel";
}

// The panel is built by hand here because open() returns only once the panel is idle, and the busy
// label can be read only while the tool is still loading. The list is fetched later, when Back
// leads to it.
TEST_F(PersonalAppsFixture, OpenedOnAToolShowsTheRunnerWithoutAListRequest) {
    const QString id = seed(R"({"name":"Shorten","allow_insert":true})");
    // The seed posted to the same path the list is read from, so its entry has to go before the
    // requests to that path are counted.
    server->log().clear();
    panel = new PersonalAppsPanel(*container, arguments(id));
    frame->setContent(panel);
    // This must come before settle(): no event has been processed yet, so the panel has to name
    // its wait from the moment it is built.
    EXPECT_EQ(panel->busyPanel()->fields().label, QStringLiteral("Running tool"));
    settle();
    EXPECT_EQ(requestsTo(kList), 0u);
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::run);
    EXPECT_EQ(panel->header()->fields().title, QStringLiteral("Shorten"));
    // The three buttons follow different rules: Copy shows for a tool that says nothing about
    // copying, Insert shows because the seed allows it, and Download stays hidden because the seed
    // never mentions export.
    EXPECT_TRUE(panel->copyButton()->isVisible());
    EXPECT_TRUE(panel->insertButton()->isVisible());
    EXPECT_FALSE(panel->downloadButton()->isVisible());
    panel->header()->backButton()->click();
    settle();
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::list);
    // The count goes from 0 to 1 through Back alone, and the owner's callback stays at 0: leaving
    // the runner is a move inside the panel.
    EXPECT_EQ(requestsTo(kList), 1u);
    EXPECT_EQ(backs, 0);
}

// Each field falls back on its own, so one bad value does not cost the row. Five entries come in
// and three rows go out: the number 7 and the text "x" are not objects and are dropped.
TEST_F(PersonalAppsFixture, ListEntriesOfAnyShapeShowTheirDefaults) {
    server->script(ScriptRule::on("GET", kList).answer(Response::json(parseJson(R"({"apps":[
        {"id":"a"},
        {"id":"b","name":5,"enabled":"yes","description":"","category":"email"},
        {"id":"c","name":"Off","enabled":false,"description":"Makes it short"},
        7, "x"]})"))));
    open();
    ASSERT_EQ(panel->rows().size(), 3u);
    const auto& f0 = panel->rows()[0]->fields();
    EXPECT_EQ(f0.name, QStringLiteral("Tool"));
    EXPECT_EQ(f0.detail, QStringLiteral("personal"));
    EXPECT_TRUE(f0.enabled);
    // The name 5 is not text, so the default name is used. The description is empty, so the
    // category "email" takes its place, and "yes" is not a boolean, so the tool counts as enabled.
    // Only a real false, as in the third entry, turns the switch off.
    const auto& f1 = panel->rows()[1]->fields();
    EXPECT_EQ(f1.name, QStringLiteral("Tool"));
    EXPECT_EQ(f1.detail, QStringLiteral("email"));
    EXPECT_TRUE(f1.enabled);
    EXPECT_FALSE(panel->rows()[2]->enabledSwitch()->value());
    EXPECT_EQ(panel->rows()[2]->fields().detail, QStringLiteral("Makes it short"));
}

// The status is 200, so the failure comes from reading the body and not from the call. The busy
// state must end on that path too, and the list view stays in place with the message above an
// otherwise usable panel.
TEST_F(PersonalAppsFixture, ANonJsonListReplyClearsTheBusyPanelWithAMessage) {
    server->script(ScriptRule::on("GET", kList).answer(Response::bytes(200, "<html>", "text/html")));
    open();
    EXPECT_FALSE(panel->busy());
    EXPECT_EQ(hint(), QString::fromUtf8(kUnreadableReplyMessage));
    EXPECT_TRUE(panel->listView()->isVisible());
}

// One reply to a reload and what it must lead to. An empty hint means that no message may show,
// which tells a valid empty list apart from a refused one.
struct ListShapeCase {
    const char* name;
    const char* reply;
    QString hint;       // after the reload
    std::size_t rows;   // shown after the reload; the one seeded tool when the list is kept
};

class PersonalListShape : public PersonalAppsFixture, public ::testing::WithParamInterface<ListShapeCase> {};

// The rule has two sides. An "apps" value that is present but no list is an error and leaves the
// old row standing; an absent or null "apps" reads as an empty list, so the old row goes and no
// message appears.
TEST_P(PersonalListShape, AListOfTheWrongShapeSaysSoAndKeepsTheEarlierList) {
    const ListShapeCase& c = GetParam();
    seed(R"({"name":"Mine"})");
    open();
    ASSERT_EQ(panel->rows().size(), 1u);
    // The script is set only after open(), so that the first load gets the seeded tool from the
    // backend's own list. Set earlier, it would leave no earlier list to keep.
    server->script(ScriptRule::on("GET", kList).answer(Response::json(parseJson(c.reply))));
    panel->load();
    settle();
    EXPECT_EQ(hint(), c.hint);
    EXPECT_EQ(panel->rows().size(), c.rows);
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::list);
}

// The last argument turns each case's name into the test's suffix. GoogleTest needs these to be
// unique and made of letters, digits or underscores, so new cases must keep to that.
INSTANTIATE_TEST_SUITE_P(
    ListShape, PersonalListShape,
    ::testing::Values(
        ListShapeCase{"AnObject", R"({"apps":{"p1":{"id":"p1","name":"Mine"}}})", QStringLiteral("Backend returned an unexpected payload."), 1},
        ListShapeCase{"AText", R"({"apps":"p1"})", QStringLiteral("Backend returned an unexpected payload."), 1},
        ListShapeCase{"ANumber", R"({"apps":3})", QStringLiteral("Backend returned an unexpected payload."), 1},
        ListShapeCase{"Missing", R"({"tools":[]})", QString(), 0},
        ListShapeCase{"Null", R"({"apps":null})", QString(), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Such an entry is still shown, but each of its actions needs an id to build a request path. They
// must do nothing at all: no request, and no busy state that would never end.
TEST_F(PersonalAppsFixture, AnEntryWithoutAnIdDoesNothing) {
    server->script(ScriptRule::on("GET", kList).answer(Response::json(parseJson(R"({"apps":[{"name":"Ghost"}]})"))));
    open();
    server->log().clear();
    ASSERT_EQ(panel->rows().size(), 1u);
    // The pointer can be held across all the clicks because none of them may start a reload, which
    // is what could replace the rows.
    PersonalAppRow* row = panel->rows()[0];
    row->open();
    row->editButton()->click();
    row->duplicateButton()->click();
    row->historyButton()->click();
    row->exportButton()->click();
    row->deleteButton()->click();
    row->enabledSwitch()->click();
    // Requests travel over loopback, so a check straight after the clicks would pass even with one
    // on its way. The short wait gives it time to reach the log.
    processEventsFor(20ms);
    EXPECT_EQ(server->log().size(), 0u);
    EXPECT_FALSE(panel->busy());
}

// --- Changes ---

TEST_F(PersonalAppsFixture, SwitchingOnPostsEnableRefreshesTheShellAndReloads) {
    // The tool starts switched off, so the click below has to take the enable route, and the
    // switch can show true only after a new list has come in.
    const QString id = seed(R"({"name":"Off","enabled":false})");
    open();
    ASSERT_EQ(panel->rows().size(), 1u);
    EXPECT_FALSE(panel->rows()[0]->enabledSwitch()->value());
    server->log().clear();
    panel->rows()[0]->enabledSwitch()->click();
    // The click marks the panel busy before it returns to the event loop. settle() relies on this
    // order: with a later start it could find the panel idle and return too early.
    EXPECT_TRUE(panel->busy());
    settle();
    const auto enables = server->log().withPath(kList + QStringLiteral("/") + id + QStringLiteral("/enable"));
    ASSERT_EQ(enables.size(), 1u);
    // The call carries an empty JSON object, not an empty body.
    EXPECT_EQ(enables[0].request.body, "{}");
    EXPECT_EQ(requestsTo(kList), 2u) << "the shell's refresh and the panel's reload";
    // The row is looked up again instead of being held from before the click, since the reload may
    // have built new ones. The same holds for the shell's list, which is filled by its own
    // refresh.
    EXPECT_TRUE(panel->rows()[0]->enabledSwitch()->value());
    ASSERT_EQ(shell().state().personalApps().size(), 1u);
    EXPECT_TRUE(shell().state().personalApps()[0].enabled);
}

// The copy lands after the original, so deleting row 0 must leave the copy behind. Delete asks
// nothing first: no dialog is answered between the click and the shorter list.
TEST_F(PersonalAppsFixture, DuplicateAddsACopyAndDeleteRemovesAtOnce) {
    seed(R"({"name":"Mine"})");
    open();
    panel->rows()[0]->duplicateButton()->click();
    settle();
    ASSERT_EQ(panel->rows().size(), 2u);
    EXPECT_EQ(panel->rows()[1]->fields().name, QStringLiteral("Mine (copy)"));
    panel->rows()[0]->deleteButton()->click();
    settle();
    ASSERT_EQ(panel->rows().size(), 1u);
    EXPECT_EQ(panel->rows()[0]->fields().name, QStringLiteral("Mine (copy)"));
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::list);
}

// --- The runner ---

TEST_F(PersonalAppsFixture, RunRendersTheResultFlagsFollowAndAFailureKeepsIt) {
    // The seed says nothing about inserting, so Insert becomes visible later only through the flag
    // in the first reply.
    const QString id = seed(R"({"name":"Plain","output_type":"text"})");
    open(id);
    panel->textField()->setPlainText(QStringLiteral("Some words."));
    // Each script serves one request only. The three runs below therefore meet three different
    // replies in turn: a result, an empty result with a message, and a refusal.
    server->script(ScriptRule::on("POST", QStringLiteral("/api/v1/personal-apps/{id}/execute"))
                       .forNext(1)
                       .answer(Response::json(parseJson(R"({"output_text":"First result","allow_insert":true})"))));
    panel->runButton()->click();
    settle();
    EXPECT_EQ(panel->output(), QStringLiteral("First result"));
    EXPECT_TRUE(panel->resultGroup()->isVisible());
    EXPECT_EQ(panel->resultView()->text(), QStringLiteral("First result"));
    EXPECT_TRUE(panel->insertButton()->isVisible());
    EXPECT_TRUE(panel->copyButton()->isVisible()) << "a reply without the flag keeps it";

    // An empty output_text falls back to the reply's message, which then becomes the output itself
    // and replaces "First result".
    server->script(ScriptRule::on("POST", QStringLiteral("/api/v1/personal-apps/{id}/execute"))
                       .forNext(1)
                       .answer(Response::json(parseJson(R"({"output_text":"","message":"Nothing to do."})"))));
    panel->runButton()->click();
    settle();
    EXPECT_EQ(panel->output(), QStringLiteral("Nothing to do."));

    // A refused run reports the backend's own words in the hint and leaves the output alone, so
    // the text of the run before it is still there to copy.
    server->script(ScriptRule::on("POST", QStringLiteral("/api/v1/personal-apps/{id}/execute"))
                       .forNext(1)
                       .answer(Response::error(409, "app_disabled", "This tool is turned off.")));
    panel->runButton()->click();
    settle();
    EXPECT_EQ(hint(), QStringLiteral("This tool is turned off."));
    EXPECT_EQ(panel->output(), QStringLiteral("Nothing to do."));
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::run);
}

// A megabyte pasted on one line into the runner's Text or the wizard's instruction: the box lays
// out only a bounded start of it and keeps its height, and the run or the save sends it whole.
struct LongPasteCase {
    const char* name;
    bool instruction;
};

// GoogleTest finds this function through the type's namespace when it prints a parameter. Without
// it the struct would be printed as raw bytes, pointer value included.
void PrintTo(const LongPasteCase& c, std::ostream* os) { *os << c.name; }

class PersonalLongPaste : public PersonalAppsFixture, public ::testing::WithParamInterface<LongPasteCase> {};

// Both boxes are put through the same steps: measure the tallest height, paste the long line, then
// compare what was sent with what was pasted. What the box shows and what it sends are separate,
// and the test holds them apart.
TEST_P(PersonalLongPaste, AMegabyteOnOneLineIsNotLaidOutWholeAndIsSentWhole) {
    const LongPasteCase& c = GetParam();
    const QString id = seed(R"({"name":"Plain","output_type":"text"})");
    open(id);
    if (c.instruction) {
        // The instruction field belongs to the wizard, so the runner is left first; step 1 is the
        // one that shows it.
        panel->startNew();
        panel->setStep(1);
    }
    // The two accessors return their own field types, and a conditional expression needs one
    // common type, hence the casts to the shared Qt base class.
    QPlainTextEdit* box = c.instruction ? static_cast<QPlainTextEdit*>(panel->wizardView()->instructionField())
                                        : static_cast<QPlainTextEdit*>(panel->textField());
    ASSERT_TRUE(box->isVisible());
    // Twenty short lines push the box to the greatest height it grows to. That height is the
    // yardstick for the paste, and the events must run first so that the new layout has been
    // applied.
    box->setPlainText(QStringLiteral("line\n").repeated(20));
    QCoreApplication::processEvents();
    const int tallest = box->height();
    box->clear();

    // This is 1,048,576 plain ASCII letters with no break, so the character count and the UTF-8
    // byte count agree. The document may hold at most 20,480 of them, which is under two percent.
    const QString megabyte(1024 * 1024, u'w');
    QGuiApplication::clipboard()->setText(megabyte);
    // The text goes through the clipboard and paste() because that is the user's route.
    // setPlainText() would not pass through the box's paste handling.
    box->paste();
    QCoreApplication::processEvents();
    // The box holds a bounded start; a line of a megabyte laid out holds the window for seconds.
    EXPECT_LE(box->document()->characterCount(), 20 * 1024);
    // One line that wraps many times must not make the box taller than many short lines did.
    EXPECT_LE(box->height(), tallest);
    EXPECT_FALSE(panel->message().isEmpty()) << "the hint says the box shows only the start";

    if (c.instruction) {
        panel->save();
    } else {
        // A short answer: only what is sent is in question here.
        server->script(ScriptRule::on("POST", QStringLiteral("/api/v1/personal-apps/{id}/execute"))
                           .answer(Response::json(parseJson(R"({"output_text":"Done."})"))));
        panel->runButton()->click();
    }
    settle();
    auto sent = server->log().withPath(c.instruction ? QStringLiteral("/api/v1/personal-apps")
                                                     : QStringLiteral("/api/v1/personal-apps/%1/execute").arg(id));
    // Saving and listing share one path, so the list's GET requests are taken out. The seed's POST
    // to that path is not among the rest, because open() cleared the log after it.
    std::erase_if(sent, [](const auto& entry) { return entry.request.method != "POST"; });
    ASSERT_FALSE(sent.empty());
    const Json body = parseJson(sent.back().request.body);
    // The whole text is compared, not its length, so a cut or altered start, middle or end would
    // all show. The key differs because a saved tool holds an instruction while a run sends a
    // text.
    EXPECT_EQ(body[c.instruction ? "system_instruction" : "text"], toUtf8(megabyte));
}

INSTANTIATE_TEST_SUITE_P(Boxes, PersonalLongPaste,
                         ::testing::Values(LongPasteCase{"RunnerText", false}, LongPasteCase{"Instruction", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PersonalAppsFixture, ALongResultScrollsInsideItsBoxsPadding) {
    const QString id = seed(R"({"name":"Long","output_type":"text"})");
    open(id);
    QStringList lines;
    // The backend answers a run with the text it was given, so forty paragraphs in make forty out,
    // which is more than the result box can show at once.
    for (int i = 1; i <= 40; ++i) lines << QStringLiteral("Line %1 of the result.").arg(i);
    panel->textField()->setPlainText(lines.join(QStringLiteral("\n\n")));
    panel->runButton()->click();
    settle();
    // An idle panel has its result, but the scroll range depends on a layout that still needs a
    // turn of the event loop.
    processEventsFor(20ms);
    auto* scroll = panel->resultView()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the result is longer than its box";
    // Half way down there is text beyond both the top and the bottom edge. At either end of the
    // range the text's own margin could hide a missing padding.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    // Scrolled part of the way, the text runs to the edges of the area it scrolls in: that area
    // keeps clear of the box's border by the box's padding on every side.
    ResearchOutputBox* box = panel->resultBox();
    // The viewport's position is carried over into the box's coordinates, so it can be compared
    // with the box's own edges directly.
    const QRect area(scroll->viewport()->mapTo(box, QPoint(0, 0)), scroll->viewport()->size());
    const int padding = ResearchOutputBox::kPadding;
    EXPECT_GE(area.left(), padding);
    EXPECT_GE(area.top(), padding);
    // QRect::bottom() is the last row inside the area, not the one after it, hence the extra 1.
    // With a box 200 high and a padding of 10 the area may end at row 189, which leaves rows 190
    // to 199 clear.
    EXPECT_LE(area.bottom(), box->height() - 1 - padding);
    EXPECT_LE(box->height(), PersonalAppsPanel::kResultMaxHeight) << "the box stays as high as before";
}

TEST_F(PersonalAppsFixture, ARunOfTwelveSecondsSucceeds) {
    const QString id = seed(R"({"name":"Slow","output_type":"text"})");
    open(id);
    panel->textField()->setPlainText(QStringLiteral("Slow text."));
    // The twelve seconds are shrunk by the suite's time scale; a scale of 0.1 would make them
    // 1,200 ms. The cast cuts the product to the whole milliseconds that slowHead() takes.
    const auto slow = std::chrono::duration_cast<std::chrono::milliseconds>(12s * kTimeScale);
    // The rule changes only when the reply starts and gives no answer of its own. The backend
    // still does the run, which is why the output below is the text that was put in.
    server->script(ScriptRule::on("POST", QStringLiteral("/api/v1/personal-apps/{id}/execute"))
                       .deliver(slowHead(slow)));
    panel->runButton()->click();
    settle();
    EXPECT_EQ(panel->output(), QStringLiteral("Slow text."));
    // An empty hint rules out a time limit message: the run's limit has to be longer than this
    // wait.
    EXPECT_EQ(hint(), QString());
}

struct CancelCase {
    const char* name;
    bool inWizard;  // the wizard's test, else the runner's run
};

class PersonalCancel : public PersonalAppsFixture, public ::testing::WithParamInterface<CancelCase> {};

// A first, quick run leaves a result on screen. A second, slow one is cancelled, and its reply is
// then allowed to arrive. The first result, the typed text and the view must all outlive both
// events.
TEST_P(PersonalCancel, CancelEndsTheLongWaitAtOnceAndDropsTheLateReply) {
    const CancelCase& c = GetParam();
    const QString id = seed(R"({"name":"Slow","output_type":"text"})");
    open(id);
    EXPECT_FALSE(panel->cancelButton()->isVisible()) << "nothing to cancel";
    const QString path = c.inWizard ? QStringLiteral("/api/v1/personal-apps/preview")
                                    : QStringLiteral("/api/v1/personal-apps/{id}/execute");
    // The wizard's test and the runner's run keep their results apart, so this reads the one that
    // belongs to the case at hand, both before and after the cancel.
    const auto earlier = [&] { return c.inWizard ? panel->testResult() : panel->output(); };
    if (c.inWizard) {
        panel->startNew();
        panel->setStep(3);
    }
    panel->textField()->setPlainText(QStringLiteral("Earlier text."));
    c.inWizard ? panel->test() : panel->run();
    settle();
    const QString before = earlier();
    // Without a result at this point the closing comparison would hold for two empty texts and
    // prove nothing.
    ASSERT_FALSE(before.isEmpty());

    panel->textField()->setPlainText(QStringLiteral("Late text."));
    // The delay is a full second, not scaled, which leaves time to find the request in the log and
    // cancel it while the reply is still held back.
    server->script(ScriptRule::on("POST", path).deliver(slowHead(1s)));
    server->log().clear();
    c.inWizard ? panel->test() : panel->run();
    // Cancelling is of interest only once the backend has the request. Before that there might be
    // no late reply to drop.
    ASSERT_TRUE(waitUntil([this] { return server->log().size() == 1; }));
    ASSERT_TRUE(panel->busy());
    ASSERT_TRUE(panel->cancelButton()->isVisible());
    EXPECT_EQ(panel->cancelButton()->text(), QStringLiteral("Cancel"));
    panel->cancelButton()->click();
    // No events are processed between the click and this check, so the panel must leave the busy
    // state inside the click and not when the network call ends.
    EXPECT_FALSE(panel->busy()) << "the wait ends at once";
    EXPECT_FALSE(panel->cancelButton()->isVisible());
    EXPECT_EQ(hint(), QString::fromUtf8(kPersonalCancelledMessage));
    EXPECT_EQ(panel->view(), c.inWizard ? PersonalAppsPanel::View::wizard : PersonalAppsPanel::View::run);
    EXPECT_TRUE(panel->textField()->isVisible());
    EXPECT_EQ(panel->textField()->toPlainText(), QStringLiteral("Late text."));

    // The reply that comes after all changes nothing.
    ASSERT_TRUE(waitUntil([this] { return server->log().size() == 1 && server->log().entries()[0].end != backend::ExchangeEnd::open; },
                          5s));
    // The backend may finish its side before the client has read the reply, so the panel gets a
    // little more time in which a late result would show.
    processEventsFor(50ms);
    EXPECT_EQ(earlier(), before);
    EXPECT_EQ(hint(), QString::fromUtf8(kPersonalCancelledMessage));
    EXPECT_FALSE(panel->busy());
}

INSTANTIATE_TEST_SUITE_P(Cancel, PersonalCancel,
                         ::testing::Values(CancelCase{"Run", false}, CancelCase{"Test", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Cancel belongs to runs and tests. Loading a tool makes the panel busy too, yet it must neither
// show the button nor react when cancel() is called directly.
TEST_F(PersonalAppsFixture, ShortWaitsOfferNoCancel) {
    const QString id = seed(R"({"name":"Mine"})");
    server->log().clear();
    // The 150 ms hold keeps the load open long enough to look at the panel in the middle of it.
    // open() cannot be used, as it would wait that time out.
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/personal-apps/{id}")).deliver(slowHead(150ms)));
    panel = new PersonalAppsPanel(*container, arguments(id));
    frame->setContent(panel);
    ASSERT_TRUE(waitUntil([this] { return panel->busy() && server->log().size() == 1; }));
    EXPECT_TRUE(panel->busyPanel()->isVisible());
    EXPECT_FALSE(panel->cancelButton()->isVisible());
    panel->cancel();
    EXPECT_TRUE(panel->busy()) << "an open is no run: it ends by itself within its short limit";
    settle();
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::run);
}

// Two loads overlap here: the tool's, which is held back, and the list's, which Back starts. The
// later intent wins, whatever order the replies arrive in.
TEST_F(PersonalAppsFixture, BackDuringASlowOpenStaysOnTheList) {
    const QString id = seed(R"({"name":"Mine"})");
    server->log().clear();
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/personal-apps/{id}")).deliver(slowHead(150ms)));
    panel = new PersonalAppsPanel(*container, arguments(id));
    frame->setContent(panel);
    ASSERT_TRUE(waitUntil([this] { return server->log().size() == 1; }));
    panel->header()->backButton()->click();  // in the runner Back reloads the list
    EXPECT_EQ(backs, 0);
    // This returns when the panel is idle, which the list reload can bring about while the tool's
    // reply is still outstanding. The wait below covers that second part.
    settle();
    // The late open lands after the reload: it changes neither the view nor the busy state.
    ASSERT_TRUE(waitUntil([this, id] {
        // The id at the end of the path picks out the tool's own request; the reload went to the
        // plain list path and is not counted.
        const auto opens = server->log().withPath(kList + u'/' + id);
        return opens.size() == 1 && opens[0].end != backend::ExchangeEnd::open;
    }));
    processEventsFor(50ms);
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::list);
    EXPECT_FALSE(panel->busy());
    EXPECT_EQ(panel->rows().size(), 1u);
}

TEST_F(PersonalAppsFixture, BlankResultCopyAndInsertSayRunTheToolFirst) {
    const QString id = seed(R"({"name":"Mine","allow_insert":true})");
    // A selection is given on purpose. Without it Insert would have a second reason to refuse, and
    // the hint would not show that the blank result is checked first.
    open(id, contextWith("selected"));
    // A known text on the clipboard makes an unwanted copy visible, even a copy of nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    panel->copyButton()->click();
    EXPECT_EQ(hint(), QString::fromUtf8(kRunFirstMessage));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    panel->insertButton()->click();
    processEventsFor(20ms);
    EXPECT_EQ(hint(), QString::fromUtf8(kRunFirstMessage));
    EXPECT_TRUE(selection->replaceCalls().empty());
}

struct InsertCase {
    const char* name;
    bool withSelection;
    // With no outcome given the scripted service lets the replace succeed. The case without a
    // selection has none either, because the service is not asked there.
    std::optional<SelectionOutcome> outcome;
    QString hint;
    std::size_t calls;
};

class PersonalInsert : public PersonalAppsFixture, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(PersonalInsert, ReportsTheSelectionServiceOutcome) {
    const InsertCase& c = GetParam();
    const QString id = seed(R"({"name":"Mine","allow_insert":true,"output_type":"text"})");
    open(id, c.withSelection ? std::optional<SelectionContext>(contextWith("old")) : std::nullopt);
    // The outcome has to be in place before Insert is clicked, since that click is what asks the
    // service.
    selection->setReplaceOutcome(c.outcome);
    panel->textField()->setPlainText(QStringLiteral("New text."));
    panel->runButton()->click();
    settle();
    panel->insertButton()->click();
    processEventsFor(30ms);
    EXPECT_EQ(hint(), c.hint);
    ASSERT_EQ(selection->replaceCalls().size(), c.calls);
    // The count can be zero, and then there is no first call to look at.
    if (c.calls) {
        EXPECT_EQ(selection->replaceCalls()[0].replacement, QStringLiteral("New text."));
        // Insert asks for a native replace only and does not allow a paste by itself. When the
        // service answers that a paste is required, the user sees the message and no second call
        // follows.
        EXPECT_FALSE(selection->replaceCalls()[0].allowPaste);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Insert, PersonalInsert,
    ::testing::Values(
        InsertCase{"WithoutSelection", false, std::nullopt, QString::fromUtf8(kCaptureBeforeInsertMessage), 0},
        InsertCase{"SuccessClearsTheHint", true, std::nullopt, QString(), 1},
        InsertCase{"PasteRequired", true,
                   SelectionOutcome::fail(QStringLiteral("paste_required"),
                                          QStringLiteral("Native replace is not available. Confirm a controlled paste "
                                                         "into the original window.")),
                   QStringLiteral("Native replace is not available. Confirm a controlled paste into the original window."),
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PersonalAppsFixture, DownloadSavesThroughTheSaveDialog) {
    const QString id = seed(R"({"name":"Report","allow_export":true})");
    open(id);
    panel->textField()->setPlainText(QStringLiteral("Body."));
    panel->runButton()->click();
    settle();
    const QString target = folder.filePath("out.docx");
    // The fake dialog's answer is set before the export starts, so the path is ready when it is
    // asked for.
    dialogs->answerWith(target);
    panel->downloadButton()->click();
    // The sheet opens some time after the click, so the test waits until it is the top content
    // before it reaches for the Word entry.
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<FormattedExportSheet*>(host()->topContent()) != nullptr; }));
    OverlayNavTile* word = qobject_cast<FormattedExportSheet*>(host()->topContent())->wordEntry();
    QTest::mouseClick(word->card(), Qt::LeftButton, {}, word->card()->rect().center());
    ASSERT_TRUE(waitUntil([this] { return panel->message() == QStringLiteral("Saved formatted DOCX."); }));
    ASSERT_EQ(dialogs->requests().size(), 1u);
    // The suggested name is a fixed one: the tool is called "Report", and that name plays no part
    // in it.
    EXPECT_EQ(dialogs->requests()[0].suggestedName, QStringLiteral("personal-tool.docx"));
    EXPECT_TRUE(QFile::exists(target));
}

// --- History, export, import ---

TEST_F(PersonalAppsFixture, HistoryShowsOneLinePerVersionOrNoVersions) {
    server->script(ScriptRule::on("GET", kList).answer(Response::json(parseJson(R"({"apps":[{"id":"p1"},{"id":"p2"}]})"))));
    // Four entries give three lines. The text "skip" is no object and is left out, while the last
    // entry has neither number nor name and still gets its line, "v: ".
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/personal-apps/p1/versions"))
                       .answer(Response::json(parseJson(R"({"versions":[{"version":1,"snapshot":{"name":"First"}},
                           "skip", {"version":2,"snapshot":{"name":"Second"}}, {"snapshot":{}}]})"))));
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/personal-apps/p2/versions"))
                       .answer(Response::json(parseJson(R"({"versions":[]})"))));
    open();
    // Opens one row's history, reads it and closes it again. The checks inside are EXPECT and not
    // ASSERT, because ASSERT returns without a value and this lambda returns a text.
    const auto dialogText = [this](int row) {
        panel->rows()[row]->historyButton()->click();
        EXPECT_TRUE(waitUntil([this] { return qobject_cast<PersonalAppHistoryDialog*>(host()->topContent()) != nullptr; }));
        auto* dialog = qobject_cast<PersonalAppHistoryDialog*>(host()->topContent());
        // The text is taken before the close button is clicked, as the dialog may not outlive it.
        const QString text = dialog ? dialog->textLabel()->text() : QString();
        if (dialog) dialog->closeButton()->click();
        // The host has to be empty before the next call. Otherwise the second wait could be met by
        // the first dialog, and its text would be read twice.
        EXPECT_TRUE(waitUntil([this] { return host()->depth() == 0; }));
        return text;
    };
    EXPECT_EQ(dialogText(0), QStringLiteral("v1: First\nv2: Second\nv: "));
    EXPECT_EQ(dialogText(1), QStringLiteral("No versions."));
    EXPECT_FALSE(panel->busy());
}

TEST_F(PersonalAppsFixture, ExportCopiesTheCompactDefinitionOrSaysNoneCame) {
    server->script(ScriptRule::on("GET", kList).answer(Response::json(parseJson(R"({"apps":[{"id":"p1"},{"id":"p2"}]})"))));
    // The reply is given as raw bytes so that its spacing and key order are exact. The space
    // before "name" must vanish on the clipboard, while the order of the keys and the values 800
    // and 0.2 stay as they came.
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/personal-apps/p1/export"))
                       .answer(Response::bytes(200, R"({"schema":"brindlex-tool", "name":"A","max_tokens":800,"temperature":0.2})",
                                               "application/json")));
    // A success with an empty body is not a definition. The panel says so and must not overwrite
    // the clipboard with nothing.
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/personal-apps/p2/export")).answer(Response::empty(200)));
    open();
    panel->rows()[0]->exportButton()->click();
    ASSERT_TRUE(waitUntil([this] { return !panel->message().isEmpty(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral(R"({"schema":"brindlex-tool","name":"A","max_tokens":800,"temperature":0.2})"));
    EXPECT_EQ(hint(), QString::fromUtf8(kDefinitionCopiedMessage));

    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    panel->rows()[1]->exportButton()->click();
    ASSERT_TRUE(waitUntil([this] { return panel->message() == QString::fromUtf8(kNoDefinitionMessage); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

// One way through the Import dialog. The number of posts shows whether the text passed the local
// checks, and kept shows whether the user gets it back for another try.
struct ImportCase {
    const char* name;
    std::optional<QString> pasted;  // none: Cancel
    bool badReply;
    QString hint;
    std::size_t posts;
    bool kept;  // the next Import dialog starts with the pasted text
};

class PersonalImport : public PersonalAppsFixture, public ::testing::WithParamInterface<ImportCase> {};

// Bad text is caught in the panel and never sent; good text is sent once. Either way the dialog
// closes first and the outcome is told in the panel's hint, and the dialog is opened a second time
// to see what it remembers.
TEST_P(PersonalImport, ChecksThePastedTextAndReportsTheBackend) {
    const ImportCase& c = GetParam();
    if (c.badReply) {
        // The status says created, yet the body cannot be read. The panel treats this as a
        // failure: the request was counted, but the text is kept.
        server->script(ScriptRule::on("POST", QStringLiteral("/api/v1/personal-apps/import"))
                           .answer(Response::bytes(201, "not json", "text/plain")));
    }
    open();
    panel->importButton()->click();
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<PersonalAppImportDialog*>(host()->topContent()) != nullptr; }));
    auto* dialog = qobject_cast<PersonalAppImportDialog*>(host()->topContent());
    // The click goes to the viewport because that is the part of a Qt text edit that receives the
    // mouse.
    QTest::mouseClick(dialog->field()->viewport(), Qt::LeftButton);
    EXPECT_EQ(taps, 1) << "the field asks for the keyboard";
    if (c.pasted) {
        dialog->field()->setPlainText(*c.pasted);
        dialog->importButton()->click();
    } else {
        // Some text is entered before Cancel, so the empty field on the second opening shows that
        // cancelling drops it. Left blank, the case could not tell the two apart.
        dialog->field()->setPlainText(QStringLiteral(R"({"name":"Ignored"})"));
        dialog->cancelButton()->click();
    }
    ASSERT_TRUE(waitUntil([this] { return host()->depth() == 0; }));
    // A sent import ends with its hint; a loaded machine may take a while to get there.
    if (!c.hint.isEmpty()) {
        ASSERT_TRUE(waitUntil([&] { return hint() == c.hint; })) << hint().toStdString();
    }
    processEventsFor(20ms);
    settle();
    EXPECT_EQ(hint(), c.hint);
    EXPECT_EQ(server->log().withPath(QStringLiteral("/api/v1/personal-apps/import")).size(), c.posts);
    if (c.hint == QString::fromUtf8(kImportedMessage)) {
        // The panel's reload and the shell's refresh are separate requests, so both lists are
        // waited for before either is checked.
        ASSERT_TRUE(waitUntil([this] { return panel->rows().size() == 1u && shell().state().personalApps().size() == 1u; }));
        ASSERT_EQ(panel->rows().size(), 1u);
        EXPECT_EQ(panel->rows()[0]->fields().name, QStringLiteral("Shared"));
        EXPECT_EQ(shell().state().personalApps().size(), 1u);
    }
    panel->importButton()->click();
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<PersonalAppImportDialog*>(host()->topContent()) != nullptr; }));
    dialog = qobject_cast<PersonalAppImportDialog*>(host()->topContent());
    // The pasted text is read only when it should have been kept. The cancelled case has none, and
    // its flag is false, so the empty optional is never opened.
    EXPECT_EQ(dialog->field()->definition(), c.kept ? *c.pasted : QString()) << "a failed import keeps its text";
    dialog->cancelButton()->click();
}

// Blank text counts as nothing entered: no message, no request and nothing kept. "{" fails as
// JSON, while "[]" is valid JSON of the wrong kind, so the two get different messages.
INSTANTIATE_TEST_SUITE_P(
    Import, PersonalImport,
    ::testing::Values(ImportCase{"Blank", QStringLiteral("  \n "), false, QString(), 0, false},
                      ImportCase{"Cancelled", std::nullopt, false, QString(), 0, false},
                      ImportCase{"NotJson", QStringLiteral("{"), false, QString::fromUtf8(kNotJsonMessage), 0, true},
                      ImportCase{"NotAnObject", QStringLiteral("[]"), false, QString::fromUtf8(kNotObjectMessage), 0, true},
                      ImportCase{"Valid", QStringLiteral(R"({"schema":"brindlex-tool","name":"Shared"})"), false,
                                 QString::fromUtf8(kImportedMessage), 1, false},
                      ImportCase{"UnreadableReply", QStringLiteral(R"({"name":"Shared"})"), true,
                                 QString::fromUtf8(kUnreadableReplyMessage), 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Opens the Import dialog and pastes `text` into its box as the user would.
PersonalAppImportDialog* pasteIntoImport(PersonalAppsPanel* panel, const QString& text) {
    panel->importButton()->click();
    PanelDialogHost* host = workspaceDialogHost(panel);
    // EXPECT is used because the function returns a pointer. On failure it goes on to return null,
    // so callers must check the result before they use it.
    EXPECT_TRUE(waitUntil([host] { return qobject_cast<PersonalAppImportDialog*>(host->topContent()) != nullptr; }));
    auto* dialog = qobject_cast<PersonalAppImportDialog*>(host->topContent());
    if (!dialog) return nullptr;
    QGuiApplication::clipboard()->setText(text);
    dialog->field()->paste();
    return dialog;
}

TEST_F(PersonalAppsFixture, ALongExportOnOneLineImportsWithoutLayingItOut) {
    // Export writes compact JSON on one line: a long instruction makes one long line. Four times
    // what the box lays out shows the fault and stays well inside the shortened call limit.
    Json tool = Json::object();
    tool["schema"] = "brindlex-tool";
    tool["name"] = "Long";
    tool["system_instruction"] = std::string(4 * PersonalDefinitionField::kShownLength, 'w');
    const QString exported = toQString(toJsonText(tool));
    open();
    PersonalAppImportDialog* dialog = pasteIntoImport(panel, exported);
    ASSERT_NE(dialog, nullptr);
    // The box holds the start only; laying the whole line out holds the window for seconds.
    EXPECT_LE(dialog->field()->document()->characterCount(), PersonalDefinitionField::kPreviewLength + 2);
    // The field keeps the full text beside the shortened one it shows. Import has to read it
    // through definition(); reading the visible text would send only the start.
    EXPECT_EQ(dialog->field()->definition(), exported);
    EXPECT_TRUE(dialog->noteLine()->isVisible());
    // The note tells the user that the text is shortened on screen. That is information and no
    // fault, so it must not look like an error.
    EXPECT_FALSE(dialog->noteLine()->fields().isError);
    dialog->importButton()->click();
    ASSERT_TRUE(waitUntil([this] { return hint() == QString::fromUtf8(kImportedMessage) && !panel->busy(); }))
        << hint().toStdString();
    const auto imports = server->log().withPath(QStringLiteral("/api/v1/personal-apps/import"));
    ASSERT_EQ(imports.size(), 1u);
    // Both sides are compared as parsed JSON, so spacing and key order do not matter, but a lost
    // character of the long instruction would.
    EXPECT_EQ(parseJson(imports[0].request.body), tool);
    ASSERT_EQ(panel->rows().size(), 1u);
    EXPECT_EQ(panel->rows()[0]->fields().name, QStringLiteral("Long"));
}

TEST_F(PersonalAppsFixture, ADefinitionNestedPastTheBoundIsRefusedReadablyAndKept) {
    // 100,000 levels: anything recursive that met it would overflow the stack.
    constexpr int kLevels = 100'000;
    // The text is well-formed JSON from end to end, so its depth is the only reason left to refuse
    // it.
    QString deep = QStringLiteral(R"({"name":"Deep","extra":)");
    // Each level costs six characters, five to open and one to close. The innermost pair and the
    // outer brace add three more, which the spare four covers: a little over 600,000 characters in
    // a single allocation.
    deep.reserve(deep.size() + kLevels * 6 + 4);
    for (int i = 0; i < kLevels; ++i) deep += QStringLiteral(R"({"a":)");
    deep += QStringLiteral("{}");
    // One brace more than there are levels, for the object that holds "name" and "extra".
    for (int i = 0; i < kLevels + 1; ++i) deep += u'}';
    open();
    PersonalAppImportDialog* dialog = pasteIntoImport(panel, deep);
    ASSERT_NE(dialog, nullptr);
    dialog->importButton()->click();
    ASSERT_TRUE(waitUntil([this] { return !hint().isEmpty(); }));
    settle();
    // The bound's own words, which name it; never the parser's diagnostic.
    EXPECT_NE(hint(), QString::fromUtf8(kNotJsonMessage));
    EXPECT_FALSE(hint().contains(QStringLiteral("json.exception"))) << hint().toStdString();
    // A digit in the message shows that the limit itself is named, without tying the test to its
    // value or wording.
    EXPECT_TRUE(hint().contains(QRegularExpression(QStringLiteral("\\d")))) << hint().toStdString();
    EXPECT_FALSE(panel->busy());
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::list);
    EXPECT_EQ(server->log().withPath(QStringLiteral("/api/v1/personal-apps/import")).size(), 0u);
    // The refused text is kept whole as the draft, although it was never sent, so the next Import
    // dialog can offer it again.
    EXPECT_EQ(panel->importDraft(), deep);
}

// --- The sample box ---

TEST_F(PersonalAppsFixture, ANewSelectionReplacesOnlyAnUntouchedBox) {
    const QString id = seed(R"({"name":"Mine"})");
    open(id, contextWith("first"));
    EXPECT_EQ(panel->textField()->toPlainText(), QStringLiteral("first"));
    // apply() hands new arguments to the panel that is already open. The box still holds what the
    // last selection put there, so the new one may replace it.
    panel->apply(arguments(id, contextWith("second")));
    EXPECT_EQ(panel->textField()->toPlainText(), QStringLiteral("second"));
    // Any text other than the one the selection filled in marks the box as the user's own, and a
    // later selection that merely arrives must leave it alone.
    panel->textField()->setPlainText(QStringLiteral("typed"));
    panel->apply(arguments(id, contextWith("third")));
    EXPECT_EQ(panel->textField()->toPlainText(), QStringLiteral("typed"));

    // Capture is different: the user asks for it, so it replaces even typed text.
    selection->setCaptureOutcome(SelectionOutcome::success(contextWith("captured")));
    panel->captureButton()->click();
    ASSERT_TRUE(waitUntil([this] { return panel->message() == QString::fromUtf8(kSelectionInBoxMessage); }));
    EXPECT_EQ(panel->textField()->toPlainText(), QStringLiteral("captured"));

    // For a capture no outcome means that nothing was selected. The panel says so and leaves the
    // box as it was, instead of clearing it.
    selection->setCaptureOutcome(std::nullopt);
    panel->captureButton()->click();
    ASSERT_TRUE(waitUntil([this] { return panel->message() == QString::fromUtf8(kNothingSelectedMessage); }));
    EXPECT_EQ(panel->textField()->toPlainText(), QStringLiteral("captured"));
}

}  // namespace
}  // namespace quillon::test
