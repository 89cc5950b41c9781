/*
 * Shows a selection session and turns presses into calls of the actions in Fields. The constructor
 * makes the children once and ends in apply(), which stores newer fields and derives the texts,
 * the visible blocks and the enabled buttons from them. The handlers read _fields when pressed,
 * not when connected, so they follow the latest apply() and test its state again before acting.
 * writeBackFor() holds the write-back rule for both sides: apply() draws the button from it, and
 * pressWriteBack() picks the action from it.
 */
#include "app/features/floating_ui/widgets/shell/selection_workbench.h"

#include "app/features/floating_ui/widgets/base/content_scroll_area.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/shell/ask_text_holder.h"
#include "app/features/floating_ui/widgets/shell/workbench_text_pane.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

namespace {

// A block of the body: `gap` pixels above its children, which follow one another `spacing` apart.
QWidget* block(QWidget* parent, int gap, std::initializer_list<std::pair<QWidget*, int>> children) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    // The gap is the box's own top margin, so hiding the box removes the gap with it and hidden
    // blocks leave no holes in the column.
    column->setContentsMargins(0, gap, 0, 0);
    column->setSpacing(0);
    for (const auto& [child, before] : children) {
        if (before > 0) column->addSpacing(before);
        column->addWidget(child);
    }
    return box;
}

// An absent preview and an empty one both count as none. Once this is true, previewText() can be
// dereferenced, as apply() does.
bool hasPreview(const SelectionSession& session) {
    return session.previewText() && !session.previewText()->isEmpty();
}

// An unset action does nothing, so callers need not test for one. Callers make this their last
// step, since the view's state may have changed when it returns.
void run(const std::function<void()>& action) {
    if (!action) return;
    // The action may replace this view's fields (or the view itself).
    const auto copy = action;
    copy();
}

}  // namespace

// Works out label, enabled state and route from the session alone, without touching the view. For
// example, a copied preview in an app without native replace, while not busy, gives "Confirm
// paste", enabled, by the paste route; with native replace it gives "Replace" by the native route.
SelectionWorkbench::WriteBack SelectionWorkbench::writeBackFor(const SelectionSession& session, bool busy) {
    // After a copy the preview can still go back into the document, whether or not the
    // session's own rules (which look at phase `preview`) still offer it.
    if (session.phase() == SelectionPhase::copied && hasPreview(session) && session.hasSelection()) {
        // context() is optional, which is why hasSelection() is asked before it is dereferenced
        // here.
        const bool native = session.context()->canNativeReplace();
        return {native ? QStringLiteral("Replace") : QStringLiteral("Confirm paste"), !busy, !native};
    }
    // In the other cases the session decides: a pending paste question sets both label and route,
    // and canApplyToSelection() sets whether the button is enabled.
    const bool paste = session.needsPasteApproval();
    return {paste ? QStringLiteral("Confirm paste") : QStringLiteral("Replace"), !busy && session.canApplyToSelection(),
            paste};
}

