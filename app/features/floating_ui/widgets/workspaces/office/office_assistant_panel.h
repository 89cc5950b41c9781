// OfficeAssistantPanel: the panel of the two office categories, e-mail (correspondence) and
// meetings (meeting notes). The user puts a text into the box (the shell's selection, a fresh
// capture, typing or, for meetings, the text of a saved meeting), picks one of six tools, runs it
// on the backend's assistant endpoint and copies the result; a meeting result can also be
// exported as Word, PDF or CSV. Nothing is ever sent or put into a calendar from here.
//
// E-mail: the draft replaces the box, which then reads "Draft"; rerun on an untouched draft works
// on the e-mail the draft was written from. Meetings: the result is shown formatted below the
// inputs; saved meetings (the panel's own list, loaded once at opening and after each delete)
// fill the box with the part of the meeting the chosen tool wants.
//
// One operation at a time: capture, "Try again", run, loading a meeting's text, delete and export
// set busy while they wait and end with one message; a result that arrives after the panel went
// (or after a newer operation started) changes nothing. No failure leaves busy set: the
// backend's refusal shows its message, a reply that cannot be read kUnreadableReplyMessage, a
// file that cannot be written "Could not save <path>."; the box, the choice and the result keep
// their values.
//
// The assistant window builds it for the categories email and meetings, keyed by the category
// and the shell's context tool id, and calls apply() with each new shell state so a new selection
// reaches the box (always for e-mail; for meetings only while the box holds what the panel last
// placed there). Owned by its parent widget; the provider container (backend client, shell
// controller, meeting recorder, file dialogs) outlives it. UI thread only.
#pragma once

#include "app/core/api/records/meeting_summary.h"
#include "app/core/kit/liveness.h"
#include "app/core/kit/operation_runner.h"
#include "app/features/floating_ui/models/assistant_category.h"
#include "app/features/floating_ui/widgets/base/workspace_frame.h"
#include "app/features/text_capture/capture_messages.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quillon {

class CaptureSelectionButton;
class FormattedOutputView;
class MiniAppPicker;
class OverlayCard;
class OverlayFormGroup;
class OverlayHint;
class OverlayPrimaryAction;
class OverlaySectionLabel;
class PanelDropDownField;
class PanelMenu;
class GrowingTextField;
class ProviderContainer;

inline constexpr char kEmailCapturedMessage[] =
    "Selected text is in the box. Choose a tool, then write the draft. Copy it into your mail app. Nothing is sent "
    "from here.";
inline constexpr char kMeetingCapturedMessage[] = "Notes captured. Choose what to write, then continue.";
inline constexpr char kEmailEmptyMessage[] = "The box is empty. Select the email, or type it here.";
inline constexpr char kMeetingEmptyMessage[] = "Type the meeting notes, or choose a saved meeting.";
inline constexpr char kEmailDraftMessage[] =
    "Draft is in the box. Tap Copy draft, then paste it into your mail app. Nothing was sent from here.";
inline constexpr char kMeetingNothingSentMessage[] = "Nothing was sent or added to a calendar.";
inline constexpr char kRetryNothingMessage[] = "Nothing is selected. Type or paste the email, or select it and tap Retry.";
inline constexpr char kOfficeRunFirstMessage[] = "Run a tool before copying.";
inline constexpr char kEmailCopiedMessage[] = "Draft copied. Paste it into your mail app and send it there.";
inline constexpr char kMeetingCopiedMessage[] = "Copied. Nothing was sent.";
inline constexpr char kSavedMeetingNoTextMessage[] = "That saved meeting has no text for this tool yet.";
inline constexpr char kSavedMeetingLoadedMessage[] = "Recording loaded into notes.";
inline constexpr char kSavedMeetingDeletedMessage[] = "Saved meeting deleted.";
inline constexpr char kExportFirstMessage[] = "Write the minutes first, then export.";

class OfficeAssistantPanel : public WorkspaceFrame {
    Q_OBJECT

public:
    // What the assistant window passes.
    struct Arguments {
        AssistantCategory category = AssistantCategory::email;
        // The text of the shell's current selection; empty when there is none.
        QString selectionText = {};
        // The shell's context tool id; may be empty or belong to the other category.
        QString initialToolId = {};
        std::function<void()> onBack = {};
        std::function<void()> onFieldTap = {};
    };

    static constexpr int kGap = 8;
    static constexpr int kNotesMinLines = 2;
    static constexpr int kNotesMaxLines = 4;
    static constexpr int kEmailMinLines = 6;
    static constexpr int kEmailMaxLines = 10;
    static constexpr int kMeetingMinLines = 5;
    static constexpr int kMeetingMaxLines = 8;
    static constexpr double kResultMaxHeight = 300;
    // The text keeps clear of the result's frame.
    static constexpr int kResultPadding = 10;

    OfficeAssistantPanel(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);
    ~OfficeAssistantPanel() override;

    // The assistant window rebuilt the panel with a new shell state: a changed selection is
    // offered to the box (forced for e-mail). The category and the tool id stay those of opening.
    void apply(Arguments arguments);

