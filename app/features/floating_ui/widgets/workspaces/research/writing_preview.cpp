/*
 * Builds and drives the scientific writing panel: a tool works on the Original, and its result can
 * be compared, applied, copied or downloaded. The owner sends fields with the session and the
 * callbacks; apply() takes them, and refresh() derives the look from them, the Original's text box
 * and a few local flags. Work that waits runs in coroutines that hold an Operation and must test
 * it after waiting, before they touch the text or the notes, since Cancel or newer work voids it.
 * Results of a tool run come back through new fields, while _localError and _scopeNote carry the
 * view's own messages.
 */
#include "app/features/floating_ui/widgets/workspaces/research/writing_preview.h"

#include "app/core/kit/async.h"
#include "app/features/floating_ui/models/assistant_category.h"
#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/base/toggle_switch.h"
#include "app/features/floating_ui/widgets/formatted_output/export_formatted_document.h"
#include "app/features/floating_ui/widgets/overlay/action_labels.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_frame.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_pane.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace quillon {

namespace {

constexpr int kOptionLabelGap = 4;
constexpr int kTextInputMinLines = 2;
constexpr int kGuidelinesMinLines = 3;
constexpr int kTextInputMaxLines = 6;
constexpr int kButtonIconSize = 16;
const QString kGuidelinesOption = QStringLiteral("journal_guidelines");
const QString kDrafterToolId = QStringLiteral("qx_reviewer_response_drafter");
const QString kEmptySelectionCode = QStringLiteral("empty_selection");
const QString kPasteRequiredCode = QStringLiteral("paste_required");
const QString kRunFailedMessage = QStringLiteral("The writing tool could not run. Try again.");
// The note the length check writes; a later run that is sent drops it.
const QString kTooLongPrefix = QStringLiteral("This text is too long for a single polish/rewrite (");

// run() holds these tools to kMaxRewriteLength; an id left out of the list is sent at whatever
// length the Original has.
constexpr std::array kRewritingTools{"qx_scientific_proofread",  "qx_academic_polish",  "qx_scientific_rewrite",
                                     "qx_paragraph_restructure", "qx_clarity_improver", "qx_journal_style_adapter"};

// Must begin with kTooLongPrefix: sendRun() tells this note from a manuscript's or a download's by
// that prefix alone.
QString tooLongNote(qsizetype length) {
    return kTooLongPrefix + QString::number(length) +
           QStringLiteral(" characters). Choose a section under \u201CWork on\u201D, or paste a shorter excerpt (up to ") +
           QString::number(WritingPreview::kMaxRewriteLength) +
           QStringLiteral(" characters). For whole-manuscript critique, use Document Review.");
}

// A block of the body: `gap` pixels above its one child.
QWidget* spaced(QWidget* child, int gap, QWidget* parent) {
    // Hiding this box removes the gap together with the child, which is why refresh() shows and
    // hides the parentWidget() of such children and not the children themselves.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, gap, 0, 0);
    column->setSpacing(0);
    column->addWidget(child);
    return box;
}

ElidedLabel* smallLabel(const QString& text, QWidget* parent) {
    auto* label = new ElidedLabel(text, 1, parent);
    label->setTextRole(&TextStyles::labelMedium);
    label->setColorRole(&ColorScheme::onSurfaceVariant);
    return label;
}

// An absent text and an empty one count alike, so neither opens an empty line in the body.
bool shown(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// `hint` carries the text and `block` is what gets hidden; they may be the same widget. A hint
// being hidden keeps its old text, and one whose text and error flag are unchanged is not applied
// again.
void setHint(OverlayHint* hint, QWidget* block, const QString& text, bool isError, bool visible) {
    if (visible && (hint->fields().text != text || hint->fields().isError != isError)) {
        hint->apply({.text = text, .isError = isError});
    }
    OverlayChildList::setShown(block, visible);
}

// Runs a callback from a copy: it may replace this view's fields, or the view itself.
void call(const std::function<void()>& action) {
    // Invoking an empty std::function throws, and an owner may leave a callback unset.
    if (!action) return;
    const auto copy = action;
    copy();
}

}  // namespace

// Searches the table in order. An id without a row gets the biotech icon, so a tool missing here
// still shows one.
Icon WritingPreview::writingIcon(const QString& toolId) {
    static const std::array<std::pair<const char*, Icon>, 11> icons{{
        {"qx_scientific_proofread", Icon::spellcheck},
        {"qx_academic_polish", Icon::autoFixHigh},
        {"qx_scientific_rewrite", Icon::editOutlined},
        {"qx_argument_strengthener", Icon::psychologyOutlined},
        {"qx_paragraph_restructure", Icon::accountTreeOutlined},
        {"qx_clarity_improver", Icon::lightbulbOutlined},
        {"qx_abstract_writer", Icon::articleOutlined},
        {"qx_title_optimiser", Icon::title},
        {"qx_journal_style_adapter", Icon::menuBookOutlined},
        {"qx_reviewer_response_drafter", Icon::rateReviewOutlined},
        {kProtectToolId, Icon::lockOutlined},
    }};
    for (const auto& [id, icon] : icons) {
        if (toolId == QLatin1String(id)) return icon;
    }
    return Icon::biotechOutlined;
}

bool WritingPreview::isRewritingTool(const QString& toolId) {
    return std::any_of(kRewritingTools.begin(), kRewritingTools.end(),
                       [&](const char* id) { return toolId == QLatin1String(id); });
}

// Builds the body from top to bottom, then the action bar, then the opening text. Most controls
// get their texts, handlers and visibility from the refresh() at the end, so a control added here
// usually needs its part there as well.
WritingPreview::WritingPreview(ProviderContainer& ref, Fields fields, QWidget* parent)
    : WorkspaceFrame({.header = true,
                      .help = AssistantCategory::writing,
                      .bodyMargins = QMargins(kBodyPaddingX, kBodyPaddingTop, kBodyPaddingX, 0),
                      .bodySpacing = 0},
                     parent),
      _ref(ref),
      _fields(std::move(fields)),
      // Every control that starts an operation is disabled while one runs, so a press that still
      // arrives is ignored; only Cancel voids the operation under way.
      _runner([this] { refresh(); }, OperationRunner::Policy::ignoreWhileBusy),
      _manuscript(ref) {
    setObjectName(QStringLiteral("WritingPreview"));
    header()->apply({.title = QStringLiteral("Scientific Writing"),
                     .icon = Icon::biotechOutlined,
                     .actions = {helpButton()}});
    // The body's controls are measured under a style sheet of the scroll area (the buttons' sizes
    // and paddings follow from it); the panel's look depends on it.
    scrollArea()->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    QWidget* body = this->body();
    QVBoxLayout* items = bodyColumn();

    // 1. The tool, where the text came from, and the tool's options.
    std::vector<MiniAppOption> options;
    for (const WritingTool& tool : writingTools()) {
        options.push_back({.id = tool.id, .label = tool.label, .description = tool.description,
                           .icon = writingIcon(tool.id)});
    }
    // The protect entry is appended by hand, and its choice is kept in _protect, not in the
    // owner's writingToolId.
    options.push_back({.id = QString::fromLatin1(kProtectToolId),
                       .label = QString::fromUtf8(kProtectToolLabel),
                       .description = QString::fromUtf8(kProtectToolDescription),
                       .icon = writingIcon(QString::fromLatin1(kProtectToolId))});
    _picker = new MiniAppPicker({.options = std::move(options),
                                 .selectedId = writingToolById(_fields.writingToolId).id,
                                 .onSelected = [this](const QString& id) { chooseTool(id); },
                                 .key = QStringLiteral("writing-tool")},
                                body);
    _sourceLabel = new OverlayHint(body);
    _sourceLabel->setObjectName(QStringLiteral("writing-source-label"));
    // Stays empty here; rebuildOptions() fills it for the current tool.
    _optionsBox = new QWidget(body);
    auto* optionColumn = new QVBoxLayout(_optionsBox);
    optionColumn->setContentsMargins(0, 0, 0, 0);
    optionColumn->setSpacing(kItemGap);
    _group = new OverlayFormGroup({.title = QStringLiteral("Choose a tool"),
                                   .children = {_picker, _sourceLabel, _optionsBox}},
                                  body);
    items->addWidget(_group);

    // 2.–3. The Original: the editable box, or its side of the comparison.
    _originalLabel = new OverlaySectionLabel({.text = QStringLiteral("Original")}, body);
    items->addWidget(spaced(_originalLabel, kItemGap + 4, body));
    _source = new GrowingTextField(kOriginalMinLines, kOriginalMaxLines);
    _source->setObjectName(QStringLiteral("writing-source"));
    _source->setFrameShape(QFrame::NoFrame);
    _source->setPlaceholderText(QString::fromUtf8(kWritingSourceHint));
    // The callback is looked up at the time of the tap, so the one from the latest apply() is
    // used.
    _source->setOnTap([this] { call(_fields.onFieldTap); });
    _sourceCard = new OverlayCard({.child = _source, .padding = QMargins(10, 10, 10, 10)}, body);
    _sourceCard->setMinimumHeight(kOriginalMinHeight);
    _sourceCard->setMaximumHeight(kOriginalMaxHeight);
    items->addWidget(spaced(_sourceCard, kHintGap, body));
    // Takes the place of the editable card while a comparison shows; refresh() switches between
    // the two.
    _comparedOriginal = new WritingPane(body);
    _comparedOriginal->setObjectName(QStringLiteral("writing-original-compared"));
    items->addWidget(_comparedOriginal);

    // 4. Capture, Upload manuscript and Clear.
    auto* sourceActions = new QWidget(body);
    auto* row = new FlowLayout(sourceActions, 8, 6);
    row->setContentsMargins(0, 0, 0, 0);
    _capture = new CaptureSelectionButton(sourceActions);
    row->addWidget(_capture);
    _upload = makeStyledButton(QStringLiteral("Upload manuscript"), QStringLiteral("writing-upload"),
                               ButtonStyle::outlined, sourceActions);
    _upload->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    connect(_upload, &QPushButton::clicked, this, &WritingPreview::startUpload);
    row->addWidget(_upload);
    _clear = makeStyledButton(QStringLiteral("Clear"), QStringLiteral("clear-source"), ButtonStyle::outlined,
                              sourceActions);
    _clear->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    connect(_clear, &QPushButton::clicked, this, [this] {
        if (!isBusy()) clearSource();
    });
    row->addWidget(_clear);
    items->addWidget(spaced(sourceActions, kItemGap, body));

    // 5. The scope picker of a long or sectioned manuscript, else the file it came from.
    _scopes = new WritingScopePicker(_manuscript, [this](const QString& scope) { applyScope(scope); }, body);
    items->addWidget(_scopes);

    // 6.–7. The view's own lines.
    errorLine()->setObjectName(QStringLiteral("writing-local-error"));
    // The frame's own error line is placed in the body here, in a box that refresh() hides when
    // there is no error.
    items->addWidget(spaced(errorLine(), kHintGap, body));
    statusLine()->setObjectName(QStringLiteral("writing-scope-note"));
    items->addWidget(spaced(statusLine(), kHintGap, body));

    // The passphrase form of the protect mode works on the Original.
    _protection = std::make_unique<WritingProtection>(_source, body);
    items->addWidget(_protection->formBlock());

    // 8. The Revised text with its diff switch.
    _revisedBlock = new QWidget(body);
    auto* revisedColumn = new QVBoxLayout(_revisedBlock);
    revisedColumn->setContentsMargins(0, kItemGap + 4, 0, 0);
    revisedColumn->setSpacing(kHintGap);
    auto* revisedRow = new QHBoxLayout;
    revisedRow->setContentsMargins(0, 0, 0, 0);
    revisedRow->setSpacing(kItemGap);
    revisedRow->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Revised")}, _revisedBlock), 1);
    revisedRow->addWidget(smallLabel(QStringLiteral("Differences"), _revisedBlock));
    _diffSwitch = new ToggleSwitch(_revisedBlock);
    _diffSwitch->setObjectName(QStringLiteral("writing-diff"));
    revisedRow->addWidget(_diffSwitch);
    revisedColumn->addLayout(revisedRow);
    _revised = new WritingPane(_revisedBlock);
    _revised->setObjectName(QStringLiteral("writing-revised"));
    revisedColumn->addWidget(_revised);
    items->addWidget(_revisedBlock);

    // 9. Warnings.
    _warningsBlock = new QWidget(body);
    auto* warningsColumn = new QVBoxLayout(_warningsBlock);
    warningsColumn->setContentsMargins(0, kItemGap, 0, 0);
    warningsColumn->setSpacing(kHintGap);
    warningsColumn->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Warnings")}, _warningsBlock));
    _warnings = new OverlayHint(_warningsBlock);
    _warnings->setObjectName(QStringLiteral("writing-warnings"));
    warningsColumn->addWidget(_warnings);
    items->addWidget(_warningsBlock);

    // 10.–14. What the session says.
    const auto hintBlock = [&](const char* key, const QString& text) {
        // Hints with a fixed text get it here; those made with an empty one are filled by
        // setHint() in refresh().
        auto* hint = new OverlayHint({.text = text}, body);
        hint->setObjectName(QString::fromLatin1(key));
        items->addWidget(spaced(hint, kHintGap, body));
        return hint;
    };
    _replaced = hintBlock("writing-replaced", {});
    _copied = hintBlock("writing-copied", QString::fromUtf8(kWritingCopiedHint));
    _note = hintBlock("writing-note", {});
    _sessionError = hintBlock("writing-error", {});
    _paste = hintBlock("writing-paste", QString::fromUtf8(kWritingPasteHint));

    // The protect mode's result, last in the body.
    items->addWidget(_protection->previewBlock());
    items->addSpacing(kItemGap);
    // The body stands at the top of the height it is given; the action bar at the bottom.
    items->addStretch(1);

    // The action bar.
    _run = new OverlayPrimaryAction(this);
    // Has no label yet, because refresh() words it by tool and by whether a paste awaits approval.
    _apply = makeStyledButton({}, QStringLiteral("writing-apply"), ButtonStyle::filled, this);
    connect(_apply, &QPushButton::clicked, this, &WritingPreview::pressApply);
    _copy = makeStyledButton(QStringLiteral("Copy"), QStringLiteral("writing-copy"), ButtonStyle::outlined, this);
    connect(_copy, &QPushButton::clicked, this, [this] {
        if (isBusy() || !_fields.session.canCopy() || !_fields.onCopy) return;
        // Kept in a local because the call may bring new fields and so replace the function object
        // that is being run.
        const auto onCopy = _fields.onCopy;
        runDetached(onCopy());
    });
    _download = makeStyledButton(QStringLiteral("Download"), QStringLiteral("writing-download"), ButtonStyle::outlined,
                                 this);
    connect(_download, &QPushButton::clicked, this, &WritingPreview::startDownload);
    _retry = makeStyledButton(QStringLiteral("Try again"), QStringLiteral("writing-retry"), ButtonStyle::outlined,
                              this);
    connect(_retry, &QPushButton::clicked, this, &WritingPreview::startRetry);
    _cancel = makeStyledButton(QStringLiteral("Cancel"), QStringLiteral("writing-cancel"), ButtonStyle::text, this);
    connect(_cancel, &QPushButton::clicked, this, &WritingPreview::cancel);

    // Serves both as the theme listener and for the first styling, so the Original's font and the
    // two icons have one source.
    const auto restyle = [this](const Theme& theme) {
        // Dense: the card gives the padding; the size goes in the sheet, which the panel's own
        // sheet would otherwise override.
        const TextStyle& style = theme.text().bodySmall;
        _source->setFont(style.font());
        _source->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: transparent; color: %1; border: none; padding: 0px; "
                           "font-size: %2px; }")
                .arg(theme.colors().onSurface.name(QColor::HexArgb))
                .arg(style.size));
        // The box measures its lines in its font: measure again now the font changed.
        Q_EMIT _source->document()->contentsChanged();
        _clear->setIcon(Icons::icon(Icon::close, theme.colors().primary, kButtonIconSize));
        _upload->setIcon(Icons::icon(Icon::upload, theme.colors().primary, kButtonIconSize));
    };
    _themeListener = Theme::listen(restyle);
    restyle(Theme::current());

    // Opening: the Original starts as the session's selection.
    _sessionText = selectionText();
    // _sessionText is the last selection seen in the session, and _adopted the last text this view
    // put in the Original. adopt() compares the box with _adopted to learn whether the user has
    // edited it.
    _adopted = _sessionText;
    if (!_sessionText.isEmpty()) {
        // Happens before textChanged is connected further down, so it does not call refresh()
        // while the marks timer and the option controls are still missing.
        _source->setPlainText(_sessionText);
        _source->moveCursor(QTextCursor::End);
    }
    _marksTimer = new QTimer(this);
    // One shot is enough: marksDue() starts it with the time left to wait, and the refresh() it
    // fires draws the marks that were held back.
    _marksTimer->setSingleShot(true);
    connect(_marksTimer, &QTimer::timeout, this, [this] { refresh(); });
    // Clear and the comparison follow the Original as the user types.
    connect(_source, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    // Comes before refresh(), which looks the option controls up in _options to set their values.
    rebuildOptions();
    refresh();
}

