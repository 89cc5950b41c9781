// The saved-meeting page on the offscreen platform, its meeting seeded through the stand-in's
// REST routes and opened by the application's recorder.
#include "app/features/floating_ui/notice_service.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_edit_field.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_notes_view.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_transcript_list.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_workspace_page.h"
#include "app/features/meeting_notetaker/meeting_page_edits.h"
#include "app/features/meeting_notetaker/meeting_page_tabs.h"
#include "tests/app/features/meeting_notetaker/meeting_backend_fixture.h"
#include "tools/backend/script_rule.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace quillon::test {
namespace {

using backend::Response;
using backend::ScriptRule;

// Drives the saved-meeting page, its transcript list and its notes view through real widgets, then
// checks the logged requests, the recorder's state, the clipboard, notices and written files. Page
// tests call open() first, since it fills the id, edits and page that the other helpers use. They
// note the log size before acting and count requests from there. Moving focus to the copy button
// is what makes an edited field save, and the outputs GET that follows marks the reload. The later
// fixtures drive the transcript list and notes view directly, with no server.
class MeetingPage : public MeetingBackendTest {
protected:
    // Opens the meeting in the recorder before the page is built, so the page starts from loaded
    // state. The ids and request paths used later come from the meeting seeded here.
    void open(int lines = 2) {
        id = seedMeeting("Weekly sync", lines);
        test::waitFor(recorder().openMeeting(id));
        edits = std::make_shared<MeetingPageEdits>();
        page = std::make_unique<MeetingWorkspacePage>(*container, MeetingWorkspacePage::Arguments{
                                                                      .recorder = &recorder(), .edits = edits});
        page->resize(360, 640);
        page->show();
        // Focus events and hasFocus() need an active window, and the tests that save on loss of
        // focus depend on them.
        QApplication::setActiveWindow(page.get());
        processEventsFor(10ms);
    }
    void TearDown() override {
        // The page was given a raw recorder pointer and a reference to the container, so it is
        // destroyed before the base fixture's teardown runs.
        page.reset();
        MeetingBackendTest::TearDown();
    }
    // Matches by prefix, so a count for "PATCH " plus base() also includes PATCHes to the
    // meeting's transcript, notes and outputs. Add the sub-path to narrow it.
    std::size_t count(const QString& prefix, std::size_t from) const {
        std::size_t n = 0;
        for (const QString& line : logged(from)) n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
    QString base() const { return QStringLiteral("/api/v1/meetings/") + id; }
    std::optional<QString> notice() { return container->read(noticeProvider).current(); }
    // The JSON body of the last request from `from` on whose "METHOD target" starts with `prefix`.
    Json lastBody(const QString& prefix, std::size_t from) const {
        const auto& entries = server->log().entries();
        // The test compares before it decrements, so the unsigned index cannot wrap. With 5
        // entries and `from` 3 it visits 4, then 3, then stops; with no entries past `from` the
        // body does not run.
        for (std::size_t i = entries.size(); i-- > from;) {
            const auto& request = entries[i].request;
            if ((QString::fromLatin1(request.method) + u' ' + request.target()).startsWith(prefix)) return request.json();
        }
        // ASSERT macros return void and cannot be used in a function with a result, so the failure
        // is recorded here and a null value goes back to the caller.
        ADD_FAILURE() << "no request " << prefix.toStdString();
        return Json();
    }
    // Replaces the notes the stand-in wrote from the transcript, then opens the meeting again.
    void seedNotes(const char* content) {
        const std::string path = "/api/v1/meetings/" + id.toStdString() + "/notes";
        const Json notes = *test::waitFor(api().meetingsApi(path, "GET"));
        ASSERT_TRUE(notes.is_array() && !notes.empty());
        Json body = {{"content", parseJson(content)}};
        // Only the first notes record is replaced, and the given JSON becomes its whole content.
        test::waitFor(api().meetingsApi(path + "/" + notes[0]["id"].get<std::string>(), "PATCH", body));
        // The PATCH above goes straight to the API, past the recorder, so the recorder has to load
        // the meeting again before the page can show the new notes.
        test::waitFor(recorder().openMeeting(id));
        processEventsFor(10ms);
    }
    // Waits for exactly one outputs GET since `from`. Take `from` just before the edit: GETs of an
    // earlier load would be counted too, and a count above one never satisfies the wait.
    void waitReload(std::size_t from) {
        ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("GET ") + base() + "/outputs", from) == 1; }));
        waitIdle();
    }
    // Answers the export confirmation with "Export".
    void confirmExport() {
        PanelDialogHost* host = nullptr;
        // The confirmation need not exist as soon as exportTab() returns, so its host is polled
        // for before the button is looked up.
        ASSERT_TRUE(waitUntil([&] {
            host = PanelDialogHost::of(page->findChild<QWidget*>(QStringLiteral("meeting-export-confirm")));
            return host != nullptr;
        }));
        host->topContent()->findChild<QPushButton*>(QStringLiteral("meeting-export-confirm-button"))->click();
    }
    void waitIdle() {
        // A failed ASSERT in a helper returns from the helper alone; the calling test carries on.
        ASSERT_TRUE(waitUntil([this] { return !recorder().state().busy; }));
        // Gives updates queued behind the busy flag time to reach the widgets before the test
        // reads them.
        processEventsFor(20ms);
    }

    QString id;
    std::shared_ptr<MeetingPageEdits> edits;
    std::unique_ptr<MeetingWorkspacePage> page;
};