    // The tool a panel of `category` opens on for the requested id.
    static QString startingTool(AssistantCategory category, const QString& requestedId);
    // Puts `text` into the box unless it is blank or (not forced) the user changed the box since
    // the panel last placed a text there; answers whether the box now shows it.
    bool adoptSelection(const QString& text, bool force);
    // The input of an e-mail run: the e-mail an untouched draft was written from, else the box.
    QString emailInput() const;

    // The user's actions, as the controls call them.
    void useSelection();
    void retry();
    void run();
    void copy();
    void chooseTool(const QString& id);
    void chooseStyle(const QString& style);
    // "" for "None".
    void chooseMeeting(const QString& id);
    void deleteSavedMeeting(const QString& id);
    void exportAs(const QString& format);
    void openNotetaker();

    AssistantCategory category() const { return _arguments.category; }
    bool isEmail() const { return _arguments.category == AssistantCategory::email; }
    bool busy() const { return _runner.busy(); }
    const QString& message() const { return _message; }
    const QString& tool() const { return _tool; }
    const QString& style() const { return _style; }
    const QString& format() const { return _format; }
    const QString& contextType() const { return _contextType; }
    const QString& meetingId() const { return _meetingId; }
    const QString& lastPlaced() const { return _lastPlaced; }
    bool showingDraft() const { return _showingDraft; }
    const QString& preview() const { return _preview; }
    const std::vector<MeetingSummary>& savedMeetings() const { return _savedMeetings; }
    // "saved-meetings-" + count + "-" + chosen id: the saved-recording field is made anew when it
    // changes, so it always opens on the right value.
    QString savedMeetingsKey() const;
    QString runLabel() const;
    QString busyLabel() const;

    MiniAppPicker* picker() const { return _picker; }
    OverlayHint* toolHint() const { return _toolHint; }
    GrowingTextField* notesField() const { return _notes; }
    PanelDropDownField* styleField() const { return _styleField; }
    OverlaySectionLabel* sourceLabel() const { return _sourceLabel; }
    GrowingTextField* sourceField() const { return _source; }
    CaptureSelectionButton* captureButton() const { return _capture; }
    QPushButton* recordButton() const { return _record; }
    // Null while there are no saved meetings.
    PanelDropDownField* savedMeetingsField() const { return _meetingField; }
    QPushButton* deleteMeetingButton() const { return _deleteMeeting; }
    OverlayFormGroup* resultGroup() const { return _resultGroup; }
    FormattedOutputView* resultView() const { return _result; }
    OverlayHint* hintLine() const { return statusLine(); }
    OverlayPrimaryAction* runButton() const { return _runButton; }
    QPushButton* copyButton() const { return _copyButton; }
    QPushButton* retryButton() const { return _retryButton; }
    QPushButton* exportButton() const { return _exportButton; }
    PanelMenu* exportMenu() const { return _exportMenu; }

private:
    void buildEmail(QVBoxLayout* column, QWidget* body);
    void buildMeetings(QVBoxLayout* column, QWidget* body);
    void refresh();
    void refreshMeetingField();
    void setBox(const QString& text);
    void fail(const OperationRunner::Failure& failure);
    QString selectionNow() const;

    QCoro::Task<> captureTask(OperationRunner::Operation op);
    QCoro::Task<> retryTask(OperationRunner::Operation op);
    QCoro::Task<> runTask(OperationRunner::Operation op);
    QCoro::Task<> loadSavedMeetingsTask();
    QCoro::Task<> loadMeetingContextTask(OperationRunner::Operation op);
    QCoro::Task<> deleteTask(QString id);
    QCoro::Task<> deleteOnBackend(OperationRunner::Operation op, QString id);
    QCoro::Task<> saveTask(OperationRunner::Operation op);
    void loadSavedMeetings();
    void loadMeetingContext();

    ProviderContainer& _ref;
    Arguments _arguments;
    OperationRunner _runner;
    Liveness _life;

    QString _preview;
    QString _lastPlaced;
    bool _showingDraft = false;
    QString _draftInput;
    QString _draftText;
    QString _tool;
    QString _style;
    QString _format;
    QString _message;
    QString _meetingId;
    QString _contextType;
    std::vector<MeetingSummary> _savedMeetings;
    // The newest list request: an older reply never overwrites a newer list.
    std::uint64_t _listRequest = 0;

    MiniAppPicker* _picker = nullptr;
    OverlayHint* _toolHint = nullptr;
    GrowingTextField* _notes = nullptr;
    OverlaySectionLabel* _styleLabel = nullptr;
    PanelDropDownField* _styleField = nullptr;
    OverlaySectionLabel* _sourceLabel = nullptr;
    GrowingTextField* _source = nullptr;
    CaptureSelectionButton* _capture = nullptr;
    QPushButton* _record = nullptr;
    QWidget* _meetingBlock = nullptr;
    QVBoxLayout* _meetingBlockLayout = nullptr;
    PanelDropDownField* _meetingField = nullptr;
    QString _meetingFieldKey;
    QPushButton* _deleteMeeting = nullptr;
    OverlayFormGroup* _resultGroup = nullptr;
    FormattedOutputView* _result = nullptr;
    OverlayPrimaryAction* _runButton = nullptr;
    QPushButton* _copyButton = nullptr;
    QPushButton* _retryButton = nullptr;
    QPushButton* _exportButton = nullptr;
    PanelMenu* _exportMenu = nullptr;
};

}  // namespace quillon