WritingPreview::~WritingPreview() = default;

QString WritingPreview::selectionText() const {
    const std::optional<SelectionContext>& context = _fields.session.context();
    // No context gives an empty text, which an unforced adopt() ignores, so losing the selection
    // does not empty the Original.
    return context ? context->text() : QString();
}

// Any one of three sources blocks new work: an operation of this view, a run the owner reports, or
// the session itself. A download is not among them; it has _exporting, so the other controls stay
// usable during an export.
bool WritingPreview::isBusy() const { return _runner.busy() || _fields.runInProgress || _fields.session.isBusy(); }

QString WritingPreview::shownToolId() const {
    // The owner's tool stays chosen underneath while the protect mode is on, so code that needs
    // the real tool asks writingToolById() and not this.
    return _protect ? QString::fromLatin1(kProtectToolId) : writingToolById(_fields.writingToolId).id;
}

PanelDropDownField* WritingPreview::optionDropDown(const QString& id) const {
    const auto found = _options.find(id);
    return found == _options.end() ? nullptr : found->second.dropDown;
}

GrowingTextField* WritingPreview::optionField(const QString& id) const {
    const auto found = _options.find(id);
    return found == _options.end() ? nullptr : found->second.field;
}

QString WritingPreview::optionValue(const WritingOption& option) const {
    // The first entry with the key wins. An option the owner has not listed takes the tool's
    // default.
    for (const auto& [key, value] : _fields.writingOptions) {
        if (key == option.key) return value;
    }
    return option.defaultValue;
}

