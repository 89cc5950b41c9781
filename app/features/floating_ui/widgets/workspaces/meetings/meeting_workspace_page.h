// MeetingWorkspacePage: the saved-meeting page of the note-taker: a header card (status chip,
// "<n> lines", the Title and Participants fields), the row of eight tabs, the current tab's body
// (the transcript, the notes, or one generated document with its stale note and draft), and the
// bottom row: the Create menu, Copy, the export format box and Export.
//
// It reads only the recorder's state, applied to its existing children on every change; every
// change goes through the MeetingRecorder, which saves on the backend and reloads the meeting.
// The only backend call of its own is the download of an export. Short notices ("Copied.", a
// failed save or export) go to the window's NoticeService. Field keys are the object names of
// the fields.
//
// The note-taker screen hosts it while the state's page is "workspace" and passes the recorder,
// its field-tap action and the edits it keeps for the page's life. Owned by its parent; the
// provider container outlives it. UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_edit_field.h"
#include "app/features/meeting_notetaker/meeting_recorder_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace quillon {

class ElidedLabel;
class MeetingNotesView;
class MeetingPageEdits;
class MeetingRecorder;
class MeetingTranscriptList;
class PanelDropDownField;
class PanelMenu;
class ProviderContainer;

inline constexpr char kNothingToCopyMessage[] = "Nothing to copy yet.";
inline constexpr char kCopiedMessage[] = "Copied.";
inline constexpr char kStaleNote[] =
    "The transcript changed after this was written. Create it again to refresh. This copy is kept.";

class MeetingWorkspacePage : public QWidget {
    Q_OBJECT

public:
    struct Arguments {
        MeetingRecorder* recorder = nullptr;
        std::function<void()> onFieldTap = {};
        // The screen's `_edits` and `_exportFormat`, kept while the screen lives.
        std::shared_ptr<MeetingPageEdits> edits = {};
    };

    MeetingWorkspacePage(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);
    ~MeetingWorkspacePage() override;

    // The user's actions, as the buttons call them.
    void runGenerate(const QString& appId, const QString& tab);
    void copyTab();
    void exportTab();

    ElidedLabel* statusChip() const { return _statusLabel; }
    ElidedLabel* lineCount() const { return _lineCount; }
    MeetingEditField* titleField() const { return _title; }
    MeetingEditField* participantsField() const { return _participants; }
    const std::vector<QPushButton*>& tabButtons() const { return _tabs; }
    MeetingTranscriptList* transcriptList() const { return _transcript; }
    MeetingNotesView* notesView() const { return _notes; }
    ElidedLabel* documentEmptyText() const { return _docEmpty; }
    QPushButton* documentCreateButton() const { return _docCreate; }
    ElidedLabel* staleNote() const { return _stale; }
    MeetingEditField* draftField() const { return _draft; }
    QPushButton* saveEditsButton() const { return _saveEdits; }
    QPushButton* createButton() const { return _create; }
    PanelMenu* createMenu() const { return _createMenu; }
    QPushButton* copyButton() const { return _copy; }
    PanelDropDownField* formatBox() const { return _format; }
    QPushButton* exportButton() const { return _export; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitTabRow();
    void fitCreateMenu();
    void revealSelectedTab();
    void apply(const MeetingRecorderState& state);
    void applyDocument(const MeetingRecorderState& state, const QString& appId);
    void notify(const QString& text);
    static QCoro::Task<> generateTask(QPointer<MeetingWorkspacePage> self, MeetingRecorder* recorder, QString appId,
                                      QString tab);
    QCoro::Task<> exportTask(QString format, QString kind);

    ProviderContainer& _ref;
    Arguments _arguments;
    MeetingEditField::Context _context;
    ListenerHandle _listener;
    ListenerHandle _themeListener;
    QString _documentAppId;

    QLabel* _statusIcon = nullptr;
    ElidedLabel* _statusLabel = nullptr;
    ElidedLabel* _lineCount = nullptr;
    MeetingEditField* _title = nullptr;
    MeetingEditField* _participants = nullptr;
    QScrollArea* _tabScroll = nullptr;
    QWidget* _tabRow = nullptr;
    std::vector<QPushButton*> _tabs;
    QScrollArea* _bodyScroll = nullptr;
    QStackedWidget* _body = nullptr;
    MeetingTranscriptList* _transcript = nullptr;
    MeetingNotesView* _notes = nullptr;
    QWidget* _document = nullptr;
    ElidedLabel* _docEmpty = nullptr;
    QPushButton* _docCreate = nullptr;
    QWidget* _staleBox = nullptr;
    QLabel* _staleIcon = nullptr;
    ElidedLabel* _stale = nullptr;
    MeetingEditField* _draft = nullptr;
    QPushButton* _saveEdits = nullptr;
    QPushButton* _create = nullptr;
    PanelMenu* _createMenu = nullptr;
    QPushButton* _copy = nullptr;
    PanelDropDownField* _format = nullptr;
    QPushButton* _export = nullptr;
};

}  // namespace quillon