TEST_F(MeetingPage, EnterInTheTitleSavesOnceAndReloads) {
    open();
    // Starts away from Transcript, so the check at the end proves that the reload moved the page
    // back to that tab.
    recorder().selectTab(QStringLiteral("AI Notes"));
    auto* field = qobject_cast<QLineEdit*>(page->titleField()->editor());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(page->titleField()->objectName(), QStringLiteral("title-") + id);
    field->setFocus();
    // With the old title selected, the first typed key replaces it instead of adding to it.
    field->selectAll();
    const std::size_t from = logSize();
    QTest::keyClicks(field, QStringLiteral("Planning"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("GET ") + base() + "/outputs", from) == 1; }));
    waitIdle();
    // Return has already saved the title. Leaving the field now must not save it again, and the 50
    // ms wait gives a second request time to show up in the log.
    field->clearFocus();
    page->copyButton()->setFocus();
    processEventsFor(50ms);
    // The prefix covers everything under the meeting, so this also shows that no transcript, notes
    // or output PATCH was sent.
    EXPECT_EQ(count(QStringLiteral("PATCH ") + base(), from), 1u);
    EXPECT_EQ(count(QStringLiteral("GET ") + base() + "/outputs", from), 1u);
    EXPECT_EQ(recorder().state().meeting->title, QStringLiteral("Planning"));
    EXPECT_EQ(recorder().state().tab, QStringLiteral("Transcript"));
}

TEST_F(MeetingPage, FocusWithoutTypingSendsNothing) {
    open();
    const std::size_t from = logSize();
    page->participantsField()->editor()->setFocus();
    page->titleField()->editor()->setFocus();
    page->copyButton()->setFocus();
    // There is no event to wait for when nothing should happen, so a fixed time passes before the
    // log is read.
    processEventsFor(50ms);
    EXPECT_TRUE(loggedWithoutListLoads(from).isEmpty());
}

TEST_F(MeetingPage, AFailedSaveIsANoticeAndRetriesOnTheNextLossOfFocus) {
    open();
    server->script(ScriptRule::on("PATCH", "/api/v1/meetings/{id}/transcript/{segmentId}")
                       .forNext(1)
                       .answer(Response::error(500, "boom", "Could not store the line.")));
    const QString lineId = recorder().state().lines[0].id;
    MeetingEditField* text = page->transcriptList()->fieldFor(lineId, false);
    ASSERT_NE(text, nullptr);
    const std::size_t from = logSize();
    text->setTypedText(QStringLiteral("Changed."));
    text->editor()->setFocus();
    page->copyButton()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Could not store the line."); }));
    // A failed save keeps what was typed, which is what lets the next loss of focus send it again.
    EXPECT_EQ(text->text(), QStringLiteral("Changed."));
    text->editor()->setFocus();
    page->copyButton()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("GET ") + base() + "/outputs", from) == 1; }));
    // One PATCH that failed and one that was retried; a retry by timer or a double commit would
    // raise the count.
    EXPECT_EQ(count(QStringLiteral("PATCH ") + base() + "/transcript/", from), 2u);
    waitIdle();
    EXPECT_EQ(recorder().state().lines[0].text, QStringLiteral("Changed."));
}

TEST_F(MeetingPage, CopyPutsTheTabTextOnTheClipboard) {
    open();
    page->copyTab();
    // Each line is copied as clock, speaker and text, with a newline between lines and none after
    // the last.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("00:01 Ana: Line 1.\n00:02 Ana: Line 2."));
    EXPECT_EQ(notice(), QString::fromLatin1(kCopiedMessage));
    recorder().selectTab(QStringLiteral("Minutes"));
    page->copyTab();
    // No minutes have been created yet, so the tab has no text to copy and offers the button that
    // creates the document instead.
    EXPECT_EQ(notice(), QString::fromLatin1(kNothingToCopyMessage));
    EXPECT_TRUE(page->documentCreateButton()->isVisibleTo(page.get()));
    EXPECT_EQ(page->documentCreateButton()->text(), QStringLiteral("Create minutes"));
}

TEST_F(MeetingPage, CreatingMinutesTwiceShowsVersionTwo) {
    open();
    page->runGenerate(QStringLiteral("meeting_notes"), QStringLiteral("Minutes"));
    ASSERT_TRUE(waitUntil([&] { return recorder().state().tab == QStringLiteral("Minutes"); }));
    page->runGenerate(QStringLiteral("meeting_notes"), QStringLiteral("Minutes"));
    // The tab is already Minutes from the first run, so the tab alone would end this wait at once.
    // The count of two outputs shows that the second run has arrived.
    ASSERT_TRUE(waitUntil([&] { return recorder().state().outputs.size() == 2 && recorder().state().tab == "Minutes"; }));
    // The draft field's object name ends in the version number, so the suffix tells which version
    // is on show.
    EXPECT_TRUE(page->draftField()->objectName().endsWith(QStringLiteral("-2")));
    EXPECT_FALSE(page->staleNote()->isVisibleTo(page.get()));
}