// The Original follows the session only when the selected text itself has changed. Fields that
// bring a new piece of the result or an echoed option therefore leave the user's edits alone.
void WritingPreview::apply(Fields fields) {
    _fields = std::move(fields);
    const QString text = selectionText();
    if (text != _sessionText) {
        _sessionText = text;
        adopt(text, false);
    }
    // Rebuilding on every apply() would destroy the field being typed in, since each keystroke
    // comes back as new fields.
    if (writingToolById(_fields.writingToolId).id != _optionsToolId) rebuildOptions();
    refresh();
}

// Without `force` the text is taken only if the box still holds what was last adopted. After
// adopting "abc", a new selection "xyz" replaces an untouched "abc", but an edited "abcd" stays.
// With `force` the text replaces whatever is there, and a blank one empties the box; an unforced
// blank text changes nothing.
void WritingPreview::adopt(const QString& text, bool force) {
    const QString current = _source->toPlainText();
    if (!text.trimmed().isEmpty()) {
        if (!force && current != _adopted) return;
        _adopted = text;
        // Setting an equal text again would move the caret and throw away the undo history.
        if (current != text) {
            _source->setPlainText(text);
            _source->moveCursor(QTextCursor::End);
        }
    } else if (force) {
        _adopted.clear();
        if (!current.isEmpty()) _source->clear();
    }
}

