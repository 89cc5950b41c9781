/*
 * Turns notes in a box into a result shown below it, and manages the saved meetings that can fill
 * the box. The list loads detached, while fetching a meeting's text, deleting and exporting go
 * through start(), so busy() keeps them apart. Choosing a meeting, or a tool while one is chosen,
 * replaces the box; a run leaves the box alone and fills _preview, which the result view and the
 * export read. After a wait, a task checks its operation or liveness token before it touches the
 * panel.
 */
#include "app/features/floating_ui/widgets/base/confirmation_dialog.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/workspaces/office/office_meetings_workspace.h"

#include "app/core/api/brindlex_api.h"
#include "app/core/api/meetings_api.h"
#include "app/core/files/safe_save_name.h"
#include "app/core/files/save_bytes.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/kit/reply_messages.h"
#include "app/core/kit/text.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/action_labels.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "app/providers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace quillon {

namespace {

// The side before scaling; setScaledIcon passes it through the theme.
constexpr int kButtonIconSize = 16;

// A title of Standup with the label May 3 gives "Standup · May 3". Without a time label the title
// stands alone, with no trailing dot.
QString savedMeetingText(const MeetingSummary& meeting) {
    const QString when = meeting.whenLabel();
    return when.isEmpty() ? meeting.title : meeting.title + QStringLiteral(" · ") + when;
}

QWidget* deleteConfirmation(const QString& name) {
    return confirmationDialog({.key = QStringLiteral("office-delete"),
                               .title = QStringLiteral("Delete meeting"),
                               .text = QStringLiteral("Delete “") + name +
                                       QStringLiteral("”? The transcript and notes for this meeting are removed."),
                               .confirmLabel = QStringLiteral("Delete")});
}

// A button's icon at the UI scale, so it grows with the label beside it.
void setScaledIcon(QPushButton* button, Icon icon, const QColor& color) {
    const int side = Theme::current().scaled(kButtonIconSize);
    button->setIconSize(QSize(side, side));
    button->setIcon(Icons::icon(icon, color, side));
}

}  // namespace

// The base is constructed before the members here, so _tool can already be read to find the
// context type. A tool without a type of its own starts with the default.
OfficeMeetingsWorkspace::OfficeMeetingsWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : OfficeAssistantPanel(ref, std::move(arguments),
                           {.objectName = QStringLiteral("office-meetings-panel"),
                            .title = QStringLiteral("Research Meetings"),
                            .icon = Icon::groupsOutlined,
                            .subtitle = QStringLiteral("Notes and research discussions"),
                            .tools = meetingTools,
                            .runLabel = ActionLabels::meeting,
                            .busyLabel = ActionLabels::meetingBusy,
                            .capturedMessage = kMeetingCapturedMessage,
                            .emptyMessage = kMeetingEmptyMessage,
                            .copiedMessage = kMeetingCopiedMessage,
                            .copyLabel = QStringLiteral("Copy"),
                            .wideCapture = true},
                           parent),
      _format(kDefaultExportFormat),
      _contextType(meetingContextType(_tool).value_or(kDefaultContextType)) {
    build();
    finish([this] { return makeExportButton(); });
    // Never inside the build that creates the panel: the first request starts on the next turn.
    QTimer::singleShot(0, this, [this] { loadSavedMeetings(); });
}

OfficeMeetingsWorkspace::~OfficeMeetingsWorkspace() = default;

