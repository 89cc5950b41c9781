#include "app/features/floating_ui/widgets/base/confirmation_dialog.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/workspaces/office/office_assistant_panel.h"

#include "app/core/api/brindlex_api.h"
#include "app/core/api/meetings_api.h"
#include "app/core/files/safe_save_name.h"
#include "app/core/files/save_bytes.h"
#include "app/core/kit/async.h"
#include "app/core/kit/json.h"
#include "app/core/kit/provider_container.h"
#include "app/core/kit/text.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/action_labels.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/text_styles.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "app/features/office/office_tools.h"
#include "app/providers.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace quillon {

namespace {

constexpr int kButtonIconSize = 16;
struct PanelHeading {
    QString title;
    Icon icon;
    QString subtitle;
};

PanelHeading headingOf(AssistantCategory category) {
    if (category == AssistantCategory::meetings) {
        return {QStringLiteral("Research Meetings"), Icon::groupsOutlined, QStringLiteral("Notes and research discussions")};
    }
    return {QStringLiteral("Correspondence"), Icon::mailOutlined,
            QStringLiteral("Select the email text, write a draft, then copy it. You send it yourself.")};
}

std::vector<MiniAppOption> optionsOf(const std::vector<OfficeTool>& tools) {
    std::vector<MiniAppOption> options;
    options.reserve(tools.size());
    for (const OfficeTool& tool : tools) options.push_back({tool.id, tool.label, tool.detail, tool.icon});
    return options;
}

QString savedMeetingText(const MeetingSummary& meeting) {
    const QString when = meeting.whenLabel();
    return when.isEmpty() ? meeting.title : meeting.title + QStringLiteral(" · ") + when;
}

QString joinedMissing(const std::vector<std::string>& missing) {
    QStringList parts;
    for (const std::string& entry : missing) parts.push_back(toQString(entry));
    return parts.join(u' ');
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

OfficeAssistantPanel::OfficeAssistantPanel(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : WorkspaceFrame({.header = true, .help = arguments.category, .bodyMargins = QMargins(12, 6, 12, 8)}, parent),
      _ref(ref),
      _arguments(std::move(arguments)),
      _runner([this] { refresh(); }) {
    setObjectName(isEmail() ? QStringLiteral("office-email-panel") : QStringLiteral("office-meetings-panel"));
    _lastPlaced = _arguments.selectionText;
    _tool = startingTool(_arguments.category, _arguments.initialToolId);
    _contextType = meetingContextType(_tool).value_or(kDefaultContextType);
    _style = kDefaultEmailStyle;
    _format = kDefaultExportFormat;

    setOnFieldTap(_arguments.onFieldTap);
    scrollArea()->setObjectName(QStringLiteral("office-scroll"));
    QWidget* body = this->body();
    QVBoxLayout* bodyColumn = this->bodyColumn();
    if (isEmail()) {
        buildEmail(bodyColumn, body);
    } else {
        buildMeetings(bodyColumn, body);
    }
    bodyColumn->addWidget(busyBanner());
    statusLine()->setObjectName(QStringLiteral("office-hint"));
    bodyColumn->addWidget(statusLine());
    bodyColumn->addStretch(1);

    _runButton = new OverlayPrimaryAction(this);
    _copyButton = makeStyledButton(isEmail() ? QStringLiteral("Copy draft") : QStringLiteral("Copy"),
                                   QStringLiteral("office-copy"), ButtonStyle::outlined, this);
    connect(_copyButton, &QPushButton::clicked, this, [this] { copy(); });
    std::vector<QWidget*> actions = {_copyButton};
    if (isEmail()) {
        _retryButton = makeStyledButton(QStringLiteral("Try again"), QStringLiteral("office-retry"),
                                        ButtonStyle::outlined, this);
        connect(_retryButton, &QPushButton::clicked, this, [this] { retry(); });
        actions.push_back(_retryButton);
    } else {
        _exportButton = makeStyledButton(QStringLiteral("Export"), QStringLiteral("office-export"), ButtonStyle::tonal,
                                         this);
        _exportButton->setToolTip(QStringLiteral("Export as Word, PDF, or CSV"));
        _exportMenu = PanelMenu::attachTo(_exportButton);
        for (const OfficeChoice& format : officeExportFormats()) {
            QAction* entry = _exportMenu->addEntry(format.label);
            const QString value = format.value;
            connect(entry, &QAction::triggered, this, [this, value] { exportAs(value); });
        }
        actions.push_back(_exportButton);
    }
    actionBar()->apply({.actions = std::move(actions), .primary = _runButton});

    refresh();
    // Never inside the build that creates the panel: the first request starts on the next turn.
    if (!isEmail()) QTimer::singleShot(0, this, [this] { loadSavedMeetings(); });
}

OfficeAssistantPanel::~OfficeAssistantPanel() = default;

void OfficeAssistantPanel::buildEmail(QVBoxLayout* column, QWidget* body) {
    _picker = new MiniAppPicker(body);
    _toolHint = new OverlayHint(body);
    _toolHint->setObjectName(QStringLiteral("office-tool-hint"));
    _toolHint->setMaxLines(ElidedLabel::kUnlimitedLines);
    auto* notesLabel = new OverlaySectionLabel({.text = QStringLiteral("Instructions for this draft (optional)")}, body);
    _notes = new GrowingTextField(kNotesMinLines, kNotesMaxLines, body);
    _notes->setObjectName(QStringLiteral("office-instructions"));
    _notes->setAccessibleName(QStringLiteral("Instructions for this draft (optional)"));
    _notes->setPlaceholderText(QStringLiteral("The draft must follow this. Agree to the amount. Ask for the link."));
    _notes->setOnTap([this] { fieldTapped(); });
    _styleLabel = new OverlaySectionLabel({.text = QStringLiteral("Style")}, body);
    _styleField = new PanelDropDownField(body);
    _styleField->setObjectName(QStringLiteral("office-style"));
    QStringList styles;
    for (const OfficeChoice& style : emailStyles()) styles.push_back(style.label);
    _styleField->setOptions(styles);
    connect(_styleField, &PanelDropDownField::currentIndexChanged, this, [this](int index) {
        const auto& all = emailStyles();
        if (index >= 0 && index < static_cast<int>(all.size())) chooseStyle(all[static_cast<std::size_t>(index)].value);
    });
    column->addWidget(new OverlayFormGroup(
        {.title = QStringLiteral("Choose a tool"),
         .children = {_picker, _toolHint, notesLabel, _notes, _styleLabel, _styleField}},
        body));

    _sourceLabel = new OverlaySectionLabel(body);
    column->addWidget(_sourceLabel);
    _source = new GrowingTextField(kEmailMinLines, kEmailMaxLines, nullptr);
    _source->setObjectName(QStringLiteral("office-source"));
    _source->setAccessibleName(QStringLiteral("Email"));
    _source->setPlaceholderText(QStringLiteral("Selected text appears here. You can also type or paste."));
    _source->setFrameShape(QFrame::NoFrame);
    _source->setFont(Theme::current().text().bodySmall.font());
    _source->setOnTap([this] { fieldTapped(); });
    _source->setPlainText(_arguments.selectionText);
    column->addWidget(new OverlayCard({.child = _source}, body));
    auto* captureRow = new QHBoxLayout;
    captureRow->setContentsMargins(0, 0, 0, 0);
    _capture = new CaptureSelectionButton(body);
    captureRow->addWidget(_capture);
    captureRow->addStretch(1);
    column->addLayout(captureRow);
}

void OfficeAssistantPanel::buildMeetings(QVBoxLayout* column, QWidget* body) {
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
    connect(_deleteMeeting, &QPushButton::clicked, this, [this] { deleteSavedMeeting(_meetingId); });
    deleteRow->addWidget(_deleteMeeting);
    deleteRow->addStretch(1);
    _meetingBlockLayout->addLayout(deleteRow);

    _picker = new MiniAppPicker(body);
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

void OfficeAssistantPanel::apply(Arguments arguments) {
    const QString before = _arguments.selectionText;
    // Another category or tool is another panel: those of opening stay.
    arguments.category = _arguments.category;
    arguments.initialToolId = _arguments.initialToolId;
    _arguments = std::move(arguments);
    setOnFieldTap(_arguments.onFieldTap);
    if (_arguments.selectionText != before) adoptSelection(_arguments.selectionText, isEmail());
    refresh();
}

QString OfficeAssistantPanel::startingTool(AssistantCategory category, const QString& requestedId) {
    if (category == AssistantCategory::meetings) {
        return findMeetingTool(requestedId) ? requestedId : kDefaultMeetingToolId;
    }
    return findEmailTool(requestedId) ? requestedId : kDefaultEmailToolId;
}

bool OfficeAssistantPanel::adoptSelection(const QString& text, bool force) {
    if (text.trimmed().isEmpty()) return false;
    if (!force && _source->toPlainText() != _lastPlaced) return false;
    _lastPlaced = text;
    _showingDraft = false;
    _draftText.clear();
    _draftInput = text;
    if (_source->toPlainText() != text) setBox(text);
    refresh();
    return true;
}

void OfficeAssistantPanel::setBox(const QString& text) {
    _source->setPlainText(text);
    QTextCursor cursor = _source->textCursor();
    cursor.movePosition(QTextCursor::End);
    _source->setTextCursor(cursor);
}

QString OfficeAssistantPanel::emailInput() const {
    const QString box = _source->toPlainText();
    if (_showingDraft && box == _draftText && !_draftInput.trimmed().isEmpty()) return _draftInput.trimmed();
    return box.trimmed();
}

QString OfficeAssistantPanel::runLabel() const {
    return isEmail() ? ActionLabels::email(_tool) : ActionLabels::meeting(_tool);
}

QString OfficeAssistantPanel::busyLabel() const {
    return isEmail() ? ActionLabels::emailBusy(_tool) : ActionLabels::meetingBusy(_tool);
}

QString OfficeAssistantPanel::savedMeetingsKey() const {
    return QStringLiteral("saved-meetings-") + QString::number(_savedMeetings.size()) + u'-' + _meetingId;
}

QString OfficeAssistantPanel::selectionNow() const {
    const std::shared_ptr<FloatingShellController> shell = _ref.get(floatingShellProvider);
    const std::optional<SelectionContext>& context = shell->state().session().context();
    return context ? context->text() : QString();
}

void OfficeAssistantPanel::fail(const OperationRunner::Failure& failure) {
    _message = failure.message;
    refresh();
}

// --- The view ---

void OfficeAssistantPanel::refresh() {
    const bool busyNow = busy();
    const PanelHeading heading = headingOf(_arguments.category);
    header()->apply({.title = heading.title,
                     .icon = heading.icon,
                     .onBack = [this] {
                         auto onBack = _arguments.onBack;
                         if (onBack) onBack();
                     },
                     .actions = {helpButton()},
                     .subtitle = heading.subtitle});
    const QColor primary = Theme::current().colors().primary;

    _picker->apply({.options = optionsOf(isEmail() ? emailTools() : meetingTools()),
                    .selectedId = _tool,
                    .onSelected = [this](const QString& id) { chooseTool(id); },
                    .enabled = !busyNow,
                    .key = QStringLiteral("office-tools")});
    _capture->apply({.onPressed = busyNow ? std::function<void()>() : std::function<void()>([this] { useSelection(); }),
                     .expand = !isEmail()});
    if (isEmail()) {
        _toolHint->apply({.text = emailToolHint(_tool)});
        const bool tone = _tool == u"email_tone";
        _styleLabel->setVisible(tone);
        _styleField->setVisible(tone);
        _styleField->setEnabled(!busyNow);
        const auto& styles = emailStyles();
        for (std::size_t i = 0; i < styles.size(); ++i) {
            if (styles[i].value == _style) _styleField->setCurrentIndex(static_cast<int>(i));
        }
        _sourceLabel->apply({.text = _showingDraft ? QStringLiteral("Draft") : QStringLiteral("Email")});
        _source->setEnabled(!busyNow);
    } else {
        _record->setEnabled(!busyNow);
        setScaledIcon(_record, Icon::mic, primary);
        refreshMeetingField();
        const bool hasResult = !_preview.trimmed().isEmpty();
        const OfficeTool* tool = findMeetingTool(_tool);
        _resultGroup->apply({.title = tool ? tool->label : QStringLiteral("Result"), .children = {_result}});
        _resultGroup->setVisible(hasResult);
        if (_result->text() != _preview) _result->setText(_preview);
    }
    WorkspaceFrame::apply({.busy = busyNow,
                           .busyLabel = busyLabel(),
                           .status = _message,
                           .buttons = {isEmail() ? Button{.view = _retryButton}
                                                 : Button{.view = _exportButton,
                                                          .enabled = !_preview.trimmed().isEmpty()}}});
    _runButton->apply({.label = runLabel(),
                       .busyLabel = busyLabel(),
                       .onPressed = [this] { run(); },
                       .busy = busyNow,
                       .key = QStringLiteral("assistant-run")});
}

void OfficeAssistantPanel::refreshMeetingField() {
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
            int shown = 0;
            for (std::size_t i = 0; i < _savedMeetings.size(); ++i) {
                labels.push_back(savedMeetingText(_savedMeetings[i]));
                if (!_meetingId.isEmpty() && _savedMeetings[i].id == _meetingId) shown = static_cast<int>(i) + 1;
            }
            _meetingField->setOptions(labels);
            _meetingField->setCurrentIndex(shown);
            connect(_meetingField, &PanelDropDownField::currentIndexChanged, this, [this](int index) {
                const QString id = index > 0 && index <= static_cast<int>(_savedMeetings.size())
                                       ? _savedMeetings[static_cast<std::size_t>(index - 1)].id
                                       : QString();
                // Not from inside the field's own signal: the choice recreates the field.
                QTimer::singleShot(0, this, [this, id] { chooseMeeting(id); });
            });
            _meetingBlockLayout->insertWidget(1, _meetingField);
        }
    }
    if (_meetingField) _meetingField->setEnabled(!busy());
    _deleteMeeting->setVisible(!_meetingId.isEmpty());
    _deleteMeeting->setEnabled(!busy());
    setScaledIcon(_deleteMeeting, Icon::deleteOutline, Theme::current().colors().primary);
}

// --- Choices ---

void OfficeAssistantPanel::chooseTool(const QString& id) {
    if (busy()) return;
    _tool = id;
    if (!isEmail()) {
        if (const std::optional<QString> type = meetingContextType(id)) _contextType = *type;
    }
    refresh();
    if (!isEmail() && !_meetingId.isEmpty()) loadMeetingContext();
}

void OfficeAssistantPanel::chooseStyle(const QString& style) {
    if (busy()) return;
    _style = style;
    refresh();
}

void OfficeAssistantPanel::chooseMeeting(const QString& id) {
    if (busy()) return;
    _meetingId = id;
    refresh();
    if (!_meetingId.isEmpty()) loadMeetingContext();
}

void OfficeAssistantPanel::openNotetaker() {
    if (busy()) return;
    _ref.get(floatingShellProvider)->openMeetingNotetaker();
}

// --- Capture, retry, run, copy ---

void OfficeAssistantPanel::useSelection() {
    if (busy()) return;
    _message = QString::fromUtf8(kReadingSelectionMessage);
    _runner.start([this](OperationRunner::Operation op) { return captureTask(op); },
                  [this](const OperationRunner::Failure& failure) { fail(failure); });
}

QCoro::Task<> OfficeAssistantPanel::captureTask(OperationRunner::Operation op) {
    co_await _ref.get(floatingShellProvider)->captureFromForeground();
    if (!op) co_return;
    const QString text = selectionNow();
    if (!text.trimmed().isEmpty()) {
        adoptSelection(text, true);
        _message = QString::fromUtf8(isEmail() ? kEmailCapturedMessage : kMeetingCapturedMessage);
    } else {
        _message = QString::fromUtf8(kNothingSelectedMessage);
    }
}

void OfficeAssistantPanel::retry() {
    if (busy() || !isEmail()) return;
    _message = QString::fromUtf8(kReadingSelectionMessage);
    _runner.start([this](OperationRunner::Operation op) { return retryTask(op); },
                  [this](const OperationRunner::Failure& failure) { fail(failure); });
}

QCoro::Task<> OfficeAssistantPanel::retryTask(OperationRunner::Operation op) {
    co_await _ref.get(floatingShellProvider)->captureFromForeground();
    if (!op) co_return;
    const QString text = selectionNow();
    if (!text.trimmed().isEmpty()) adoptSelection(text, true);
    if (_source->toPlainText().trimmed().isEmpty() && _draftInput.trimmed().isEmpty()) {
        _message = QString::fromUtf8(kRetryNothingMessage);
        co_return;
    }
    if (emailInput().isEmpty()) {
        _message = QString::fromUtf8(kEmailEmptyMessage);
        co_return;
    }
    _message.clear();
    refresh();
    co_await runTask(op);
}

void OfficeAssistantPanel::run() {
    if (busy()) return;
    const QString input = isEmail() ? emailInput() : _source->toPlainText().trimmed();
    if (input.isEmpty()) {
        _message = QString::fromUtf8(isEmail() ? kEmailEmptyMessage : kMeetingEmptyMessage);
        refresh();
        return;
    }
    _message.clear();
    _runner.start([this](OperationRunner::Operation op) { return runTask(op); },
                  [this](const OperationRunner::Failure& failure) { fail(failure); });
}

QCoro::Task<> OfficeAssistantPanel::runTask(OperationRunner::Operation op) {
    const QString input = isEmail() ? emailInput() : _source->toPlainText().trimmed();
    // Meetings have no instructions box: their notes go empty.
    const QString notes = _notes ? _notes->toPlainText().trimmed() : QString();
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    const AssistantResult result =
        co_await api->runAssistant(toUtf8(notes), toUtf8(_style), toUtf8(input), toUtf8(_tool));
    if (!op) co_return;
    const QString previewText = toQString(result.previewText());
    _preview = previewText;
    const QString missing = joinedMissing(result.missing());
    if (isEmail()) {
        _draftInput = input;
        _draftText = previewText;
        _showingDraft = true;
        _lastPlaced = previewText;
        setBox(previewText);
        _message = QString::fromUtf8(kEmailDraftMessage);
        if (!missing.isEmpty()) _message += u' ' + missing;
    } else {
        _message = missing.isEmpty() ? QString::fromUtf8(kMeetingNothingSentMessage) : missing;
    }
}

void OfficeAssistantPanel::copy() {
    QString text;
    if (!isEmail()) {
        text = _preview.trimmed();
    } else if (_showingDraft) {
        text = _source->toPlainText().trimmed();
    }
    if (text.isEmpty()) {
        _message = QString::fromUtf8(kOfficeRunFirstMessage);
    } else {
        QGuiApplication::clipboard()->setText(text);
        _message = QString::fromUtf8(isEmail() ? kEmailCopiedMessage : kMeetingCopiedMessage);
    }
    refresh();
}

// --- Saved meetings ---

void OfficeAssistantPanel::loadSavedMeetings() { runDetached(loadSavedMeetingsTask()); }

QCoro::Task<> OfficeAssistantPanel::loadSavedMeetingsTask() {
    const Liveness::Token life = _life.token();
    const std::uint64_t request = ++_listRequest;
    std::vector<MeetingSummary> meetings;
    try {
        MeetingsApi api(_ref.get(apiClientProvider));
        meetings = co_await api.listMeetings();
    } catch (...) {
        // The list is a convenience: a failure leaves it as it was, silently.
        co_return;
    }
    if (!life || request != _listRequest) co_return;
    _savedMeetings = std::move(meetings);
    refresh();
}

void OfficeAssistantPanel::loadMeetingContext() {
    if (_meetingId.isEmpty() || busy()) return;
    _message.clear();
    _runner.start([this](OperationRunner::Operation op) { return loadMeetingContextTask(op); },
                  [this](const OperationRunner::Failure& failure) { fail(failure); });
}

QCoro::Task<> OfficeAssistantPanel::loadMeetingContextTask(OperationRunner::Operation op) {
    MeetingsApi api(_ref.get(apiClientProvider));
    const QString text = co_await api.context(_meetingId, _contextType);
    if (!op) co_return;
    if (text.trimmed().isEmpty()) {
        _message = QString::fromUtf8(kSavedMeetingNoTextMessage);
        co_return;
    }
    // The record of the last placed text stays: a later selection must not overwrite these notes.
    setBox(text);
    _message = QString::fromUtf8(kSavedMeetingLoadedMessage);
}

void OfficeAssistantPanel::deleteSavedMeeting(const QString& id) {
    if (id.isEmpty() || busy()) return;
    runDetached(deleteTask(id));
}

QCoro::Task<> OfficeAssistantPanel::deleteTask(QString id) {
    const Liveness::Token life = _life.token();
    const std::shared_ptr<MeetingRecorder> recorder = _ref.get(meetingRecorderProvider);
    // Deleting the meeting the note-taker streams into would lose the recording.
    const auto recordingIt = [&recorder, &id] {
        const MeetingRecorderState& state = recorder->state();
        return state.recording && state.meeting && state.meeting->id == id;
    };
    if (recordingIt()) {
        _message = QString::fromUtf8(kStopBeforeDeleteMessage);
        refresh();
        co_return;
    }
    QString name = QStringLiteral("this meeting");
    for (const MeetingSummary& meeting : _savedMeetings) {
        if (meeting.id == id && !meeting.title.isEmpty()) name = meeting.title;
    }
    PanelDialogHost* host = workspaceDialogHost(this);
    if (!host) co_return;
    const QVariant answer = co_await host->exec(deleteConfirmation(name), PanelDialogOptions{});
    if (!life || answer != QVariant(true) || busy()) co_return;
    // A recording may have started on it while the dialog was open.
    if (recordingIt()) {
        _message = QString::fromUtf8(kStopBeforeDeleteMessage);
        refresh();
        co_return;
    }
    _message.clear();
    _runner.start([this, id](OperationRunner::Operation op) { return deleteOnBackend(op, id); },
                  [this](const OperationRunner::Failure& failure) { fail(failure); });
}

QCoro::Task<> OfficeAssistantPanel::deleteOnBackend(OperationRunner::Operation op, QString id) {
    MeetingsApi api(_ref.get(apiClientProvider));
    co_await api.deleteMeeting(id);
    if (!op) co_return;
    if (_meetingId == id) _meetingId.clear();
    _message = QString::fromUtf8(kSavedMeetingDeletedMessage);
    loadSavedMeetings();
}

// --- Export ---

void OfficeAssistantPanel::exportAs(const QString& format) {
    if (busy()) return;
    _format = format;
    if (_preview.trimmed().isEmpty()) {
        _message = QString::fromUtf8(kExportFirstMessage);
        refresh();
        return;
    }
    _message.clear();
    _runner.start([this](OperationRunner::Operation op) { return saveTask(op); },
                  [this](const OperationRunner::Failure& failure) { fail(failure); });
}

QCoro::Task<> OfficeAssistantPanel::saveTask(OperationRunner::Operation op) {
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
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
    const QByteArray bytes = co_await api->downloadDocument(info.id());
    if (!op) co_return;
    QString name = safeSaveName(toQString(info.filename()));
    if (name.isEmpty()) name = tool + u'.' + format;
    FileTypeGroup group;
    group.label = format.toUpper();
    group.extensions.append(format);
    const std::optional<QString> path = co_await dialogs->saveLocation(name, std::move(group));
    if (!op || !path) co_return;
    if (!saveBytes(*path, bytes)) {
        _message = QStringLiteral("Could not save ") + *path + u'.';
        co_return;
    }
    _message = QStringLiteral("Saved ") + *path;
}

}  // namespace quillon