void WritingPreview::chooseTool(const QString& id) {
    if (isBusy()) return;
    if (id == QLatin1String(kProtectToolId)) {
        // The protect mode belongs to this view, so the owner is not told, and its own tool choice
        // stays as it was.
        _protect = true;
        refresh();
        return;
    }
    // Cleared and redrawn before the owner is called: choosing the tool the owner already has may
    // bring no new fields, and the view must still leave the protect mode.
    _protect = false;
    refresh();
    if (!_fields.onSelectTool) return;
    const auto onSelectTool = _fields.onSelectTool;
    onSelectTool(id);
}

// The option controls are made once per tool; echoed values are applied to them in place.
void WritingPreview::rebuildOptions() {
    // labelled() makes the label and the control children of the block, so deleting the block
    // removes both and frees their place in the layout.
    for (auto& [id, control] : _options) delete control.block;
    _options.clear();
    const WritingTool& tool = writingToolById(_fields.writingToolId);
    // Remembered so that apply() can tell when the controls belong to another tool.
    _optionsToolId = tool.id;
    auto* column = static_cast<QVBoxLayout*>(_optionsBox->layout());
    const auto labelled = [&](const WritingOption& option, QWidget* control, int topMargin) {
        auto* block = new QWidget(_optionsBox);
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, topMargin, 0, 0);
        blockColumn->setSpacing(kOptionLabelGap);
        blockColumn->addWidget(smallLabel(option.label, block));
        control->setParent(block);
        blockColumn->addWidget(control);
        column->addWidget(block);
        return block;
    };
    for (const WritingOption& option : tool.options) {
        // An option without choices gets no control, and refreshOptions() passes over it when its
        // lookup gives null.
        if (option.choices.isEmpty()) continue;
        auto* dropDown = new PanelDropDownField;
        dropDown->setObjectName(QStringLiteral("writing-option-") + option.key);
        // Filled before the signal is connected, so an index change caused by filling is not
        // reported as the user's choice.
        dropDown->setOptions(option.choices);
        const QString key = option.key;
        const QStringList choices = option.choices;
        connect(dropDown, &PanelDropDownField::currentIndexChanged, this, [this, key, choices](int index) {
            // The bounds test keeps an index such as -1 away from at(). The key and the choices
            // are captured by value, so the handler does not depend on the tool's record.
            if (isBusy() || index < 0 || index >= choices.size() || !_fields.onOptionChanged) return;
            const auto onOptionChanged = _fields.onOptionChanged;
            onOptionChanged(key, choices.at(index));
        });
        _options[key] = {.block = labelled(option, dropDown, 0), .dropDown = dropDown, .choices = choices};
    }
    for (const WritingOption& option : tool.textInputs) {
        const int minLines = option.key == kGuidelinesOption ? kGuidelinesMinLines : kTextInputMinLines;
        auto* field = new GrowingTextField(minLines, kTextInputMaxLines);
        field->setObjectName(QStringLiteral("writing-field-") + option.key);
        // Set before the connection below, so the starting value is not sent to the owner as an
        // edit.
        field->setPlainText(optionValue(option));
        field->setOnTap([this] { call(_fields.onFieldTap); });
        const QString key = option.key;
        connect(field, &QPlainTextEdit::textChanged, this, [this, key, field] {
            // Text set from the echoed state is not an edit.
            if (field->property("applying").toBool() || !_fields.onOptionChanged) return;
            const auto onOptionChanged = _fields.onOptionChanged;
            onOptionChanged(key, field->toPlainText());
        });
        _options[key] = {.block = labelled(option, field, kItemGap), .field = field, .choices = {}};
    }
}