SelectionWorkbench::SelectionWorkbench(AskTextHolder* askText, Fields fields, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SelectionWorkbench"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new OverlayHeader(this);
    column->addWidget(_header);

    auto* scroll = new ContentScrollArea(this);
    auto* body = new QWidget;
    auto* items = new QVBoxLayout(body);
    items->setContentsMargins(kBodyPaddingX, kBodyPaddingTop, kBodyPaddingX, kBodyPaddingBottom);
    items->setSpacing(0);

    // 1. The captured text.
    auto* selectedCaption = new OverlaySectionLabel({.text = QStringLiteral("Selected text")}, body);
    _selectionPane = new WorkbenchTextPane(WorkbenchTextPane::Kind::plain, body);
    _selectionPane->setObjectName(QStringLiteral("workbench-selection"));
    items->addWidget(selectedCaption);
    items->addSpacing(kCaptionGap);
    items->addWidget(_selectionPane);

    // 2. Capture again.
    _capture = new CaptureSelectionButton(body);
    items->addSpacing(kItemGap);
    items->addWidget(_capture, 0, Qt::AlignLeft);

    // 3. The question (Ask only).
    auto* askLabel = new ElidedLabel(QStringLiteral("Ask AI"));
    askLabel->setTextRole(&TextStyles::labelMedium);
    askLabel->setColorRole(&ColorScheme::onSurfaceVariant);
    // Made without a parent: block() adds it to a layout, which moves it into the block's box.
    _askField = new QLineEdit;
    _askField->setObjectName(QStringLiteral("workbench-ask"));
    _askField->setAccessibleName(QStringLiteral("Ask AI"));
    // The filter sees a mouse press before the field does; eventFilter() reports it as onFieldTap.
    _askField->installEventFilter(this);
    connect(_askField, &QLineEdit::returnPressed, this, &SelectionWorkbench::submitAsk);
    // Copies the callback before calling it, as run() does, because handling the edit may bring an
    // apply() that replaces _fields.
    const auto edited = [this](const QString& text) {
        const auto onAskChanged = _fields.onAskChanged;
        if (onAskChanged) onAskChanged(text);
    };
    // With a holder, the holder is given the field and the callback. Without one, textEdited is
    // used, which fires for the user's edits but not for setText().
    if (askText) {
        askText->bind(_askField, edited);
    } else {
        connect(_askField, &QLineEdit::textEdited, this, edited);
    }
    _askBlock = block(body, kItemGap, {{askLabel, 0}, {_askField, 4}});
    items->addWidget(_askBlock);

    // 4. The preview.
    auto* previewCaption = new OverlaySectionLabel({.text = QStringLiteral("Preview")});
    _previewPane = new WorkbenchTextPane(WorkbenchTextPane::Kind::markup);
    _previewPane->setObjectName(QStringLiteral("workbench-preview"));
    _previewBlock = block(body, kItemGap, {{previewCaption, 0}, {_previewPane, kCaptionGap}});
    items->addWidget(_previewBlock);

    // 5.–9. The hints.
    _note = new OverlayHint;
    _note->setObjectName(QStringLiteral("workbench-note"));
    // Each hint sits alone in its own block, because apply() reaches the block through the hint's
    // parentWidget() and hides hint and gap together. Putting two hints in one block would make
    // them show and hide as one.
    items->addWidget(block(body, kHintGap, {{_note, 0}}));
    _error = new OverlayHint;
    _error->setObjectName(QStringLiteral("workbench-error"));
    items->addWidget(block(body, kHintGap, {{_error, 0}}));
    _replaced = new OverlayHint;
    _replaced->setObjectName(QStringLiteral("workbench-replaced"));
    items->addWidget(block(body, kHintGap, {{_replaced, 0}}));
    _copied = new OverlayHint({.text = QString::fromUtf8(kWorkbenchCopiedHint)});
    _copied->setObjectName(QStringLiteral("workbench-copied"));
    items->addWidget(block(body, kHintGap, {{_copied, 0}}));
    _paste = new OverlayHint({.text = QString::fromUtf8(kWorkbenchPasteHint)});
    _paste->setObjectName(QStringLiteral("workbench-paste"));
    items->addWidget(block(body, kHintGap, {{_paste, 0}}));

    scroll->setContent(body);
    column->addWidget(scroll);
    // The body is as tall as its items; the action bar stays at the bottom of the panel.
    column->addStretch(1);

    // The action bar.
    _banner = new OverlayBusyBanner({.label = QString::fromUtf8(kWorkbenchBusyLabel)}, this);
    _run = new OverlayPrimaryAction(this);
    _writeBack = makeStyledButton(QString(), QStringLiteral("workbench-write-back"), ButtonStyle::filled, this);
    connect(_writeBack, &QPushButton::clicked, this, &SelectionWorkbench::pressWriteBack);
    _copy = makeStyledButton(QString(), QStringLiteral("workbench-copy"), ButtonStyle::outlined, this);
    _copy->setText(QStringLiteral("Copy"));
    connect(_copy, &QPushButton::clicked, this, [this] {
        // Tested again at the press, against the fields then held, although apply() also disables
        // the button in these cases.
        if (!isBusy() && _fields.session.canCopy()) run(_fields.onCopy);
    });
    _retry = makeStyledButton(QString(), QStringLiteral("workbench-retry"), ButtonStyle::outlined, this);
    _retry->setText(QStringLiteral("Try again"));
    connect(_retry, &QPushButton::clicked, this, [this] {
        if (!isBusy()) run(_fields.onRetry);
    });
    _cancel = makeStyledButton(QString(), QStringLiteral("workbench-cancel"), ButtonStyle::text, this);
    _cancel->setText(QStringLiteral("Cancel"));
    connect(_cancel, &QPushButton::clicked, this, [this] {
        // Asks for the phase, not isBusy(), so a run that is still streaming can be cancelled.
        if (_fields.session.phase() != SelectionPhase::replacing) run(_fields.onCancel);
    });
    _actions = new OverlayActions(this);
    column->addWidget(_actions);

    // Comes last because apply() uses the children made above.
    apply(std::move(fields));
}

// The field is a child and is deleted only in the QWidget base destructor, after this class's
// members are gone. Taking the filter off here keeps the field's last events from coming back to
// this view.
SelectionWorkbench::~SelectionWorkbench() { _askField->removeEventFilter(this); }

// Falls back in steps: a given title that is not empty, then the category's label, then
// "Selection".
QString SelectionWorkbench::title() const {
    if (_fields.title && !_fields.title->isEmpty()) return *_fields.title;
    if (_fields.category) return categoryLabel(*_fields.category);
    return QStringLiteral("Selection");
}

