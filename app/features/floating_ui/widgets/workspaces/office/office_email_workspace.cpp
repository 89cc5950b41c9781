/*
 * Turns an e-mail in a box into a draft that takes its place, and remembers the e-mail so that the
 * draft can be written again. request() gathers instructions, style and input for a run;
 * showResult() puts the reply into the box and records both the text sent and the draft received.
 * emailInput() compares the box with that record to decide which text the next run works on.
 * retry() joins a fresh capture and a rerun in one operation. Whatever changes the state leaves
 * the widgets to refreshWorkspace().
 */
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/workspaces/office/office_email_workspace.h"

#include "app/core/api/records/assistant_result.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/kit/text.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/overlay/action_labels.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/text_styles.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/providers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

OfficeEmailWorkspace::OfficeEmailWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : OfficeAssistantPanel(
          ref, std::move(arguments),
          {.objectName = QStringLiteral("office-email-panel"),
           .title = QStringLiteral("Correspondence"),
           .icon = Icon::mailOutlined,
           .subtitle = QStringLiteral("Select the email text, write a draft, then copy it. You send it yourself."),
           .tools = emailTools,
           .runLabel = ActionLabels::email,
           .busyLabel = ActionLabels::emailBusy,
           .capturedMessage = kEmailCapturedMessage,
           .emptyMessage = kEmailEmptyMessage,
           .copiedMessage = kEmailCopiedMessage,
           .copyLabel = QStringLiteral("Copy draft"),
           .wideCapture = false},
          parent),
      _style(kDefaultEmailStyle) {
    // Called from here and not from the base constructor, where virtual calls would not yet reach
    // this class's overrides. The body must exist before finish() adds the status line and the
    // action bar.
    build();
    finish([this] {
        _retryButton = makeStyledButton(QStringLiteral("Try again"), QStringLiteral("office-retry"),
                                        ButtonStyle::outlined, this);
        connect(_retryButton, &QPushButton::clicked, this, [this] { retry(); });
        return _retryButton;
    });
}

void OfficeEmailWorkspace::build() {
    QWidget* body = this->body();
    QVBoxLayout* column = bodyColumn();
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
    // The options were added in the order of emailStyles(), so an index leads straight to its
    // style. The range check covers an index that names no entry, such as -1, before the cast to
    // an unsigned type.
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

// Derives the widgets from _tool, _style, _showingDraft and busy(). The style controls show for
// the tone tool alone, although request() passes _style along with whichever tool runs.
void OfficeEmailWorkspace::refreshWorkspace() {
    const bool busyNow = busy();
    _toolHint->apply({.text = emailToolHint(_tool)});
    const bool tone = _tool == u"email_tone";
    _styleLabel->setVisible(tone);
    _styleField->setVisible(tone);
    _styleField->setEnabled(!busyNow);
    const auto& styles = emailStyles();
    // The field is set from _style, not the reverse, so the default style shows too. A value found
    // in no entry leaves the field as it is.
    for (std::size_t i = 0; i < styles.size(); ++i) {
        if (styles[i].value == _style) _styleField->setCurrentIndex(static_cast<int>(i));
    }
    _sourceLabel->apply({.text = _showingDraft ? QStringLiteral("Draft") : QStringLiteral("Email")});
    _source->setEnabled(!busyNow);
}

// A new selection ends the draft state: the label reads Email again and copyText() has nothing to
// give until the next run. From here emailInput() takes the box, while the stored text still
// counts in the first check of retryTask().
void OfficeEmailWorkspace::selectionAdopted(const QString& text) {
    _showingDraft = false;
    _draftText.clear();
    _draftInput = text;
}

// Say e-mail E gave draft D. While the box still holds exactly D, this answers E, so a rerun does
// not rewrite its own output. Once the user changes a single character of D, the edited text is
// the input. A blank stored e-mail also falls back to the box.
QString OfficeEmailWorkspace::emailInput() const {
    const QString box = _source->toPlainText();
    if (_showingDraft && box == _draftText && !_draftInput.trimmed().isEmpty()) return _draftInput.trimmed();
    return box.trimmed();
}

OfficeAssistantPanel::Request OfficeEmailWorkspace::request() const {
    return {.notes = _notes->toPlainText().trimmed(), .style = _style, .input = emailInput()};
}

// What is stored is the input that was sent, not the box. After a second run on an untouched draft
// that is still the first e-mail, so reruns do not drift from it.
void OfficeEmailWorkspace::showResult(const Request& sent, const AssistantResult& result) {
    _draftInput = sent.input;
    _draftText = _preview;
    _showingDraft = true;
    // The draft counts as text the panel placed, which lets adoptSelection() tell it from a user's
    // own changes.
    _lastPlaced = _preview;
    setBox(_preview);
    _message = QString::fromUtf8(kEmailDraftMessage);
    const QString missing = joinedMissing(result);
    if (!missing.isEmpty()) _message += u' ' + missing;
}

WorkspaceFrame::Button OfficeEmailWorkspace::extraButton() const { return {.view = _retryButton}; }

// Answers the box and not _preview, so the user's edits to the draft are copied too. Before there
// is a draft the answer is empty, which keeps the received e-mail from being copied as one.
QString OfficeEmailWorkspace::copyText() const {
    return _showingDraft ? _source->toPlainText().trimmed() : QString();
}

void OfficeEmailWorkspace::chooseStyle(const QString& style) {
    if (busy()) return;
    _style = style;
    refresh();
}

void OfficeEmailWorkspace::retry() {
    if (busy()) return;
    _message = QString::fromUtf8(kReadingSelectionMessage);
    start([this](OperationRunner::Operation op) { return retryTask(op); });
}

QCoro::Task<> OfficeEmailWorkspace::retryTask(OperationRunner::Operation op) {
    co_await _ref.get(floatingShellProvider)->captureFromForeground();
    if (!op) co_return;
    const QString text = selectionNow();
    // Forced, because the user asked for a new reading: the selection replaces even typed text.
    // With nothing selected the box stays and the rerun uses what is there.
    if (!text.trimmed().isEmpty()) adoptSelection(text, true);
    // Nothing captured, typed or remembered. If the user merely emptied a box that held a draft,
    // the remembered e-mail lets this check pass, and the next one answers that the box is empty.
    if (_source->toPlainText().trimmed().isEmpty() && _draftInput.trimmed().isEmpty()) {
        _message = QString::fromUtf8(kRetryNothingMessage);
        co_return;
    }
    if (emailInput().isEmpty()) {
        _message = QString::fromUtf8(kEmailEmptyMessage);
        co_return;
    }
    // The reading message has to go before the run's own wait starts. Awaiting runTask() with the
    // same op keeps busy set without a gap from the capture to the reply.
    _message.clear();
    refresh();
    co_await runTask(op);
}

}  // namespace quillon