TEST_F(MeetingPage, ATranscriptEditShowsTheStaleNote) {
    open();
    page->runGenerate(QStringLiteral("meeting_notes"), QStringLiteral("Minutes"));
    ASSERT_TRUE(waitUntil([&] { return recorder().state().tab == QStringLiteral("Minutes"); }));
    // Edits the line through the recorder, not the page; the null speaker leaves that member
    // alone. The minutes were made from the earlier text and so become stale.
    test::waitFor(recorder().patchSegment(recorder().state().lines[0].id, std::nullopt, QStringLiteral("Edited.")));
    // Selected again because a reload can leave the page on Transcript, and isVisibleTo() is false
    // for a note on a tab that is not shown.
    recorder().selectTab(QStringLiteral("Minutes"));
    EXPECT_TRUE(page->staleNote()->isVisibleTo(page.get()));
    const std::size_t from = logSize();
    // The draft was not changed, yet the button still sends one PATCH for the output.
    page->saveEditsButton()->click();
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("GET ") + base() + "/outputs", from) == 1; }));
    EXPECT_EQ(count(QStringLiteral("PATCH ") + base() + "/outputs/", from), 1u);
}

// One edited field of a transcript line patches that field alone.
struct SegmentCase {
    const char* name;
    // Passed to fieldFor() to pick the field: true for the speaker, false for the text.
    bool speaker;
    const char* sent;     // the member sent
    const char* leftOut;  // the member that must not be sent
};

class MeetingSegmentField : public MeetingPage, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(MeetingSegmentField, PatchesOnlyTheEditedMember) {
    const SegmentCase& c = GetParam();
    open();
    const QString lineId = recorder().state().lines[0].id;
    MeetingEditField* field = page->transcriptList()->fieldFor(lineId, c.speaker);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->objectName(), lineId + (c.speaker ? "-speaker" : "-text"));
    const std::size_t from = logSize();
    field->editor()->setFocus();
    // Typing happens after the field has focus and before it loses it, so the move to the copy
    // button is what commits the value.
    field->setTypedText(QStringLiteral("Ben"));
    page->copyButton()->setFocus();
    waitReload(from);
    EXPECT_EQ(count(QStringLiteral("PATCH ") + base() + "/transcript/" + lineId, from), 1u);
    const Json body = lastBody(QStringLiteral("PATCH ") + base() + "/transcript/", from);
    // value() gives an empty string when the member is missing, so a wrong member shows up as a
    // mismatch here.
    EXPECT_EQ(body.value(c.sent, std::string()), "Ben");
    EXPECT_FALSE(body.contains(c.leftOut));
    const TranscriptLine& line = recorder().state().lines[0];
    EXPECT_EQ(line.speakerLabel, c.speaker ? QStringLiteral("Ben") : QStringLiteral("Ana"));
    EXPECT_EQ(line.text, c.speaker ? QStringLiteral("Line 1.") : QStringLiteral("Ben"));
}

// The case name becomes the end of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Fields, MeetingSegmentField,
                         ::testing::Values(SegmentCase{"speaker", true, "speaker_label", "text"},
                                           SegmentCase{"text", false, "text", "speaker_label"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeetingPage, TheSummaryFieldSendsTheNotesAsTheyAreWithTheNewSummary) {
    open();
    recorder().selectTab(QStringLiteral("AI Notes"));
    // A copy, since the save below reloads the recorder's notes and the old values are still
    // needed for comparison.
    const LiveNotes before = recorder().state().notes;
    ASSERT_FALSE(before.id.isEmpty());
    MeetingEditField* summary = page->notesView()->summaryField();
    ASSERT_TRUE(summary->isVisibleTo(page.get()));
    EXPECT_EQ(summary->objectName(), QStringLiteral("notes-") + before.id);
    EXPECT_EQ(summary->text(), before.summary);
    const std::size_t from = logSize();
    summary->editor()->setFocus();
    summary->setTypedText(QStringLiteral("A shorter summary."));
    page->copyButton()->setFocus();
    waitReload(from);
    const Json body = lastBody(QStringLiteral("PATCH ") + base() + "/notes/", from);
    // The top-level flag is what marking as reviewed sends. A summary edit leaves it out and
    // carries the flag inside the content unchanged, so the notes stay provisional.
    EXPECT_FALSE(body.contains("provisional"));
    const Json& content = body["content"];
    EXPECT_EQ(content["summary"], "A shorter summary.");
    EXPECT_EQ(content["provisional"], true);
    // The content is sent whole, so the key points must go along in the same number and order
    // although only the summary was edited.
    ASSERT_EQ(content["key_points"].size(), static_cast<std::size_t>(before.keyPoints.size()));
    for (int i = 0; i < before.keyPoints.size(); ++i) {
        EXPECT_EQ(toQString(content["key_points"][static_cast<std::size_t>(i)].get<std::string>()), before.keyPoints[i]);
    }
    EXPECT_EQ(recorder().state().notes.summary, QStringLiteral("A shorter summary."));
    EXPECT_TRUE(recorder().state().notes.provisional);
}

TEST_F(MeetingPage, MarkNotesReviewedClearsProvisionalAndHidesItself) {
    open();
    recorder().selectTab(QStringLiteral("AI Notes"));
    const LiveNotes before = recorder().state().notes;
    QPushButton* review = page->notesView()->reviewButton();
    ASSERT_TRUE(review->isVisibleTo(page.get()));
    const std::size_t from = logSize();
    review->click();
    waitReload(from);
    const Json body = lastBody(QStringLiteral("PATCH ") + base() + "/notes/", from);
    // Reviewing sets the flag in both places, at the top level and inside the content, and sends
    // the summary as it was.
    EXPECT_EQ(body["provisional"], false);
    EXPECT_EQ(body["content"]["provisional"], false);
    EXPECT_EQ(toQString(body["content"]["summary"].get<std::string>()), before.summary);
    EXPECT_FALSE(recorder().state().notes.provisional);
    // The notes tab must be the one on show, or the button would count as not visible merely
    // because its tab is hidden.
    recorder().selectTab(QStringLiteral("AI Notes"));
    EXPECT_FALSE(review->isVisibleTo(page.get()));
    EXPECT_FALSE(page->notesView()->lines().contains(QStringLiteral("Draft until you mark them reviewed.")));
}

TEST_F(MeetingPage, CopyOfTheNotesTakesSummaryPointsDecisionsAndActions) {
    open();
    // Besides the parts that are copied, this holds parts that must be left out: topics,
    // questions, an action's owner, a blank key point and a decision without text.
    seedNotes(R"({"summary":"Kept short.","topics":["Budget"],"key_points":["First point", " "],
                  "decisions":[{"text":"Ship in May","status":"agreed"},{"status":"open"}],
                  "actions":[{"text":"Draft the plan","owner":"Ben"}],"questions":["Why now?"]})");
    recorder().selectTab(QStringLiteral("AI Notes"));
    page->copyTab();
    // One entry per line in the order summary, key points, decisions, actions. The skipped entries
    // leave no empty lines behind.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Kept short.\nFirst point\nShip in May\nDraft the plan"));
    EXPECT_EQ(notice(), QString::fromLatin1(kCopiedMessage));
}