void WritingPreview::refreshOptions() {
    const bool busy = isBusy();
    const WritingTool& tool = writingToolById(_fields.writingToolId);
    OverlayChildList::setShown(_optionsBox, !_protect && !_options.empty());
    for (const WritingOption& option : tool.options) {
        PanelDropDownField* dropDown = optionDropDown(option.key);
        if (!dropDown) continue;
        const qsizetype index = option.choices.indexOf(optionValue(option));
        // A value that is not among the choices gives -1 and shows the first choice. With choices
        // A, B and C, the value "C" shows index 2 and "X" shows index 0.
        const int shownIndex = index < 0 ? 0 : static_cast<int>(index);
        if (dropDown->currentIndex() != shownIndex) dropDown->setCurrentIndex(shownIndex);
        dropDown->setEnabled(!busy);
    }
    for (const WritingOption& option : tool.textInputs) {
        GrowingTextField* field = optionField(option.key);
        if (!field) continue;
        const QString value = optionValue(option);
        // The echo of the user's own keystroke equals the field's text: setting it again would
        // move the caret and end an input-method composition.
        if (field->toPlainText() != value) {
            // setPlainText() emits textChanged before it returns; the handler made in
            // rebuildOptions() reads this property and keeps the echo from going back to the
            // owner.
            field->setProperty("applying", true);
            field->setPlainText(value);
            field->moveCursor(QTextCursor::End);
            field->setProperty("applying", false);
        }
        field->setReadOnly(busy);
        field->setEnabled(!busy);
    }
}

void WritingPreview::refreshDiff() {
    const SelectionSession& session = _fields.session;
    if (!session.previewText()) return;
    std::pair<QString, QString> inputs{_source->toPlainText(), *session.previewText()};
    // refresh() comes here for many reasons, so an unchanged pair of Original and result keeps the
    // comparison it already has.
    if (_diffInputs && *_diffInputs == inputs) return;
    _diff = diffWords(inputs.first, inputs.second);
    _diffInputs = std::move(inputs);
    _marksDrawn.restart();
    // The marks are now up to date, so a redraw still pending from marksDue() has nothing left to
    // do.
    _marksTimer->stop();
}

// Says whether the comparison may be made now. It is held back only during a run whose marks
// already show: the first marks, and those after the run has ended, are drawn at once.
bool WritingPreview::marksDue() {
    // Comparing and laying out both marked panes costs far more than a frame for a long text:
    // doing it on every delta of a stream would stall the window.
    if (!_fields.runInProgress || !_marksShown || !_diffInputs || !_marksDrawn.isValid()) return true;
    const auto elapsed = std::chrono::milliseconds(_marksDrawn.elapsed());
    if (elapsed >= kStreamingMarksInterval) return true;
    // Waits only for the rest of the interval: 100 ms after the last drawing, the timer gets the
    // interval less 100 ms. A timer already running is not restarted, or a steady stream would
    // keep pushing the redraw away.
    if (!_marksTimer->isActive()) _marksTimer->start(kStreamingMarksInterval - elapsed);
    return false;
}