void OfficeMeetingsWorkspace::build() {
    QWidget* body = this->body();
    _source = new GrowingTextField(kMeetingMinLines, kMeetingMaxLines, body);
    _source->setObjectName(QStringLiteral("office-source"));
    _source->setAccessibleName(QStringLiteral("Meeting notes"));
    _source->setPlaceholderText(QStringLiteral("Paste or type notes"));
    _source->setOnTap([this] { fieldTapped(); });
    _source->setPlainText(_arguments.selectionText);

    auto* captureRow = new QWidget(body);
    auto* rowLayout = new QHBoxLayout(captureRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(kGap);
    _capture = new CaptureSelectionButton({.expand = true}, captureRow);
    _record = makeStyledButton(QStringLiteral("Record"), QStringLiteral("open-meeting-notetaker"), ButtonStyle::tonal,
                               captureRow);
    connect(_record, &QPushButton::clicked, this, [this] { openNotetaker(); });
    rowLayout->addWidget(_capture, 1);
    rowLayout->addWidget(_record);

    // One container for the caption, the field and the delete button, so a single setVisible hides
    // all of them while there are no saved meetings.
    _meetingBlock = new QWidget(body);
    _meetingBlock->setObjectName(QStringLiteral("office-saved-meetings"));
    _meetingBlockLayout = new QVBoxLayout(_meetingBlock);
    _meetingBlockLayout->setContentsMargins(0, 0, 0, 0);
    _meetingBlockLayout->setSpacing(4);
    _meetingBlockLayout->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Saved recording")}, _meetingBlock));
    // The field itself is made by refreshMeetingField, after this caption.
    auto* deleteRow = new QHBoxLayout;
    deleteRow->setContentsMargins(0, 0, 0, 0);
    _deleteMeeting = makeStyledButton(QStringLiteral("Delete saved meeting"), QStringLiteral("office-delete-meeting"),
                                      ButtonStyle::text, _meetingBlock);
    // The id is read at the click, not when the button is made, so the button acts on the meeting
    // chosen at that moment.
    connect(_deleteMeeting, &QPushButton::clicked, this, [this] { deleteSavedMeeting(_meetingId); });
    deleteRow->addWidget(_deleteMeeting);
    deleteRow->addStretch(1);
    _meetingBlockLayout->addLayout(deleteRow);

    _picker = new MiniAppPicker(body);
    QVBoxLayout* column = bodyColumn();
    column->addWidget(new OverlayFormGroup({.children = {_source, captureRow, _meetingBlock, _picker}}, body));

    _result = new FormattedOutputView(
        {.maxHeight = kResultMaxHeight,
         .padding = QMargins(kResultPadding, kResultPadding, kResultPadding, kResultPadding),
         .framed = true},
        nullptr);
    _result->setObjectName(QStringLiteral("office-result"));
    watchTaps(_result);
    _resultGroup = new OverlayFormGroup({.title = QStringLiteral("Result"), .children = {_result}}, body);
    column->addWidget(_resultGroup);
}

QWidget* OfficeMeetingsWorkspace::makeExportButton() {
    _exportButton = makeStyledButton(QStringLiteral("Export"), QStringLiteral("office-export"), ButtonStyle::tonal, this);
    _exportButton->setToolTip(QStringLiteral("Export as Word, PDF, or CSV"));
    _exportMenu = PanelMenu::attachTo(_exportButton);
    for (const OfficeChoice& format : officeExportFormats()) {
        QAction* entry = _exportMenu->addEntry(format.label);
        // The handler runs long after this loop, so each entry keeps its own copy of the format
        // value.
        const QString value = format.value;
        connect(entry, &QAction::triggered, this, [this, value] { exportAs(value); });
    }
    return _exportButton;
}

// Stands for the state the field was built for: the length of the list and the chosen id. Three
// meetings with m7 chosen give saved-meetings-3-m7; with None chosen the key ends at the dash. It
// also serves as the field's object name.
QString OfficeMeetingsWorkspace::savedMeetingsKey() const {
    return QStringLiteral("saved-meetings-") + QString::number(_savedMeetings.size()) + u'-' + _meetingId;
}

// --- The view ---

void OfficeMeetingsWorkspace::refreshWorkspace() {
    _record->setEnabled(!busy());
    // Set on each refresh and not once in build(), so the icon takes up the theme's current colour
    // and scale.
    setScaledIcon(_record, Icon::mic, Theme::current().colors().primary);
    refreshMeetingField();
    const bool hasResult = !_preview.trimmed().isEmpty();
    const OfficeTool* tool = findMeetingTool(_tool);
    _resultGroup->apply({.title = tool ? tool->label : QStringLiteral("Result"), .children = {_result}});
    _resultGroup->setVisible(hasResult);
    // Most refreshes have nothing to do with the result, so the view gets its text only when that
    // differs.
    if (_result->text() != _preview) _result->setText(_preview);
}

WorkspaceFrame::Button OfficeMeetingsWorkspace::extraButton() const {
    return {.view = _exportButton, .enabled = !_preview.trimmed().isEmpty()};
}

// Brings the saved-meeting block in line with the list and the choice. The field is rebuilt only
// when its key changes or there is none; enabling and the delete button are settled on each call.
// An empty list leaves _meetingField null, so later uses must test it.
void OfficeMeetingsWorkspace::refreshMeetingField() {
    _meetingBlock->setVisible(!_savedMeetings.empty());
    const QString key = savedMeetingsKey();
    if (key != _meetingFieldKey || !_meetingField) {
        // Made anew for each list and choice, so it never shows a value the list no longer has.
        delete _meetingField;
        _meetingField = nullptr;
        _meetingFieldKey = key;
        if (!_savedMeetings.empty()) {
            _meetingField = new PanelDropDownField(_meetingBlock);
            _meetingField->setObjectName(key);
            _meetingField->setAccessibleName(QStringLiteral("Saved recording"));
            QStringList labels = {QStringLiteral("None")};
            // Index 0 is None, so the meeting at position i sits at i + 1. The third meeting,
            // position 2, shows as index 3, and the handler below takes 1 off again to reach
            // position 2.
            int shown = 0;
            for (std::size_t i = 0; i < _savedMeetings.size(); ++i) {
                labels.push_back(savedMeetingText(_savedMeetings[i]));
                if (!_meetingId.isEmpty() && _savedMeetings[i].id == _meetingId) shown = static_cast<int>(i) + 1;
            }
            _meetingField->setOptions(labels);
            // Set before the signal is connected. The other way round, rebuilding the field would
            // count as a choice by the user and load the meeting's text again.
            _meetingField->setCurrentIndex(shown);
            connect(_meetingField, &PanelDropDownField::currentIndexChanged, this, [this](int index) {
                const QString id = index > 0 && index <= static_cast<int>(_savedMeetings.size())
                                       ? _savedMeetings[static_cast<std::size_t>(index - 1)].id
                                       : QString();
                // Not from inside the field's own signal: the choice recreates the field.
                QTimer::singleShot(0, this, [this, id] { chooseMeeting(id); });
            });
            // Position 1 lies between the caption at 0 and the row with the delete button. Adding
            // the field at the end would put it below that button.
            _meetingBlockLayout->insertWidget(1, _meetingField);
        }
    }
    if (_meetingField) _meetingField->setEnabled(!busy());
    _deleteMeeting->setVisible(!_meetingId.isEmpty());
    _deleteMeeting->setEnabled(!busy());
    setScaledIcon(_deleteMeeting, Icon::deleteOutline, Theme::current().colors().primary);
}

// --- Choices ---

void OfficeMeetingsWorkspace::toolChosen() {
    // A tool without a context type keeps the one last used. With a meeting chosen, its text is
    // then fetched again, because another type can give another text; this replaces what the box
    // holds.
    if (const std::optional<QString> type = meetingContextType(_tool)) _contextType = *type;
    refresh();
    if (!_meetingId.isEmpty()) loadMeetingContext();
}

// An empty id means None: the choice is cleared, nothing is fetched and the box keeps its text.
// The refresh comes first so that the field and the delete button follow the new id even when no
// load starts.
void OfficeMeetingsWorkspace::chooseMeeting(const QString& id) {
    if (busy()) return;
    _meetingId = id;
    refresh();
    if (!_meetingId.isEmpty()) loadMeetingContext();
}

void OfficeMeetingsWorkspace::openNotetaker() {
    if (busy()) return;
    _ref.get(floatingShellProvider)->openMeetingNotetaker();
}

// --- Run ---

OfficeAssistantPanel::Request OfficeMeetingsWorkspace::request() const {
    // No instructions box here: the notes go empty, the style the backend's default.
    return {.notes = QString(), .style = kDefaultEmailStyle, .input = _source->toPlainText().trimmed()};
}

// The box stays as the user left it, since the result has a view of its own. Missing entries take
// the place of the usual message and are not added to it.
void OfficeMeetingsWorkspace::showResult(const Request&, const AssistantResult& result) {
    const QString missing = joinedMissing(result);
    _message = missing.isEmpty() ? QString::fromUtf8(kMeetingNothingSentMessage) : missing;
}

// --- Saved meetings ---

void OfficeMeetingsWorkspace::loadSavedMeetings() { runDetached(loadSavedMeetingsTask()); }

QCoro::Task<> OfficeMeetingsWorkspace::loadSavedMeetingsTask() {
    const Liveness::Token life = _life.token();
    // Numbers the requests so that the newest wins. If request 1 answers after request 2 was
    // started, 1 no longer equals _listRequest and its list is dropped.
    const std::uint64_t request = ++_listRequest;
    std::vector<MeetingSummary> meetings;
    try {
        MeetingsApi api(_ref.get(apiClientProvider));
        meetings = co_await api.listMeetings();
    } catch (...) {
        // The list is a convenience: a failure leaves it as it was, silently.
        co_return;
    }
    // The token must be tested first: if the panel is gone, reading _listRequest would already
    // touch a destroyed object.
    if (!life || request != _listRequest) co_return;
    _savedMeetings = std::move(meetings);
    refresh();
}

void OfficeMeetingsWorkspace::loadMeetingContext() {
    if (_meetingId.isEmpty() || busy()) return;
    _message.clear();
    start([this](OperationRunner::Operation op) { return loadMeetingContextTask(op); });
}

QCoro::Task<> OfficeMeetingsWorkspace::loadMeetingContextTask(OperationRunner::Operation op) {
    MeetingsApi api(_ref.get(apiClientProvider));
    const QString text = co_await api.context(_meetingId, _contextType);
    if (!op) co_return;
    // A meeting without text leaves the box untouched and only says so, so notes already there are
    // not wiped.
    if (text.trimmed().isEmpty()) {
        _message = QString::fromUtf8(kSavedMeetingNoTextMessage);
        co_return;
    }
    // The record of the last placed text stays: a later selection must not overwrite these notes.
    setBox(text);
    _message = QString::fromUtf8(kSavedMeetingLoadedMessage);
}

void OfficeMeetingsWorkspace::deleteSavedMeeting(const QString& id) {
    if (id.isEmpty() || busy()) return;
    // Detached and not through start(), so the panel is not busy while the confirmation waits for
    // an answer. The operation begins in deleteTask(), after the user agreed.
    runDetached(deleteTask(id));
}

// The id is taken by value. The caller passes a reference to _meetingId, which can change while
// the dialog is open, and the deletion must concern the meeting the user was asked about.
QCoro::Task<> OfficeMeetingsWorkspace::deleteTask(QString id) {
    const Liveness::Token life = _life.token();
    const std::shared_ptr<MeetingRecorder> recorder = _ref.get(meetingRecorderProvider);
    // Deleting the meeting the note-taker streams into would lose the recording.
    const auto recordingIt = [&recorder, &id] {
        const MeetingRecorderState& state = recorder->state();
        return state.recording && state.meeting && state.meeting->id == id;
    };
    if (recordingIt()) {
        // No operation has started on this path, so the message needs its own refresh to appear.
        _message = QString::fromUtf8(kStopBeforeDeleteMessage);
        refresh();
        co_return;
    }
    QString name = QStringLiteral("this meeting");
    for (const MeetingSummary& meeting : _savedMeetings) {
        if (meeting.id == id && !meeting.title.isEmpty()) name = meeting.title;
    }
    PanelDialogHost* host = workspaceDialogHost(this);
    // Without a host the question cannot be asked, and nothing is deleted unasked.
    if (!host) co_return;
    const QVariant answer = co_await host->exec(deleteConfirmation(name), PanelDialogOptions{});
    // Only an explicit true deletes; a dialog closed without an answer counts as no. busy() is
    // asked again because another operation may have begun during the dialog, and it comes after
    // the token since it reads the panel.
    if (!life || answer != QVariant(true) || busy()) co_return;
    // A recording may have started on it while the dialog was open.
    if (recordingIt()) {
        _message = QString::fromUtf8(kStopBeforeDeleteMessage);
        refresh();
        co_return;
    }
    _message.clear();
    start([this, id](OperationRunner::Operation op) { return deleteOnBackend(op, id); });
}

QCoro::Task<> OfficeMeetingsWorkspace::deleteOnBackend(OperationRunner::Operation op, QString id) {
    MeetingsApi api(_ref.get(apiClientProvider));
    co_await api.deleteMeeting(id);
    if (!op) co_return;
    // Reached only when the backend accepted the deletion; a failure leaves by exception and keeps
    // the choice. The id is cleared at once, before the new list arrives, so the deleted meeting
    // is not offered for loading or deleting in between.
    if (_meetingId == id) _meetingId.clear();
    _message = QString::fromUtf8(kSavedMeetingDeletedMessage);
    loadSavedMeetings();
}

// --- Export ---

void OfficeMeetingsWorkspace::exportAs(const QString& format) {
    if (busy()) return;
    // The format is stored before the check, so it is remembered even if there is nothing to
    // export. That early exit starts no operation and therefore refreshes by itself.
    _format = format;
    if (_preview.trimmed().isEmpty()) {
        _message = QString::fromUtf8(kExportFirstMessage);
        refresh();
        return;
    }
    _message.clear();
    start([this](OperationRunner::Operation op) { return saveTask(op); });
}

QCoro::Task<> OfficeMeetingsWorkspace::saveTask(OperationRunner::Operation op) {
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
    // Copied before the first wait, so the file name and type further down match what was
    // requested even if the members change meanwhile.
    const QString format = _format;
    const QString tool = _tool;
    const DocumentFileInfo info = co_await api->exportAssistant(toUtf8(_preview.trimmed()), toUtf8(format),
                                                                toUtf8(_source->toPlainText().trimmed()), toUtf8(tool));
    if (!op) co_return;
    // Without an id the download would ask for the folder of all documents.
    if (info.id().empty()) {
        _message = QString::fromUtf8(kUnreadableReplyMessage);
        co_return;
    }
    // The bytes are fetched before the user is asked for a place, so a failed download never
    // follows a choice of file.
    const QByteArray bytes = co_await api->downloadDocument(info.id());
    if (!op) co_return;
    QString name = safeSaveName(toQString(info.filename()));
    // Used when the backend's name leaves nothing usable: a tool id of summary and a format of pdf
    // would give summary.pdf.
    if (name.isEmpty()) name = tool + u'.' + format;
    FileTypeGroup group;
    group.label = format.toUpper();
    group.extensions.append(format);
    const std::optional<QString> path = co_await dialogs->saveLocation(name, std::move(group));
    // A cancelled dialog gives no path. The export then ends without a message, as exportAs()
    // cleared the old one.
    if (!op || !path) co_return;
    if (!saveBytes(*path, bytes)) {
        _message = QStringLiteral("Could not save ") + *path + u'.';
        co_return;
    }
    _message = QStringLiteral("Saved ") + *path;
}

}  // namespace quillon