TEST_F(MeetingPage, CopyOfADocumentTakesItsLatestVersion) {
    open();
    page->runGenerate(QStringLiteral("meeting_agenda"), QStringLiteral("Agenda"));
    ASSERT_TRUE(waitUntil([&] { return recorder().state().tab == QStringLiteral("Agenda"); }));
    page->runGenerate(QStringLiteral("meeting_agenda"), QStringLiteral("Agenda"));
    // As with the minutes, two outputs are waited for because the tab name is already right after
    // the first run.
    ASSERT_TRUE(waitUntil([&] { return recorder().state().outputs.size() == 2 && recorder().state().tab == "Agenda"; }));
    const std::optional<MeetingOutput> latest = latestMeetingOutput(recorder().state(), QStringLiteral("meeting_agenda"));
    ASSERT_TRUE(latest && latest->version == 2);
    // Without this check an empty document would match the clipboard cleared below, and the test
    // would pass with nothing copied.
    ASSERT_FALSE(latest->content.trimmed().isEmpty());
    // Cleared so that text from an earlier copy cannot satisfy the comparison.
    QGuiApplication::clipboard()->clear();
    page->copyTab();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), latest->content.trimmed());
    EXPECT_EQ(notice(), QString::fromLatin1(kCopiedMessage));
}

TEST_F(MeetingPage, TheSummaryGetsTheLinesItsTextNeedsWithoutAScrollBar) {
    open();
    seedNotes(R"({"summary":"The committee accepted chapter two with small changes and asked for a pilot before the main study."})");
    recorder().selectTab(QStringLiteral("AI Notes"));
    // The field's height follows from its wrapped text at the width it is given, so the layout has
    // to run before it is measured.
    processEventsFor(20ms);
    auto* editor = qobject_cast<QPlainTextEdit*>(page->notesView()->summaryField()->editor());
    ASSERT_NE(editor, nullptr);
    // At the page's width of 360 the seeded sentence wraps to at least three lines.
    EXPECT_GE(editor->height(), 3 * editor->fontMetrics().lineSpacing());
    EXPECT_FALSE(editor->verticalScrollBar()->isVisible());
    // A maximum of 0 means there is nothing to scroll to. It catches text cut off behind a scroll
    // bar that is merely hidden.
    EXPECT_EQ(editor->verticalScrollBar()->maximum(), 0);
}

TEST_F(MeetingPage, TheSelectedTabIsScrolledIntoView) {
    open();
    auto* tabs = page->findChild<QScrollArea*>(QStringLiteral("meeting-tabs"));
    ASSERT_NE(tabs, nullptr);
    for (const char* tab : {"Meeting Briefing", "Transcript", "Follow-up Draft"}) {
        recorder().selectTab(QString::fromUtf8(tab));
        processEventsFor(20ms);
        QPushButton* chip = page->findChild<QPushButton*>(QStringLiteral("meeting-tab-") + tab);
        ASSERT_NE(chip, nullptr);
        // The chip's rectangle in viewport coordinates. contains() asks for the whole chip, so one
        // cut off at the edge fails.
        const QRect shown(chip->mapTo(tabs->viewport(), QPoint(0, 0)), chip->size());
        EXPECT_TRUE(tabs->viewport()->rect().contains(shown)) << tab;
    }
}

TEST_F(MeetingPage, TheCreateMenuShowsTheAmpersand) {
    open();
    QStringList shown;
    // With no icon text of its own, a QAction derives it from its text by stripping mnemonics:
    // "&&" gives "&", while a single "&" disappears. A label that was not escaped would therefore
    // come out without its ampersand.
    for (const QAction* action : page->createMenu()->entries()) shown.append(action->iconText());
    EXPECT_EQ(shown, (QStringList{"Agenda", "Minutes", "Decisions & Actions", "Action Register", "Follow-up Draft",
                                  "Meeting Briefing"}));
}

struct ExportCase {
    const char* name;
    const char* tab;
    int format;  // index in the box
    bool confirm;
    bool cancelSave;
    bool dropFilename;
    // The name the save dialog must offer. Left empty where the run should end before that dialog,
    // which also turns off the check for a written file.
    const char* suggested;
    const char* notice;  // null: none
};

class MeetingExport : public MeetingPage, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(MeetingExport, EndsAsTheUserChose) {
    const ExportCase& c = GetParam();
    open();
    if (c.dropFilename) {
        server->script(ScriptRule::on("POST", "/api/v1/meetings/{id}/export")
                           .answer(Response::json(parseJson(R"({"id":"nope"})"))));
    }
    recorder().selectTab(QString::fromUtf8(c.tab));
    page->formatBox()->setCurrentIndex(c.format);
    // Emitted by hand so that listeners hear of the choice even where setCurrentIndex() signals
    // nothing, as when the index is already current.
    Q_EMIT page->formatBox()->currentIndexChanged(c.format);
    const QString target = folder.filePath(QStringLiteral("export.bin"));
    // The answer is set before the export starts, so it is ready when the save dialog is asked
    // for.
    if (c.cancelSave) dialogs->answerCancel(); else dialogs->answerWith(target);
    page->exportTab();
    PanelDialogHost* host = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        host = PanelDialogHost::of(page->findChild<QWidget*>(QStringLiteral("meeting-export-confirm")));
        return host != nullptr;
    }));
    auto* button = host->topContent()->findChild<QPushButton*>(c.confirm ? QStringLiteral("meeting-export-confirm-button")
                                                                         : QStringLiteral("meeting-export-cancel"));
    ASSERT_NE(button, nullptr);
    button->click();
    if (c.confirm && c.suggested[0] != '\0') {
        ASSERT_TRUE(waitUntil([&] { return !dialogs->requests().empty(); }));
        EXPECT_EQ(dialogs->requests()[0].suggestedName.toStdString(), c.suggested);
    }
    // Some cases expect no notice and no file, which cannot be waited for, so a fixed time passes
    // first.
    processEventsFor(100ms);
    if (c.notice) {
        ASSERT_TRUE(waitUntil([&] { return notice().has_value(); }));
        EXPECT_EQ(notice()->toStdString(), c.notice);
    } else {
        EXPECT_FALSE(notice().has_value());
    }
    // A file is expected only if the export was confirmed, a name was suggested and the save
    // dialog was not cancelled; otherwise the target must not exist.
    if (c.confirm && !c.cancelSave && !c.dropFilename && c.suggested[0] != '\0') {
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_FALSE(written.readAll().isEmpty());
    } else {
        EXPECT_FALSE(QFile::exists(target));
    }
}

// From the AI Notes tab the transcript is exported, hence "Weekly sync-transcript.csv" for format
// 2. On Minutes without a document the run ends in a notice after the confirmation and does not
// reach the save dialog.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeetingExport,
    ::testing::Values(ExportCase{"declined", "Transcript", 0, false, false, false, "", nullptr},
                      ExportCase{"saveCancelled", "Transcript", 0, true, true, false, "Weekly sync-transcript.docx", nullptr},
                      ExportCase{"written", "AI Notes", 2, true, false, false, "Weekly sync-transcript.csv",
                                 "Saved export.bin."},
                      ExportCase{"documentMissing", "Minutes", 0, true, false, false, "",
                                 "No meeting_notes document yet. Create it first."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeetingPage, AnExportWithoutFilenameSuggestsKindAndChosenFormat) {
    open();
    // The reply has an id, but its filename consists of parent-directory parts and gives no usable
    // name. The suggestion falls back to the kind and the chosen format.
    server->script(ScriptRule::on("POST", "/api/v1/meetings/{id}/export")
                       .answer(Response::json(parseJson(R"({"id":"f1","filename":"../.."})"))));
    server->script(ScriptRule::on("GET", "/api/v1/documents/{id}/file").answer(Response::bytes(200, "%PDF-1", "application/pdf")));
    page->formatBox()->setCurrentIndex(1);
    Q_EMIT page->formatBox()->currentIndexChanged(1);
    // The suggested name is all this test looks at, so the save itself is cancelled.
    dialogs->answerCancel();
    page->exportTab();
    PanelDialogHost* host = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        host = PanelDialogHost::of(page->findChild<QWidget*>(QStringLiteral("meeting-export-confirm")));
        return host != nullptr;
    }));
    host->topContent()->findChild<QPushButton*>(QStringLiteral("meeting-export-confirm-button"))->click();
    ASSERT_TRUE(waitUntil([&] { return !dialogs->requests().empty(); }));
    // Format 1 gives ".pdf". Unlike a name from the server, the fallback does not include the
    // meeting's title.
    EXPECT_EQ(dialogs->requests()[0].suggestedName, QStringLiteral("transcript.pdf"));
}

