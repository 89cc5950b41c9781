// The saved-meeting page on the offscreen platform, its meeting seeded through the stand-in's
// REST routes and opened by the application's recorder.
#include "app/features/floating_ui/notice_service.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_edit_field.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_transcript_list.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_workspace_page.h"
#include "app/features/meeting_notetaker/meeting_page_edits.h"
#include "tests/app/features/meeting_notetaker/meeting_backend_fixture.h"
#include "tools/backend/script_rule.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quillon::test {
namespace {

using backend::Response;
using backend::ScriptRule;

class MeetingPage : public MeetingBackendTest {
protected:
    void open(int lines = 2) {
        id = seedMeeting("Weekly sync", lines);
        test::waitFor(recorder().openMeeting(id));
        edits = std::make_shared<MeetingPageEdits>();
        page = std::make_unique<MeetingWorkspacePage>(*container, MeetingWorkspacePage::Arguments{
                                                                      .recorder = &recorder(), .edits = edits});
        page->resize(360, 640);
        page->show();
        QApplication::setActiveWindow(page.get());
        processEventsFor(10ms);
    }
    void TearDown() override {
        page.reset();
        MeetingBackendTest::TearDown();
    }
    std::size_t count(const QString& prefix, std::size_t from) const {
        std::size_t n = 0;
        for (const QString& line : logged(from)) n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
    QString base() const { return QStringLiteral("/api/v1/meetings/") + id; }
    std::optional<QString> notice() { return container->read(noticeProvider).current(); }
    void waitIdle() {
        ASSERT_TRUE(waitUntil([this] { return !recorder().state().busy; }));
        processEventsFor(20ms);
    }

    QString id;
    std::shared_ptr<MeetingPageEdits> edits;
    std::unique_ptr<MeetingWorkspacePage> page;
};

TEST_F(MeetingPage, EnterInTheTitleSavesOnceAndReloads) {
    open();
    recorder().selectTab(QStringLiteral("AI Notes"));
    auto* field = qobject_cast<QLineEdit*>(page->titleField()->editor());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(page->titleField()->objectName(), QStringLiteral("title-") + id);
    field->setFocus();
    field->selectAll();
    const std::size_t from = logSize();
    QTest::keyClicks(field, QStringLiteral("Planning"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("GET ") + base() + "/outputs", from) == 1; }));
    waitIdle();
    field->clearFocus();
    page->copyButton()->setFocus();
    processEventsFor(50ms);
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
    processEventsFor(50ms);
    EXPECT_TRUE(logged(from).isEmpty());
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
    EXPECT_EQ(text->text(), QStringLiteral("Changed."));
    text->editor()->setFocus();
    page->copyButton()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("GET ") + base() + "/outputs", from) == 1; }));
    EXPECT_EQ(count(QStringLiteral("PATCH ") + base() + "/transcript/", from), 2u);
    waitIdle();
    EXPECT_EQ(recorder().state().lines[0].text, QStringLiteral("Changed."));
}

TEST_F(MeetingPage, CopyPutsTheTabTextOnTheClipboard) {
    open();
    page->copyTab();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("00:01 Ana: Line 1.\n00:02 Ana: Line 2."));
    EXPECT_EQ(notice(), QString::fromLatin1(kCopiedMessage));
    recorder().selectTab(QStringLiteral("Minutes"));
    page->copyTab();
    EXPECT_EQ(notice(), QString::fromLatin1(kNothingToCopyMessage));
    EXPECT_TRUE(page->documentCreateButton()->isVisibleTo(page.get()));
    EXPECT_EQ(page->documentCreateButton()->text(), QStringLiteral("Create minutes"));
}

TEST_F(MeetingPage, CreatingMinutesTwiceShowsVersionTwo) {
    open();
    page->runGenerate(QStringLiteral("meeting_notes"), QStringLiteral("Minutes"));
    ASSERT_TRUE(waitUntil([&] { return recorder().state().tab == QStringLiteral("Minutes"); }));
    page->runGenerate(QStringLiteral("meeting_notes"), QStringLiteral("Minutes"));
    ASSERT_TRUE(waitUntil([&] { return recorder().state().outputs.size() == 2 && recorder().state().tab == "Minutes"; }));
    EXPECT_TRUE(page->draftField()->objectName().endsWith(QStringLiteral("-2")));
    EXPECT_FALSE(page->staleNote()->isVisibleTo(page.get()));
}

TEST_F(MeetingPage, ATranscriptEditShowsTheStaleNote) {
    open();
    page->runGenerate(QStringLiteral("meeting_notes"), QStringLiteral("Minutes"));
    ASSERT_TRUE(waitUntil([&] { return recorder().state().tab == QStringLiteral("Minutes"); }));
    test::waitFor(recorder().patchSegment(recorder().state().lines[0].id, std::nullopt, QStringLiteral("Edited.")));
    recorder().selectTab(QStringLiteral("Minutes"));
    EXPECT_TRUE(page->staleNote()->isVisibleTo(page.get()));
    const std::size_t from = logSize();
    page->saveEditsButton()->click();
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("GET ") + base() + "/outputs", from) == 1; }));
    EXPECT_EQ(count(QStringLiteral("PATCH ") + base() + "/outputs/", from), 1u);
}

struct ExportCase {
    const char* name;
    const char* tab;
    int format;  // index in the box
    bool confirm;
    bool cancelSave;
    bool dropFilename;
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
    Q_EMIT page->formatBox()->currentIndexChanged(c.format);
    const QString target = folder.filePath(QStringLiteral("export.bin"));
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
    processEventsFor(100ms);
    if (c.notice) {
        ASSERT_TRUE(waitUntil([&] { return notice().has_value(); }));
        EXPECT_EQ(notice()->toStdString(), c.notice);
    } else {
        EXPECT_FALSE(notice().has_value());
    }
    if (c.confirm && !c.cancelSave && !c.dropFilename && c.suggested[0] != '\0') {
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_FALSE(written.readAll().isEmpty());
    } else {
        EXPECT_FALSE(QFile::exists(target));
    }
}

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
    server->script(ScriptRule::on("POST", "/api/v1/meetings/{id}/export")
                       .answer(Response::json(parseJson(R"({"id":"f1","filename":"../.."})"))));
    server->script(ScriptRule::on("GET", "/api/v1/documents/{id}/file").answer(Response::bytes(200, "%PDF-1", "application/pdf")));
    page->formatBox()->setCurrentIndex(1);
    Q_EMIT page->formatBox()->currentIndexChanged(1);
    dialogs->answerCancel();
    page->exportTab();
    PanelDialogHost* host = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        host = PanelDialogHost::of(page->findChild<QWidget*>(QStringLiteral("meeting-export-confirm")));
        return host != nullptr;
    }));
    host->topContent()->findChild<QPushButton*>(QStringLiteral("meeting-export-confirm-button"))->click();
    ASSERT_TRUE(waitUntil([&] { return !dialogs->requests().empty(); }));
    EXPECT_EQ(dialogs->requests()[0].suggestedName, QStringLiteral("transcript.pdf"));
}

}  // namespace
}  // namespace quillon::test