// Callers change the state first and then call this, which reads it afresh. It runs on every edit
// of the Original and every apply(), so costly steps are held back: the comparison by marksDue(),
// and the picker, hints and option fields by equality checks.
void WritingPreview::refresh() {
    const SelectionSession& session = _fields.session;
    const std::optional<SelectionContext>& context = session.context();
    const bool busy = isBusy();
    const WritingTool& tool = writingToolById(_fields.writingToolId);
    const QString toolId = shownToolId();
    const std::optional<QString>& preview = session.previewText();
    const QString original = _source->toPlainText();
    // Stricter than diffNeeded below: with a blank Original the editable box stays in place, while
    // the Revised pane can still be given its pieces.
    const bool comparing = !_protect && _fields.showWritingDiff && preview && !original.trimmed().isEmpty();
    const bool diffNeeded = !_protect && _fields.showWritingDiff && preview;
    // Has to precede the two panes below, which read _diff.
    if (diffNeeded && marksDue()) refreshDiff();
    // Set after marksDue() has read it, so that marksDue() sees the state of the previous refresh
    // and lets newly switched-on marks through without a wait.
    _marksShown = diffNeeded;

    // Starts from the present fields, which keeps the title, icon and help button given in the
    // constructor.
    OverlayHeader::Fields headerFields = header()->fields();
    headerFields.onBack = _fields.onBack;
    headerFields.subtitle = _protect ? QString::fromUtf8(kProtectToolDescription) : tool.description;
    header()->apply(std::move(headerFields));

    MiniAppPicker::Fields picker = _picker->fields();
    // `enabled` should be the opposite of `busy`, so equal values mean the picker is out of date.
    if (picker.selectedId != toolId || picker.enabled == busy) {
        picker.selectedId = toolId;
        picker.enabled = !busy;
        _picker->apply(std::move(picker));
    }
    setHint(_sourceLabel, _sourceLabel, context ? context->sourceLabel() : QString(), false, context.has_value());
    refreshOptions();

    _originalLabel->apply({.text = _protect ? QStringLiteral("Text") : QStringLiteral("Original")});
    _source->setPlaceholderText(QString::fromUtf8(_protect ? kProtectSourceHint : kWritingSourceHint));
    _source->setLineRange(_protect ? kProtectMinLines : kOriginalMinLines, kOriginalMaxLines);
    _source->setReadOnly(busy);
    OverlayChildList::setShown(_sourceCard->parentWidget(), !comparing);
    OverlayChildList::setShown(_comparedOriginal, comparing);
    if (comparing) {
        _comparedOriginal->apply({.text = original,
                                  .pieces = _diff.original,
                                  .highlightKind = DiffKind::delete_,
                                  .highlighted = false,
                                  .maxHeight = kComparedOriginalMaxHeight});
    }

    // While busy the button gets an empty callback, so a press has nothing to start.
    _capture->apply({.onPressed = busy ? std::function<void()>() : [this] { startCapture(); }});
    OverlayChildList::setShown(_clear, !original.isEmpty());
    _clear->setEnabled(!busy);
    _upload->setText(_manuscript.reading() ? QString::fromUtf8(kUploadingStatus) : QStringLiteral("Upload manuscript"));
    _upload->setEnabled(!busy);
    _scopes->refresh(busy);



    const bool revised = !_protect && preview.has_value();
    OverlayChildList::setShown(_revisedBlock, revised);
    if (revised) {
        // The switch's own value is dropped: the owner is only told of the press, and the switch
        // shows whatever showWritingDiff comes back.
        _diffSwitch->apply({.value = _fields.showWritingDiff, .onChanged = [this](bool) { call(_fields.onToggleDiff); }});
        // With differences on, the pane shows the pieces of the last comparison made, so during a
        // stream its text may trail `preview` until the marks are next due. With them off it
        // renders `preview` itself.
        _revised->apply({.text = *preview,
                         .pieces = _fields.showWritingDiff ? std::optional(_diff.revised) : std::nullopt,
                         .highlightKind = DiffKind::insert,
                         .highlighted = true,
                         .maxHeight = kRevisedMaxHeight});
    }
    const std::optional<QString>& note = session.transformNote();
    // The session's note has two possible places, and their conditions exclude each other: under
    // Warnings beside a Revised text, or on the plain note line further down when there is no
    // result or the protect mode is on.
    setHint(_warnings, _warningsBlock, note.value_or(QString()), false, revised && shown(note));
    const SelectionPhase phase = session.phase();
    setHint(_replaced, _replaced->parentWidget(),
            QStringLiteral("Replaced with ") + session.replaceMethod().value_or(QStringLiteral("a native edit")) + u'.',
            false, phase == SelectionPhase::replaced);
    OverlayChildList::setShown(_copied->parentWidget(), phase == SelectionPhase::copied);
    setHint(_note, _note->parentWidget(), note.value_or(QString()), false, shown(note) && (!preview || _protect));
    const std::optional<QString>& code = session.errorCode();
    // An absent code equals neither of the two, so an error message that comes without a code is
    // still shown.
    const bool quietCode = code == kEmptySelectionCode || code == kPasteRequiredCode;
    setHint(_sessionError, _sessionError->parentWidget(), session.errorMessage().value_or(QString()), true,
            shown(session.errorMessage()) && !quietCode);
    OverlayChildList::setShown(_paste->parentWidget(), session.needsPasteApproval());

    _protection->apply({.shown = _protect,
                        .text = selectionText(),
                        .busy = busy,
                        .preview = preview,
                        .onFieldTap = _fields.onFieldTap,
                        .onBegin = _fields.onBeginLocalAction,
                        .onResult = _fields.onLocalResult,
                        .onError = _fields.onLocalError});

    // The action bar, and the view's own two lines in the body.
    const bool replaces = _protect || tool.replacesSelection;
    WorkspaceFrame::apply(
        {.busy = busy,
         .busyLabel = _manuscript.reading() ? QString::fromUtf8(kReadingManuscriptBanner) : ActionLabels::writingBusy(toolId),
         .status = _scopeNote,
         .error = _localError.isEmpty() ? std::nullopt : std::optional(_localError),
         .buttons = {{.view = _apply, .enabled = replaces && session.canApplyToSelection()},
                     {.view = _copy, .enabled = session.canCopy()},
                     {.view = _download, .enabled = !_exporting && !_protect},
                     {.view = _retry}}});
    // The boxes around the two lines are hidden along with them, or their gaps would remain.
    OverlayChildList::setShown(errorLine()->parentWidget(), !_localError.isEmpty());
    OverlayChildList::setShown(statusLine()->parentWidget(), !_scopeNote.isEmpty());
    _run->apply({.label = ActionLabels::writing(toolId),
                 .busyLabel = ActionLabels::writingBusy(toolId),
                 .onPressed = [this] { startRun(); },
                 .busy = busy,
                 .tonal = true,
                 .key = QStringLiteral("writing-run")});
    // The protect mode has no row: writing the encrypted text back over the selection is its point.
    const bool paste = session.needsPasteApproval();
    // A tool that replaces reads "Confirm paste" while approval is pending and "Replace Selection"
    // otherwise. One that does not reads "Copy only" on a button that stays disabled.
    _apply->setText(replaces ? (paste ? QStringLiteral("Confirm paste") : QStringLiteral("Replace Selection"))
                             : QStringLiteral("Copy only"));
    std::vector<QWidget*> actions{_apply, _copy};
    // The list of actions and the visibility set below must agree: Download appears in both only
    // with a result outside the protect mode.
    if (!_protect && preview) actions.push_back(_download);
    if (!_protect) actions.push_back(_retry);
    actions.push_back(_cancel);
    OverlayChildList::setShown(_download, !_protect && preview.has_value());
    OverlayChildList::setShown(_retry, !_protect);
    actionBar()->apply({.actions = std::move(actions), .primary = _protect ? nullptr : _run, .busyBanner = busyBanner()});
    OverlayChildList::setShown(_run, !_protect);
}