void SelectionWorkbench::apply(Fields fields) {
    // Stored first: isBusy() and title() read _fields, and the references below point into it, so
    // nothing later in this method may replace it.
    _fields = std::move(fields);
    const SelectionSession& session = _fields.session;
    const std::optional<SelectionContext>& context = session.context();
    const bool busy = isBusy();

    // No category, or a category whose icon name is not known, gives the edit icon.
    const Icon icon = _fields.category
        ? Icons::fromName(assistantCategoryInfo(*_fields.category).icon).value_or(Icon::editOutlined)
        : Icon::editOutlined;
    _header->apply({.title = title(),
                    .icon = icon,
                    .onBack = _fields.onBack,
                    .subtitle = context ? context->sourceLabel() : QString::fromUtf8(kWorkbenchNoSelectionSubtitle)});

    // A long selection is laid out once per capture, not once per streamed delta.
    if (!_contextShown || context != _shownContext) {
        // The flag is for the first apply(). Without a capture, context equals the still empty
        // _shownContext, so the comparison alone would skip the pane and the instruction would not
        // appear.
        _contextShown = true;
        _shownContext = context;
        const bool empty = !context || context->text().isEmpty();
        _selectionPane->apply({.text = empty ? QString::fromUtf8(kWorkbenchInstruction) : context->text()});
    }

    // While busy the button gets an empty action. Otherwise it runs the same onRetry as "Try
    // again".
    _capture->apply({.onPressed = busy ? std::function<void()>() : _fields.onRetry});
    // An optional without a value does not equal askAi, so a workbench without a category hides
    // the question too.
    OverlayChildList::setShown(_askBlock, _fields.category == AssistantCategory::askAi);

    const bool withPreview = hasPreview(session);
    OverlayChildList::setShown(_previewBlock, withPreview);
    // The pane is set only when there is text; a hidden pane keeps its former text until the next
    // preview.
    if (withPreview) _previewPane->apply({.text = *session.previewText(), .highlighted = true});

    // Shows or hides the hint's whole block. An absent text and an empty one both hide it, and the
    // view then keeps its old text unseen.
    const auto hint = [](OverlayHint* view, const std::optional<QString>& text, bool isError) {
        const bool shown = text.has_value() && !text->isEmpty();
        if (shown) view->apply({.text = *text, .isError = isError});
        OverlayChildList::setShown(view->parentWidget(), shown);
    };
    hint(_note, session.transformNote(), false);
    // The host's paste question is a question, not a failure.
    hint(_error, session.errorMessage(), session.phase() != SelectionPhase::awaitingPasteApproval);
    // Without a method name the hint reads "Replaced with a native edit."; outside phase
    // `replaced` there is no text, so the block hides.
    hint(_replaced,
         session.phase() == SelectionPhase::replaced
             ? std::optional<QString>(QStringLiteral("Replaced with ") +
                                      session.replaceMethod().value_or(QStringLiteral("a native edit")) + u'.')
             : std::nullopt,
         false);
    // These two hints had their text set in the constructor, so only their visibility changes
    // here.
    OverlayChildList::setShown(_copied->parentWidget(), session.phase() == SelectionPhase::copied);
    OverlayChildList::setShown(_paste->parentWidget(), session.needsPasteApproval());

    _banner->apply({.label = QString::fromUtf8(kWorkbenchBusyLabel), .visible = busy});
    _run->apply({.label = QStringLiteral("Get answer"),
                 .busyLabel = QString::fromUtf8(kWorkbenchBusyLabel),
                 .onPressed = _fields.onRun,
                 .busy = busy,
                 .tonal = true,
                 .key = QStringLiteral("workbench-run")});
    // While an answer streams, the phase may already be `preview` with runInProgress still true.
    // Then busy is true, so write back, copy and retry are disabled and Cancel stays enabled.
    const WriteBack writeBack = writeBackFor(session, busy);
    _writeBack->setText(writeBack.label);
    _writeBack->setEnabled(writeBack.enabled);
    _copy->setEnabled(!busy && session.canCopy());
    _retry->setEnabled(!busy);
    _cancel->setEnabled(session.phase() != SelectionPhase::replacing);
    // The same button objects are handed over at each apply(), so their connections and the states
    // set just above stay with them.
    _actions->apply({.actions = {_writeBack, _copy, _retry, _cancel}, .primary = _run, .busyBanner = _banner});
}

// Enter reaches the field whatever state the buttons are in, so the busy test has to be made here.
void SelectionWorkbench::submitAsk() {
    if (isBusy()) return;
    run(_fields.onRun);
}

// Works the rule out again from the fields held now, so the action run matches the label last
// drawn from them: "Confirm paste" runs onConfirmPaste, "Replace" runs onReplace.
void SelectionWorkbench::pressWriteBack() {
    const WriteBack writeBack = writeBackFor(_fields.session, isBusy());
    if (!writeBack.enabled) return;
    run(writeBack.paste ? _fields.onConfirmPaste : _fields.onReplace);
}

bool SelectionWorkbench::eventFilter(QObject* watched, QEvent* event) {
    // The press is only reported, not consumed: the base filter returns false, so the field still
    // takes focus and places its cursor.
    if (watched == _askField && event->type() == QEvent::MouseButtonPress) run(_fields.onFieldTap);
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillon
