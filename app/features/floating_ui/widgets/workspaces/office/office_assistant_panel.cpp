/*
 * Runs the assistant side of the email and meetings workspaces: pick a tool, fill the source box
 * by typing or from a captured selection, run the request, then copy the result. A concrete
 * workspace supplies its texts and tools through Kind, and must have its picker, source box and
 * capture button in place before finish() does the first refresh(). After that, state such as
 * _tool, _message and the busy flag is changed first and then pushed to the existing children by
 * refresh(). Capturing and running are coroutines started through _runner, and busy() keeps a
 * second one from starting meanwhile.
 */
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/workspaces/office/office_assistant_panel.h"

#include "app/core/api/brindlex_api.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/kit/text.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/workspaces/office/office_email_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/office/office_meetings_workspace.h"
#include "app/providers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace quillon {

namespace {

std::vector<MiniAppOption> optionsOf(const std::vector<OfficeTool>& tools) {
    std::vector<MiniAppOption> options;
    options.reserve(tools.size());
    for (const OfficeTool& tool : tools) options.push_back({tool.id, tool.label, tool.detail, tool.icon});
    return options;
}

}  // namespace

OfficeAssistantPanel* OfficeAssistantPanel::create(ProviderContainer& ref, Arguments arguments, QWidget* parent) {
    if (arguments.category == AssistantCategory::meetings) {
        return new OfficeMeetingsWorkspace(ref, std::move(arguments), parent);
    }
    return new OfficeEmailWorkspace(ref, std::move(arguments), parent);
}

// The frame base is initialised before the members, so arguments.category is read before arguments
// is moved into _arguments. Keep that order.
OfficeAssistantPanel::OfficeAssistantPanel(ProviderContainer& ref, Arguments arguments, Kind kind, QWidget* parent)
    : WorkspaceFrame({.header = true, .help = arguments.category, .bodyMargins = QMargins(12, 6, 12, 8)}, parent),
      _ref(ref),
      _arguments(std::move(arguments)),
      _runner([this] { refresh(); }),
      _kind(std::move(kind)) {
    setObjectName(_kind.objectName);
    // Marks the opening selection as the last text placed, which is what adoptSelection() compares
    // the box with to detect the user's edits.
    _lastPlaced = _arguments.selectionText;
    _tool = startingTool(_arguments.category, _arguments.initialToolId);
    setOnFieldTap(_arguments.onFieldTap);
    scrollArea()->setObjectName(QStringLiteral("office-scroll"));
}

OfficeAssistantPanel::~OfficeAssistantPanel() = default;

// Appends to the body column, so rows added earlier by the workspace stay above the banner and
// status line. The run button and the extra action must exist before the closing refresh(), which
// uses both.
void OfficeAssistantPanel::finish(const std::function<QWidget*()>& makeExtraAction) {
    QVBoxLayout* bodyColumn = this->bodyColumn();
    bodyColumn->addWidget(busyBanner());
    statusLine()->setObjectName(QStringLiteral("office-hint"));
    bodyColumn->addWidget(statusLine());
    bodyColumn->addStretch(1);

    _runButton = new OverlayPrimaryAction(this);
    _copyButton = makeStyledButton(_kind.copyLabel, QStringLiteral("office-copy"), ButtonStyle::outlined, this);
    connect(_copyButton, &QPushButton::clicked, this, [this] { copy(); });
    QWidget* extra = makeExtraAction();
    actionBar()->apply({.actions = {_copyButton, extra}, .primary = _runButton});
    refresh();
}

void OfficeAssistantPanel::apply(Arguments arguments) {
    // Copied because the assignment below overwrites the old selection. Only a changed selection
    // is offered to the box, so applying the same arguments again leaves typed text alone.
    const QString before = _arguments.selectionText;
    // Another category or tool is another panel: those of opening stay.
    arguments.category = _arguments.category;
    arguments.initialToolId = _arguments.initialToolId;
    _arguments = std::move(arguments);
    setOnFieldTap(_arguments.onFieldTap);
    if (_arguments.selectionText != before) adoptSelection(_arguments.selectionText, isEmail());
    refresh();
}

// An id the category's finder does not know, such as a meeting tool asked for in email, falls back
// to that category's default.
QString OfficeAssistantPanel::startingTool(AssistantCategory category, const QString& requestedId) {
    if (category == AssistantCategory::meetings) {
        return findMeetingTool(requestedId) ? requestedId : kDefaultMeetingToolId;
    }
    return findEmailTool(requestedId) ? requestedId : kDefaultEmailToolId;
}

// Returns whether the text was taken. Blank text is refused even when forced; otherwise an
// unforced call needs a box the user has not edited. With _lastPlaced "Hello" and the box at
// "Hello there", an unforced "Bye" returns false and changes nothing, while a forced one replaces
// the box.
bool OfficeAssistantPanel::adoptSelection(const QString& text, bool force) {
    if (text.trimmed().isEmpty()) return false;
    if (!force && _source->toPlainText() != _lastPlaced) return false;
    _lastPlaced = text;
    selectionAdopted(text);
    // Rewriting equal text would still throw the cursor to the end.
    if (_source->toPlainText() != text) setBox(text);
    refresh();
    return true;
}