void WritingPreview::pressApply() {
    const bool replaces = _protect || writingToolById(_fields.writingToolId).replacesSelection;
    const SelectionSession& session = _fields.session;
    if (isBusy() || !replaces || !session.canApplyToSelection()) return;
    // One button serves two steps, chosen by the same test that words its label in refresh(), so
    // the press does what the button says.
    const auto action = session.needsPasteApproval() ? _fields.onConfirmPaste : _fields.onApply;
    if (action) runDetached(action());
}

// Emptying both remembered texts makes the next selection count as new even if it equals the
// earlier one. The empty box then matches _adopted, so an unforced adopt() will take it.
void WritingPreview::clearSource() {
    _adopted.clear();
    _sessionText.clear();
    dropManuscript();
    _localError.clear();
    _source->clear();
    refresh();
    // Told last, when the view is already consistent, because the owner may answer with new fields
    // at once.
    call(_fields.onClearSource);
}

void WritingPreview::startCapture() {
    if (isBusy()) return;
    // A capture that fails found nothing to work on.
    _runner.start([this](OperationRunner::Operation op) { return captureSelection(op); },
                  [this](const OperationRunner::Failure&) { _localError = QString::fromUtf8(kNothingSelectedMessage); });
}

void WritingPreview::startRun() {
    // The protect mode works through its own form, so neither a run nor a retry starts there.
    if (isBusy() || _protect) return;
    _runner.start([this](OperationRunner::Operation op) { return run(op); },
                  [this](const OperationRunner::Failure& failure) { failRun(failure); });
}

void WritingPreview::startRetry() {
    if (isBusy() || _protect) return;
    _runner.start([this](OperationRunner::Operation op) { return retry(op); },
                  [this](const OperationRunner::Failure& failure) { failRun(failure); });
}

void WritingPreview::failRun(const OperationRunner::Failure&) {
    // What went wrong with the tool's run itself the session says; this is the shell's hand-over
    // failing, which has no words of its own for the user.
    _localError = kRunFailedMessage;
}

void WritingPreview::startDownload() {
    const std::optional<QString>& preview = _fields.session.previewText();
    if (isBusy() || _exporting || _protect || !preview || preview->trimmed().isEmpty()) return;
    const WritingTool& tool = writingToolById(_fields.writingToolId);
    // Raised before the export starts: should the coroutine finish without waiting, its own reset
    // must come after this and not before.
    _exporting = true;
    // watch() ties the export to the runner without making the view busy, so later work can void
    // its outcome but need not wait for it.
    runDetached(downloadRevised(_runner.watch(), tool.id, *preview, tool.label));
    refresh();
}

void WritingPreview::cancel() {
    // Results of what this view was awaiting are dropped from now on.
    _manuscript.stopReading();
    // A voided read() no longer touches the manuscript, which is why the reading flag is ended
    // separately above; otherwise the upload button would keep its uploading text.
    _runner.cancel();
    refresh();
    if (_fields.onCancel) {
        const auto onCancel = _fields.onCancel;
        runDetached(onCancel());
    }
}

QCoro::Task<> WritingPreview::captureSelection(OperationRunner::Operation op) {
    // Copied because new fields may replace the callback while the capture is awaited. Without a
    // callback the answer stays empty and counts as nothing selected.
    const auto capture = _fields.onCaptureSource;
    QString answer;
    if (capture) answer = co_await capture();
    // Tested before any member is touched, since the view may be gone or the capture cancelled by
    // now.
    if (!op) co_return;
    if (answer.trimmed().isEmpty()) {
        _localError = QString::fromUtf8(kNothingSelectedMessage);
    } else {
        _localError.clear();
        // The captured text is not part of the loaded manuscript, so its scopes must go. An empty
        // capture does not get here and leaves both the manuscript and the Original as they were.
        dropManuscript();
        adopt(answer, true);
    }
}

QCoro::Task<> WritingPreview::run(OperationRunner::Operation op) {
    const QString toolId = writingToolById(_fields.writingToolId).id;
    // No value means nothing is sent, while an empty string is a real request, used by the
    // drafter. Every path below either sets this or leaves a message for the user.
    std::optional<QString> text;
    if (toolId == kDrafterToolId && _source->toPlainText().trimmed().isEmpty()) {
        // The drafter may run on its reviewer comments alone; the shell captures once and checks
        // those itself.
        text = QString();
    } else {
        if (_source->toPlainText().trimmed().isEmpty()) {
            const auto capture = _fields.onCaptureSource;
            QString answer;
            if (capture) answer = co_await capture();
            if (!op) co_return;
            // Forced, so a blank answer leaves the box empty, and the length test below then
            // reports that nothing is selected.
            adopt(answer, true);
        }
        // The length ignores white space at both ends, yet the text goes out as it stands: "  abc
        // " counts as 3 and is sent with its spaces. A length equal to the limit still passes.
        const qsizetype length = _source->toPlainText().trimmed().size();
        if (isRewritingTool(toolId) && length > kMaxRewriteLength) {
            _scopeNote = tooLongNote(length);
        } else if (length > 0) {
            text = _source->toPlainText();
        } else {
            // Sending a blank text would only capture again and fail out of sight.
            _localError = QString::fromUtf8(kNothingSelectedMessage);
        }
    }
    if (text) {
        auto send = sendRun(*text);
        co_await std::move(send);
    }
}