TEST_F(MeetingPage, AnExportWritesTheDownloadedBytes) {
    open();
    // The length is explicit: 4 bytes, then 17 characters, then the literal's closing NUL make 22.
    // Change it together with the text, or the array is cut short or reads past the literal.
    const QByteArray bytes("PK\x03\x04 exported meeting", 22);
    server->script(ScriptRule::on("GET", "/api/v1/documents/{id}/file")
                       .answer(Response::bytes(200, bytes, "application/octet-stream")));
    const QString target = folder.filePath(QStringLiteral("meeting.docx"));
    dialogs->answerWith(target);
    page->exportTab();
    confirmExport();
    ASSERT_TRUE(waitUntil([&] { return notice().has_value(); }));
    // The success notice gives the file's name without its folder.
    EXPECT_EQ(notice(), QStringLiteral("Saved meeting.docx."));
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Compares the raw bytes, so a conversion to text or of line ends on the way to disk would
    // fail here.
    EXPECT_EQ(written.readAll(), bytes);
}

TEST_F(MeetingPage, AWriteFailingAfterTheDownloadIsANotice) {
    open();
    // A file where the chosen folder should be: the write cannot succeed.
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // Opening for writing created the file. It now stands where the target path needs a directory.
    blocker.close();
    const QString target = folder.filePath(QStringLiteral("blocker/meeting.docx"));
    dialogs->answerWith(target);
    const std::size_t from = logSize();
    page->exportTab();
    confirmExport();
    ASSERT_TRUE(waitUntil([&] { return notice().has_value(); }));
    // One download was made, so the failure came from the write and not from fetching the
    // document.
    EXPECT_EQ(count(QStringLiteral("GET /api/v1/documents/"), from), 1u);
    // The failure notice gives the full path, unlike the success notice.
    EXPECT_EQ(notice(), QStringLiteral("Could not save ") + target + u'.');
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(MeetingPage, ANonObjectExportReplyEndsSilently) {
    open();
    // Valid JSON, but an array, so there is no id to download and no filename to suggest.
    server->script(ScriptRule::on("POST", "/api/v1/meetings/{id}/export").answer(Response::json(parseJson("[1,2]"))));
    dialogs->answerWith(folder.filePath(QStringLiteral("never.docx")));
    const std::size_t from = logSize();
    page->exportTab();
    confirmExport();
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("POST ") + base() + "/export", from) == 1; }));
    // The POST has been logged, but its reply still has to be handled. The three checks below are
    // for things that must not happen, so they need this time to mean anything.
    processEventsFor(100ms);
    EXPECT_FALSE(notice().has_value());
    EXPECT_TRUE(dialogs->requests().empty());
    EXPECT_EQ(count(QStringLiteral("GET /api/v1/documents/"), from), 0u);
}

// A long saved transcript in a scroll area as the page holds it: only the lines shown are
// widgets, and editing, focus and Tab work as with a widget for every line.
class LongTranscript : public ::testing::Test {
protected:
    static constexpr int kLines = 1500;

    void SetUp() override {
        // Makes the list follow the viewport's width, which decides how the long lines wrap and
        // how tall their rows are.
        area.setWidgetResizable(true);
        area.resize(360, 500);
        list = new MeetingTranscriptList(context);
        // The scroll area takes ownership here, so `list` is a plain pointer that is not deleted
        // by the fixture.
        area.setWidget(list);
        std::vector<TranscriptLine> lines;
        for (int i = 0; i < kLines; ++i) {
            // Every seventh line wraps to several lines.
            const QString text = i % 7 == 3 ? QStringLiteral("A much longer remark about the survey, the pilot and the "
                                                             "budget that wraps over a few lines of the card. ")
                                                  .repeated(2)
                                            : QStringLiteral("Line %1.").arg(i + 1);
            lines.push_back(TranscriptLine{.id = QStringLiteral("s%1").arg(i), .text = text, .speakerLabel = "Ana",
                                           .startMs = 1000LL * i});
        }
        list->apply({.lines = std::move(lines),
                     .live = false,
                     .save = [this](QString id, std::optional<QString> speaker, std::optional<QString> text) {
                         // Records each save as "id=speaker|text", with nothing in place of a
                         // member that was not sent: a text edit of the first line gives
                         // "s0=|Changed.".
                         saves.push_back(id + u'=' + speaker.value_or(QString()) + u'|' + text.value_or(QString()));
                         // The coroutine finishes at once, so each save counts as successful
                         // without an event loop.
                         return []() -> QCoro::Task<> { co_return; }();
                     }});
        area.show();
        QApplication::setActiveWindow(&area);
        // The window gives its first field the focus, which would keep that line a widget.
        area.setFocus();
        settle();
    }
    // The current theme is shared by the whole process, so the scale and dark colours set by one
    // test would otherwise carry over into the next.
    void TearDown() override { Theme::setCurrent(Theme()); }
    static void settle() { processEventsFor(30ms); }
    QString id(int i) const { return QStringLiteral("s%1").arg(i); }
    void scrollTo(int value) {
        area.verticalScrollBar()->setValue(value);
        settle();
    }
    // The shown rows do not overlap and stand in line order.
    void expectRowsInOrder() const {
        // Starts at -1 so that a first row at y 0 passes. QRect's bottom is the last pixel inside,
        // so touching rows are fine: a row at 0 with height 50 ends at 49, and the next may start
        // at 50.
        int lastBottom = -1;
        for (int i = 0; i < kLines; ++i) {
            auto* row = list->findChild<QWidget*>(QStringLiteral("transcript-line-") + id(i));
            if (!row || row->isHidden()) continue;
            EXPECT_GT(row->y(), lastBottom) << i;
            // The row must stand where the list says the line is, so the positions it calculates
            // and the widgets it places cannot drift apart.
            EXPECT_EQ(row->y(), list->rowTop(id(i))) << i;
            lastBottom = row->geometry().bottom();
        }
    }

