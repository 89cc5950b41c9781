// OfficeMeetingsWorkspace: the office panel of meetings (meeting notes). The user puts the notes
// into the box, or fills it from a saved meeting with the part the chosen tool wants, runs a tool
// and sees the result formatted below the inputs; the result can be copied or exported as Word,
// PDF or CSV ("Could not save <path>." when the file cannot be written). The saved meetings are
// the panel's own list, loaded once at opening and after each delete; a failed list load leaves
// the list as it was. "Record" opens the note-taker. Made through OfficeAssistantPanel::create;
// the shared part holds the rest.
#pragma once

#include "app/core/api/records/meeting_summary.h"
#include "app/core/kit/liveness.h"
#include "app/features/floating_ui/widgets/workspaces/office/office_assistant_panel.h"

#include <cstdint>
#include <vector>

class QVBoxLayout;

namespace quillon {

class FormattedOutputView;
class OverlayFormGroup;
class PanelDropDownField;
class PanelMenu;

inline constexpr char kMeetingCapturedMessage[] = "Notes captured. Choose what to write, then continue.";
inline constexpr char kMeetingEmptyMessage[] = "Type the meeting notes, or choose a saved meeting.";
inline constexpr char kMeetingNothingSentMessage[] = "Nothing was sent or added to a calendar.";
inline constexpr char kMeetingCopiedMessage[] = "Copied. Nothing was sent.";
inline constexpr char kSavedMeetingNoTextMessage[] = "That saved meeting has no text for this tool yet.";
inline constexpr char kSavedMeetingLoadedMessage[] = "Recording loaded into notes.";
inline constexpr char kSavedMeetingDeletedMessage[] = "Saved meeting deleted.";
inline constexpr char kExportFirstMessage[] = "Write the minutes first, then export.";

class OfficeMeetingsWorkspace : public OfficeAssistantPanel {
    Q_OBJECT

public:
    static constexpr int kGap = 8;
    static constexpr int kMeetingMinLines = 5;
    static constexpr int kMeetingMaxLines = 8;
    static constexpr double kResultMaxHeight = 300;
    // The text keeps clear of the result's frame.
    static constexpr int kResultPadding = 10;

    OfficeMeetingsWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);
    ~OfficeMeetingsWorkspace() override;

    // "" for "None".
    void chooseMeeting(const QString& id);
    void deleteSavedMeeting(const QString& id);
    void exportAs(const QString& format);
    void openNotetaker();

    const QString& format() const { return _format; }
    const QString& contextType() const { return _contextType; }
    const QString& meetingId() const { return _meetingId; }
    const std::vector<MeetingSummary>& savedMeetings() const { return _savedMeetings; }
    // "saved-meetings-" + count + "-" + chosen id: the saved-recording field is made anew when it
    // changes, so it always opens on the right value.
    QString savedMeetingsKey() const;

    QPushButton* recordButton() const { return _record; }
    // Null while there are no saved meetings.
    PanelDropDownField* savedMeetingsField() const { return _meetingField; }
    QPushButton* deleteMeetingButton() const { return _deleteMeeting; }
    OverlayFormGroup* resultGroup() const { return _resultGroup; }
    FormattedOutputView* resultView() const { return _result; }
    QPushButton* exportButton() const { return _exportButton; }
    PanelMenu* exportMenu() const { return _exportMenu; }

protected:
    Request request() const override;
    void showResult(const Request& sent, const AssistantResult& result) override;
    QString copyText() const override { return _preview.trimmed(); }
    void refreshWorkspace() override;
    Button extraButton() const override;
    void toolChosen() override;

private:
    void build();
    QWidget* makeExportButton();
    void refreshMeetingField();

    QCoro::Task<> loadSavedMeetingsTask();
    QCoro::Task<> loadMeetingContextTask(OperationRunner::Operation op);
    QCoro::Task<> deleteTask(QString id);
    QCoro::Task<> deleteOnBackend(OperationRunner::Operation op, QString id);
    QCoro::Task<> saveTask(OperationRunner::Operation op);
    void loadSavedMeetings();
    void loadMeetingContext();

    Liveness _life;
    QString _format;
    QString _meetingId;
    QString _contextType;
    std::vector<MeetingSummary> _savedMeetings;
    // The newest list request: an older reply never overwrites a newer list.
    std::uint64_t _listRequest = 0;

    QPushButton* _record = nullptr;
    QWidget* _meetingBlock = nullptr;
    QVBoxLayout* _meetingBlockLayout = nullptr;
    PanelDropDownField* _meetingField = nullptr;
    QString _meetingFieldKey;
    QPushButton* _deleteMeeting = nullptr;
    OverlayFormGroup* _resultGroup = nullptr;
    FormattedOutputView* _result = nullptr;
    QPushButton* _exportButton = nullptr;
    PanelMenu* _exportMenu = nullptr;
};

}  // namespace quillon