// Unlike run(), this captures first even when the Original has text. A fresh selection replaces
// that text, and an empty answer falls back to it.
QCoro::Task<> WritingPreview::retry(OperationRunner::Operation op) {
    const auto capture = _fields.onCaptureSource;
    QString answer;
    if (capture) answer = co_await capture();
    if (!op) co_return;
    if (!answer.trimmed().isEmpty()) adopt(answer, true);
    if (_source->toPlainText().trimmed().isEmpty()) {
        _localError = QString::fromUtf8(kNothingSelectedMessage);
    } else {
        // Try again takes the text as it is: no length limit.
        auto send = sendRun(_source->toPlainText());
        co_await std::move(send);
    }
}

QCoro::Task<> WritingPreview::sendRun(QString text) {
    // A run that is sent makes the earlier error and too-long note stale.
    _localError.clear();
    // A note from the manuscript or from a download does not have this prefix and stays.
    if (_scopeNote.startsWith(kTooLongPrefix)) _scopeNote.clear();
    // Drawn before the hand-over, so the stale lines are gone while the run is still going.
    refresh();
    // The copy lives in the coroutine for the whole wait, during which the owner may well send new
    // fields.
    const auto onRun = _fields.onRun;
    if (onRun) co_await onRun(std::move(text));
}

QCoro::Task<> WritingPreview::downloadRevised(OperationRunner::Operation op, QString stem, QString text,
                                              QString title) {
    // The view's life is watched apart from `op`, because a void `op` with the view still alive
    // must still end the exporting state.
    const QPointer<WritingPreview> self(this);
    std::optional<FormattedExportOutcome> outcome;
    try {
        outcome = co_await exportFormattedDocument(this, _ref, std::move(stem), std::move(text), std::move(title));
    } catch (...) {
        // A throw becomes a failed outcome here, so the code below still runs and Download is
        // enabled again.
        outcome = FormattedExportOutcome{.message = QString::fromLatin1(kExportFailedMessage), .failed = true};
    }
    if (!self) co_return;
    // Reset ahead of the test of `op`; a cancelled export would otherwise leave Download disabled
    // for good.
    _exporting = false;
    // A run, capture or Cancel since the press makes the outcome stale.
    if (outcome && op) {
        // What an earlier download said no longer holds, on whichever line it stands.
        if (_downloadMessage) {
            if (_scopeNote == *_downloadMessage) _scopeNote.clear();
            if (_localError == *_downloadMessage) _localError.clear();
        }
        (outcome->failed ? _localError : _scopeNote) = outcome->message;
        // Remembered so that the next download can find and clear this message without wiping a
        // line that something else has written since.
        _downloadMessage = outcome->message;
    }
    refresh();
}

// The note is cleared too, because it may describe the manuscript or scope that is being
// forgotten.
void WritingPreview::dropManuscript() {
    _manuscript.drop();
    _scopeNote.clear();
}

void WritingPreview::applyScope(const QString& scope) {
    if (isBusy()) return;
    // The text of the new scope replaces the Original, including edits the user made to the
    // earlier one.
    adoptManuscript(_manuscript.choose(scope));
    refresh();
}

void WritingPreview::adoptManuscript(const WritingManuscript::Outcome& outcome) {
    // The two parts are independent: a failed reading brings a note that says why and no text, so
    // the Original stays.
    if (outcome.note) _scopeNote = *outcome.note;
    if (outcome.original) adopt(*outcome.original, true);
}

void WritingPreview::startUpload() {
    if (isBusy()) return;
    // The dialog holds nothing back and the view is not busy while it is open: an action taken
    // meanwhile makes the pick stale, and so does a second press; the press voids a download's
    // outcome as any other action does.
    _runner.cancel();
    // The watch is taken after the cancel above; taken before it, this press would void its own
    // pick.
    runDetached(pickManuscript(_runner.watch()));
}

QCoro::Task<> WritingPreview::pickManuscript(OperationRunner::Operation op) {
    const QPointer<WritingPreview> self(this);
    const std::optional<QString> path = co_await _manuscript.pick();
    // `self` comes first because isBusy() reads the view. The busy test adds what `op` cannot
    // tell: a run the owner started while the dialog was open. A cancelled dialog gives no path
    // and ends here without a message.
    if (!self || !op || !path || path->isEmpty() || isBusy()) co_return;
    _localError.clear();
    // Called before the runner starts, so that reading() already holds when the busy state is
    // first drawn and the banner names the reading and not a tool.
    _scopeNote = _manuscript.beginReading(*path);
    _runner.start([this, file = *path](OperationRunner::Operation reading) { return readManuscript(reading, file); });
}

QCoro::Task<> WritingPreview::readManuscript(OperationRunner::Operation op, QString path) {
    auto reading = _manuscript.read(op, std::move(path));
    const WritingManuscript::Outcome outcome = co_await std::move(reading);
    // A void operation leaves an empty outcome and perhaps no view at all, so nothing below may
    // run.
    if (!op) co_return;
    adoptManuscript(outcome);
    // Without a new Original the session's selection is still the source, so the owner must not be
    // asked to clear it.
    if (!outcome.original) co_return;
    refresh();
    // The manuscript is the source now: the captured selection must not take a rewritten section.
    call(_fields.onClearSource);
}

}  // namespace quillon