    // Declared before the area, so it is destroyed after the area and the list inside it.
    MeetingEditField::Context context{.edits = std::make_shared<MeetingPageEdits>()};
    QScrollArea area;
    MeetingTranscriptList* list = nullptr;
    std::vector<QString> saves;
};

TEST_F(LongTranscript, OnlyTheShownLinesAreWidgets) {
    EXPECT_GT(list->shownRowCount(), 0);
    EXPECT_LT(list->shownRowCount(), 40);
    // The list still takes the height of all its lines, at least 45,000 pixels here, so the scroll
    // bar covers the full transcript although few rows exist.
    EXPECT_GT(list->height(), kLines * 30);
    EXPECT_NE(list->fieldFor(id(0), false), nullptr);
    EXPECT_EQ(list->fieldFor(id(kLines - 1), false), nullptr);
    expectRowsInOrder();
    scrollTo(area.verticalScrollBar()->maximum());
    EXPECT_LT(list->shownRowCount(), 40);
    // The first line's widgets are gone after the jump. A fieldFor() result must not be kept
    // across a scroll unless its line has the focus.
    EXPECT_EQ(list->fieldFor(id(0), false), nullptr);
    MeetingEditField* last = list->fieldFor(id(kLines - 1), false);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text(), QStringLiteral("Line %1.").arg(kLines));
    // The last card ends inside the list, the list's end in view.
    auto* row = list->findChild<QWidget*>(QStringLiteral("transcript-line-") + id(kLines - 1));
    ASSERT_NE(row, nullptr);
    EXPECT_LE(row->geometry().bottom(), list->height());
    EXPECT_GE(row->mapTo(area.viewport(), QPoint(0, 0)).y(), 0);
    expectRowsInOrder();
}

TEST_F(LongTranscript, TheFocusedLineStaysAWidgetAndSavesOnceWhenLeft) {
    MeetingEditField* text = list->fieldFor(id(0), false);
    ASSERT_NE(text, nullptr);
    text->editor()->setFocus();
    text->setTypedText(QStringLiteral("Changed."));
    scrollTo(area.verticalScrollBar()->maximum() / 2);
    // The same pointer, not just an equal field: replacing the editor would lose the cursor and
    // count as leaving the line.
    EXPECT_EQ(list->fieldFor(id(0), false), text);
    EXPECT_TRUE(text->editor()->hasFocus());
    // Scrolling the focused line out of view is not a loss of focus and so must not save.
    EXPECT_TRUE(saves.empty());
    area.setFocus();
    settle();
    EXPECT_EQ(saves, std::vector<QString>{QStringLiteral("s0=|Changed.")});
}

TEST_F(LongTranscript, ALineMadeAgainShowsWhatWasTypedAndNotSaved) {
    MeetingEditField* speaker = list->fieldFor(id(1), true);
    ASSERT_NE(speaker, nullptr);
    // Typed without giving the field focus, so nothing holds the row in place and leaving it does
    // not save.
    speaker->setTypedText(QStringLiteral("Ben"));
    scrollTo(area.verticalScrollBar()->maximum());
    // Makes sure the row really was dropped; otherwise the check below would just read the old
    // widget.
    ASSERT_EQ(list->fieldFor(id(1), true), nullptr);
    scrollTo(0);
    MeetingEditField* again = list->fieldFor(id(1), true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), QStringLiteral("Ben"));
    // The unsaved text belongs to one line and must not appear in its neighbour when rows are made
    // again.
    EXPECT_EQ(list->fieldFor(id(2), true)->text(), QStringLiteral("Ana"));
}

TEST_F(LongTranscript, TabWalksTheLinesInOrderPastTheShownOnes) {
    constexpr int kSteps = 25;
    list->fieldFor(id(0), true)->editor()->setFocus();
    settle();
    for (int i = 0; i < 2 * kSteps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The next line may not have widgets yet. Events run after each press so that the list can
        // scroll and create them before the following Tab.
        settle();
    }
    MeetingEditField* reached = list->fieldFor(id(kSteps), true);
    ASSERT_NE(reached, nullptr);
    EXPECT_TRUE(reached->editor()->hasFocus());
    const QRect shown(reached->editor()->mapTo(area.viewport(), QPoint(0, 0)), reached->editor()->size());
    EXPECT_TRUE(area.viewport()->rect().intersects(shown));
}