void OfficeAssistantPanel::setBox(const QString& text) {
    _source->setPlainText(text);
    // textCursor() returns a copy, so the moved cursor has to be set back.
    QTextCursor cursor = _source->textCursor();
    cursor.movePosition(QTextCursor::End);
    _source->setTextCursor(cursor);
}

QString OfficeAssistantPanel::runLabel() const { return _kind.runLabel(_tool); }

QString OfficeAssistantPanel::busyLabel() const { return _kind.busyLabel(_tool); }

QString OfficeAssistantPanel::selectionNow() const {
    const std::shared_ptr<FloatingShellController> shell = _ref.get(floatingShellProvider);
    const std::optional<SelectionContext>& context = shell->state().session().context();
    return context ? context->text() : QString();
}

QString OfficeAssistantPanel::joinedMissing(const AssistantResult& result) {
    QStringList parts;
    for (const std::string& entry : result.missing()) parts.push_back(toQString(entry));
    return parts.join(u' ');
}

// useSelection() and run() set _message just before this without refreshing; that redraw is left
// to the callback given to _runner in the constructor. A failure replaces the message.
void OfficeAssistantPanel::start(OperationRunner::Body body) {
    _runner.start(std::move(body), [this](const OperationRunner::Failure& failure) {
        _message = failure.message;
        refresh();
    });
}

void OfficeAssistantPanel::refresh() {
    const bool busyNow = busy();
    header()->apply({.title = _kind.title,
                     .icon = _kind.icon,
                     .onBack = [this] {
                         // Called through a local copy, since the callback may lead to apply()
                         // replacing _arguments while it is still running.
                         auto onBack = _arguments.onBack;
                         if (onBack) onBack();
                     },
                     .actions = {helpButton()},
                     .subtitle = _kind.subtitle});
    _picker->apply({.options = optionsOf(_kind.tools()),
                    .selectedId = _tool,
                    .onSelected = [this](const QString& id) { chooseTool(id); },
                    .enabled = !busyNow,
                    .key = QStringLiteral("office-tools")});
    // An empty handler while busy leaves the capture button nothing to call.
    _capture->apply({.onPressed = busyNow ? std::function<void()>() : std::function<void()>([this] { useSelection(); }),
                     .expand = _kind.wideCapture});
    refreshWorkspace();
    WorkspaceFrame::apply(
        {.busy = busyNow, .busyLabel = busyLabel(), .status = _message, .buttons = {extraButton()}});
    _runButton->apply({.label = runLabel(),
                       .busyLabel = busyLabel(),
                       .onPressed = [this] { run(); },
                       .busy = busyNow,
                       .key = QStringLiteral("assistant-run")});
}

// The tool stays fixed during a run, so the busy label and the result shown still belong to the
// tool that was sent. Redrawing is left to toolChosen().
void OfficeAssistantPanel::chooseTool(const QString& id) {
    if (busy()) return;
    _tool = id;
    toolChosen();
}

void OfficeAssistantPanel::useSelection() {
    if (busy()) return;
    _message = QString::fromUtf8(kReadingSelectionMessage);
    start([this](OperationRunner::Operation op) { return captureTask(op); });
}

QCoro::Task<> OfficeAssistantPanel::captureTask(OperationRunner::Operation op) {
    co_await _ref.get(floatingShellProvider)->captureFromForeground();
    // op lives in the coroutine frame, so it can be tested before any member is touched; once it
    // is false, the panel must be left alone.
    if (!op) co_return;
    const QString text = selectionNow();
    if (!text.trimmed().isEmpty()) {
        // Forced, because the user asked for this selection: it replaces even edited text.
        adoptSelection(text, true);
        _message = QString::fromUtf8(_kind.capturedMessage);
    } else {
        _message = QString::fromUtf8(kNothingSelectedMessage);
    }
}

void OfficeAssistantPanel::run() {
    if (busy()) return;
    if (request().input.isEmpty()) {
        _message = QString::fromUtf8(_kind.emptyMessage);
        // No operation starts on this path, so the message has to be drawn here.
        refresh();
        return;
    }
    _message.clear();
    start([this](OperationRunner::Operation op) { return runTask(op); });
}

QCoro::Task<> OfficeAssistantPanel::runTask(OperationRunner::Operation op) {
    // A snapshot taken before the wait: showResult() gets the request that was really sent, even
    // if the box is edited meanwhile.
    const Request sent = request();
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    const AssistantResult result =
        co_await api->runAssistant(toUtf8(sent.notes), toUtf8(sent.style), toUtf8(sent.input), toUtf8(_tool));
    if (!op) co_return;
    _preview = toQString(result.previewText());
    showResult(sent, result);
}

// Not blocked while busy, so text already available can be copied during a run.
void OfficeAssistantPanel::copy() {
    const QString text = copyText();
    if (text.isEmpty()) {
        _message = QString::fromUtf8(kOfficeRunFirstMessage);
    } else {
        QGuiApplication::clipboard()->setText(text);
        _message = QString::fromUtf8(_kind.copiedMessage);
    }
    refresh();
}

}  // namespace quillon