TEST_F(LongTranscript, RowsKeepTheirPlacesAtEveryScaleAndInTheDarkTheme) {
    for (const double scale : {1.5, 0.85}) {
        Theme::setCurrent(Theme::forBrightness(Brightness::dark, scale));
        // A new scale changes the height of the rows, so they must be measured and placed again
        // before the scroll range is read.
        settle();
        scrollTo(area.verticalScrollBar()->maximum() / 3);
        expectRowsInOrder();
        // Smaller rows at 0.85 let more of them fit into the same area, hence a higher limit than
        // the 40 used at the normal scale.
        EXPECT_LT(list->shownRowCount(), 60) << scale;
    }
}

TEST_F(LongTranscript, RevealLineBringsAFarLineIntoView) {
    list->revealLine(id(1200));
    settle();
    MeetingEditField* field = list->fieldFor(id(1200), false);
    ASSERT_NE(field, nullptr);
    const QRect shown(field->mapTo(area.viewport(), QPoint(0, 0)), field->size());
    // Part of the field in view is enough here.
    EXPECT_TRUE(area.viewport()->rect().intersects(shown));
}

// The live forms, which the live page shows while a meeting records: read-only.
class MeetingLiveForms : public ::testing::Test {
protected:
    MeetingEditField::Context context{.edits = std::make_shared<MeetingPageEdits>()};
};

TEST_F(MeetingLiveForms, TheTranscriptShowsCaptionsAndTextWithoutFields) {
    MeetingTranscriptList list(context);
    list.apply({.lines = {}, .live = true});
    EXPECT_EQ(list.emptyText()->text(), QStringLiteral("Waiting for speech…"));
    // isHidden() tells whether the widget itself was hidden, so it works although the list has not
    // been shown yet; isVisible() would be false for everything.
    EXPECT_FALSE(list.emptyText()->isHidden());
    list.apply({.lines = {TranscriptLine{.id = "a", .text = "Hello all.", .speakerLabel = "Ana", .startMs = 1000},
                          TranscriptLine{.id = "b", .text = "Still spea", .startMs = 65000, .interim = true}},
                .live = true});
    EXPECT_TRUE(list.emptyText()->isHidden());
    EXPECT_TRUE(list.findChildren<MeetingEditField*>().isEmpty());
    // Live rows have no fields, so the lookup gives null even though the line is there.
    EXPECT_EQ(list.fieldFor(QStringLiteral("a"), false), nullptr);
    const auto texts = [&](const char* id) {
        QStringList out;
        auto* item = list.findChild<QWidget*>(QStringLiteral("transcript-line-") + id);
        // A row that is missing gives an empty list, which then fails the comparison instead of
        // crashing.
        if (!item) return out;
        for (const ElidedLabel* label : item->findChildren<ElidedLabel*>()) out.append(label->text());
        return out;
    };
    EXPECT_EQ(texts("a"), (QStringList{QStringLiteral("00:01  Ana"), QStringLiteral("Hello all.")}));
    // 65000 ms is 65 seconds, shown as 01:05. The line has no speaker label, so "Speaker" stands
    // in, and the interim flag adds "live".
    EXPECT_EQ(texts("b"), (QStringList{QStringLiteral("01:05  Speaker · live"), QStringLiteral("Still spea")}));
    // The newest line sits at the bottom.
    list.resize(300, 400);
    // The rows get their positions when the list is laid out, so it needs a size, a show and a
    // round of events before their y values can be compared.
    list.show();
    QApplication::processEvents();
    EXPECT_LT(list.findChild<QWidget*>(QStringLiteral("transcript-line-a"))->y(),
              list.findChild<QWidget*>(QStringLiteral("transcript-line-b"))->y());
}

TEST_F(MeetingLiveForms, TheNotesShowTheSummaryAsTextAndNoReview) {
    MeetingNotesView view(context);
    view.apply({.notes = LiveNotes{}, .live = true});
    EXPECT_EQ(view.emptyText()->text(), QStringLiteral("Notes appear here as the meeting goes on."));
    LiveNotes notes;
    notes.id = QStringLiteral("n1");
    notes.summary = QStringLiteral("Going well.");
    notes.keyPoints = {QStringLiteral("Point")};
    notes.provisional = true;
    view.apply({.notes = notes, .live = true});
    EXPECT_TRUE(view.emptyText()->isHidden());
    // Live notes put the summary in a plain text widget. The editable field still exists but stays
    // hidden, so nothing can be typed while the meeting runs.
    EXPECT_TRUE(view.summaryField()->isHidden());
    EXPECT_FALSE(view.summaryText()->isHidden());
    EXPECT_EQ(view.summaryText()->text(), QStringLiteral("Going well."));
    EXPECT_TRUE(view.reviewButton()->isHidden());
    // The draft line comes first because the notes are provisional, though the review button is
    // hidden in the live form. The summary is not among the lines, as it has its own widget.
    EXPECT_EQ(view.lines(), (QStringList{QStringLiteral("Draft until you mark them reviewed."), QStringLiteral("• Point")}));
}

}  // namespace
}  // namespace quillon::test
