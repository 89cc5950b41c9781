/*
 * Turns pasted or captured text into a slide outline drafted by the backend, lets the user edit
 * it, and has the backend render it as a PowerPoint file to save or open. Text reaches the source
 * box by typing, by seed or by a capture; startDraft copies the inputs and draftTask fills the
 * title, outline, slide count and note, which startExport, exportTask and renderTask then work
 * from. Two states hold actions back: the runner's busy state and _capturing, which covers a
 * capture outside the runner. Handlers change members and refresh carries them to the widgets, so
 * a change without a following refresh stays invisible.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_studio_panel.h"

#include "app/core/api/brindlex_api.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/kit/text.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/documents/presentation_save_name.h"
#include "app/features/documents/presentation_template_look.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_step.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_picker.h"
#include "app/features/floating_ui/widgets/workspaces/studios/studio_file_export.h"
#include "app/providers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace quillon {

namespace {

constexpr int kSourceMinLines = 3;
constexpr int kSourceMaxLines = 5;
// Two lines even when empty: the hint wraps at the panel's width and one line would cut it.
constexpr int kGuidanceMinLines = 2;
// Equal to the minimum, so the guidance box keeps its height, while the source and outline boxes
// can grow.
constexpr int kGuidanceMaxLines = 2;
constexpr int kOutlineMinLines = 5;
constexpr int kOutlineMaxLines = 10;
constexpr int kStepGap = 8;
// The steps stand 8 apart; the messages and the outline step stand 10 from what precedes them.
constexpr int kExtraGap = 2;
constexpr int kRowGap = 8;
constexpr int kRowLineGap = 6;
constexpr int kChipGap = 6;
constexpr int kHintGap = 4;
constexpr int kMessageGap = 6;
constexpr double kChipLabelSize = 12.0;

const QString kBusyLabel = QStringLiteral("Drafting your outline");
const QString kPowerPointGroup = QStringLiteral("PowerPoint");
// Held without a dot: the dialog's type group takes it as it is, and exportTask adds the dot for
// the file name.
const QString kPptx = QStringLiteral("pptx");
// Sent as the deck's title when the title field is blank; the file name does not use it but comes
// from presentationSaveStem.
const QString kRenderTitleFallback = QStringLiteral("Presentation");

OverlayHint* hintLine(const QString& key, QWidget* parent) {
    auto* hint = new OverlayHint(parent);
    hint->setObjectName(key);
    return hint;
}

QVBoxLayout* columnOf(QWidget* widget, int spacing) {
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. The order matters: the panel pairs its chips with these entries by index, and
// presentationDepthHint falls back to the second one.
const std::vector<PresentationDepthOption>& presentationDepthOptions() {
    static const std::vector<PresentationDepthOption> options = {
        {QStringLiteral("titles"), QStringLiteral("Titles"), QStringLiteral("Short titles, light detail")},
        {QStringLiteral("talking_points"), QStringLiteral("Talking points"), QStringLiteral("Bullets you can present")},
        {QStringLiteral("detailed"), QStringLiteral("Detailed"), QStringLiteral("Richer content per slide")},
        {QStringLiteral("speaker_notes"), QStringLiteral("With notes"), QStringLiteral("Bullets + speaker notes")},
    };
    return options;
}

// An unknown id gets the hint of "Talking points" instead of an empty line: "detailed" gives
// "Richer content per slide", while "other" gives "Bullets you can present".
QString presentationDepthHint(const QString& id) {
    const auto& options = presentationDepthOptions();
    const auto found = std::ranges::find(options, id, &PresentationDepthOption::id);
    return found == options.end() ? options[1].hint : found->hint;
}

// Builds the widgets once, mostly without their changing texts, states and handlers, which the
// refresh at the end supplies. _seededText starts as the text the source box is filled with, so
// that apply can later tell an untouched box from an edited one. It is read from _arguments
// because the parameter has been moved from by then, so _arguments has to be declared before it.
PresentationStudioPanel::PresentationStudioPanel(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : WorkspaceFrame({.header = true, .help = AssistantCategory::presentations, .bodySpacing = kStepGap}, parent),
      _ref(ref),
      _arguments(std::move(arguments)),
      _runner([this] { refresh(); }),
      _lookId(QString::fromUtf8(kDefaultPresentationTemplateId)),
      _depth(QString::fromUtf8(kPresentationDefaultDepth)),
      _seededText(_arguments.initialText) {
    setOnFieldTap(_arguments.onFieldTap);
    header()->setObjectName(QStringLiteral("presentation-header"));
    helpButton()->setObjectName(QStringLiteral("presentation-help"));
    header()->apply({.title = QStringLiteral("Presentations"),
                     .icon = Icon::slideshow,
                     .onBack = _arguments.onBack,
                     .actions = {helpButton()},
                     .subtitle = QStringLiteral("Add text \u2192 choose detail and a slide look \u2192 create outline "
                                                "\u2192 save PowerPoint")});
    scrollArea()->setObjectName(QStringLiteral("presentation-scroll"));
    QWidget* body = this->body();
    QVBoxLayout* bodyColumn = this->bodyColumn();

    // Step 1: the content.
    auto* content = new QWidget;
    auto* contentColumn = columnOf(content, kRowGap);
    _sourceHint = hintLine(QStringLiteral("presentation-source-label"), content);
    contentColumn->addWidget(_sourceHint);
    _source = new GrowingTextField(kSourceMinLines, kSourceMaxLines, content);
    _source->setObjectName(QStringLiteral("presentation-source"));
    _source->setPlaceholderText(QStringLiteral("Paste or capture text for the deck"));
    _source->setAccessibleName(QStringLiteral("Paste or capture text for the deck"));
    _source->setPlainText(_arguments.initialText);
    _source->setOnTap([this] { fieldTapped(); });
    contentColumn->addWidget(_source);
    auto* captureRow = new QWidget(content);
    auto* captureFlow = new FlowLayout(captureRow, kRowGap, kRowLineGap);
    captureFlow->setContentsMargins(0, 0, 0, 0);
    _capture = new CaptureSelectionButton(captureRow);
    captureFlow->addWidget(_capture);
    _title = new QLineEdit(captureRow);
    _title->setObjectName(QStringLiteral("presentation-title"));
    _title->setPlaceholderText(QStringLiteral("Deck title (optional)"));
    _title->setAccessibleName(QStringLiteral("Deck title (optional)"));
    watchTaps(_title);
    captureFlow->addWidget(_title);
    contentColumn->addWidget(captureRow);
    // The content widget was created without a parent; the step adopts it here and so takes over
    // its deletion. The other steps' contents are handed over the same way.
    _steps.push_back(new PresentationStep(QStringLiteral("1"), QStringLiteral("Add your content"), content, body));

    // Step 2: the level of detail and the guidance.
    auto* detail = new QWidget;
    auto* detailColumn = columnOf(detail, 0);
    auto* chipRow = new QWidget(detail);
    auto* chipFlow = new FlowLayout(chipRow, kChipGap, kChipGap);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    // Chips are stored in the order of the options because refresh matches _depthChips[i] with
    // options[i]. Their labels, selection and handlers are also set there.
    for (const PresentationDepthOption& option : presentationDepthOptions()) {
        auto* chip = new Chip(Chip::Kind::choice, chipRow);
        chip->setObjectName(QStringLiteral("presentation-depth-") + option.id);
        chipFlow->addWidget(chip);
        _depthChips.push_back(chip);
    }
    detailColumn->addWidget(chipRow);
    detailColumn->addSpacing(kHintGap);
    _depthHint = hintLine(QStringLiteral("presentation-depth-hint"), detail);
    detailColumn->addWidget(_depthHint);
    detailColumn->addSpacing(kRowGap);
    _guidanceLabel = new OverlaySectionLabel({.text = QStringLiteral("Extra guidance (optional)")}, detail);
    detailColumn->addWidget(_guidanceLabel);
    detailColumn->addSpacing(kHintGap);
    _guidance = new GrowingTextField(kGuidanceMinLines, kGuidanceMaxLines, detail);
    _guidance->setObjectName(QStringLiteral("presentation-guidance"));
    _guidance->setAccessibleName(QStringLiteral("Extra guidance (optional)"));
    _guidance->setPlaceholderText(QStringLiteral("e.g. Focus on methods; keep limitations short"));
    _guidance->setOnTap([this] { fieldTapped(); });
    detailColumn->addWidget(_guidance);
    _steps.push_back(
        new PresentationStep(QStringLiteral("2"), QStringLiteral("How detailed should each slide be?"), detail, body));

    // Step 3: the look.
    _picker = new PresentationTemplatePicker;
    _picker->setObjectName(QStringLiteral("presentation-looks"));
    _steps.push_back(new PresentationStep(QStringLiteral("3"), QStringLiteral("Choose a slide look"), _picker, body));

    // The draft's note and the status line.
    _messages = new QWidget(body);
    // Note and status share one container so that refresh can hide both together with the margin
    // above them.
    auto* messageColumn = columnOf(_messages, kMessageGap);
    messageColumn->setContentsMargins(0, kExtraGap, 0, 0);
    _noteHint = hintLine(QStringLiteral("presentation-note"), _messages);
    statusLine()->setObjectName(QStringLiteral("presentation-status"));
    messageColumn->addWidget(_noteHint);
    messageColumn->addWidget(statusLine());

    // Step 4: the outline.
    auto* outline = new QWidget;
    auto* outlineColumn = columnOf(outline, kHintGap);
    _outlineLabel = new OverlaySectionLabel(outline);
    outlineColumn->addWidget(_outlineLabel);
    // Each change of this field runs refresh, which uses widgets created further down, so nothing
    // may write text into it before the constructor has built them all.
    _outline = new GrowingTextField(kOutlineMinLines, kOutlineMaxLines, outline);
    _outline->setObjectName(QStringLiteral("presentation-outline-text"));
    _outline->setOnTap([this] { fieldTapped(); });
    // The panel follows the text as it is typed; refresh never writes it back, so the cursor stays.
    connect(_outline, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    outlineColumn->addWidget(_outline);
    auto* outlineStep =
        new PresentationStep(QStringLiteral("4"), QStringLiteral("Review and edit the outline"), outline, body);
    _outlineGap = new QWidget(body);
    _outlineGap->setFixedHeight(kExtraGap);

    for (std::size_t i = 0; i < 3; ++i) bodyColumn->addWidget(_steps[i]);
    bodyColumn->addWidget(_messages);
    bodyColumn->addWidget(_outlineGap);
    bodyColumn->addWidget(outlineStep);
    // The outline step must stay last in _steps: refresh shows and hides it through _steps.back().
    // It is kept out of the loop above because the messages stand between it and the first three
    // steps.
    _steps.push_back(outlineStep);
    bodyColumn->addStretch(1);
    for (std::size_t i = 0; i < _steps.size(); ++i) {
        _steps[i]->setObjectName(QStringLiteral("presentation-step-%1").arg(i + 1));
    }

    busyBanner()->setObjectName(QStringLiteral("presentation-busy"));
    _outlineButton = new OverlayPrimaryAction(this);
    _save = new OverlayPrimaryAction(this);
    _open = makeStyledButton(QStringLiteral("Open"), QStringLiteral("presentation-open"), ButtonStyle::outlined, this);
    connect(_open, &QPushButton::clicked, this, [this] { open(); });
    _copy = makeStyledButton(QStringLiteral("Copy outline"), QStringLiteral("presentation-copy"), ButtonStyle::outlined,
                             this);
    connect(_copy, &QPushButton::clicked, this, [this] { copyOutline(); });
    actionBar()->apply({.actions = {_save, _open, _copy}, .primary = _outlineButton, .busyBanner = busyBanner()});

    // Title width and chip label size are computed from the theme inside refresh, so a new theme
    // needs the full refresh and not just a repaint.
    _themeListener = Theme::listen([this](const Theme&) { refresh(); });
    refresh();
}

// Ends the life first, while the members still exist, so that a capture resuming later finds its
// token false and leaves without touching the panel.
PresentationStudioPanel::~PresentationStudioPanel() { _life.end(); }

// Takes new arguments from the owner without overwriting the user's work. With "A" seeded and
// untouched, a new text "B" replaces it; if the box now reads "A and more", it stays. In both
// cases "B" is remembered as the last text offered, so passing it again changes nothing.
void PresentationStudioPanel::apply(Arguments arguments) {
    // A failed capture leaves the session without a context, which reaches here as an empty
    // text: that must not wipe the box, so only a text with something in it is offered.
    const bool offered = !isBlank(arguments.initialText) && arguments.initialText != _arguments.initialText;
    QString previousText = _arguments.initialText;
    _arguments.onBack = std::move(arguments.onBack);
    _arguments.onFieldTap = std::move(arguments.onFieldTap);
    setOnFieldTap(_arguments.onFieldTap);
    _arguments.sourceLabel = std::move(arguments.sourceLabel);
    // A blank text leaves the remembered one in place, so the same text arriving again after a
    // failed capture does not count as new.
    if (!isBlank(arguments.initialText)) _arguments.initialText = std::move(arguments.initialText);
    // Must read the member, as the parameter's text has just been moved into it; for the same
    // reason the comparison was made before the move.
    if (offered && _source->toPlainText() == _seededText) seed(_arguments.initialText);
    // The header is applied from a copy of its current fields, so the title, icon, help button and
    // subtitle stay and only the back action changes.
    OverlayHeader::Fields fields = header()->fields();
    fields.onBack = _arguments.onBack;
    header()->apply(std::move(fields));
    refresh();
}

QString PresentationStudioPanel::outlineLabel() const {
    if (_slideCount < 1) return QStringLiteral("Outline \u2014 edit before export");
    return QStringLiteral("Outline (%1 slides) \u2014 edit before export").arg(_slideCount);
}

// Records the text as the panel's own even when the box already holds it, so a later apply may
// replace it. The box is written only on a difference, because setPlainText resets the cursor and
// the undo history.
void PresentationStudioPanel::seed(const QString& text) {
    _seededText = text;
    if (_source->toPlainText() != text) _source->setPlainText(text);
}

// Changes the status alone: the inputs, the outline and its slide count stay, so the user can try
// again at once.
void PresentationStudioPanel::fail(const OperationRunner::Failure& failure) {
    _status = failure.message;
    refresh();
}

// --- Choices ---

void PresentationStudioPanel::chooseDepth(const QString& id) {
    if (busy()) return;
    const auto& options = presentationDepthOptions();
    // An unknown id is ignored, since storing it would leave no chip selected and send the backend
    // a level that is not offered.
    if (std::ranges::find(options, id, &PresentationDepthOption::id) == options.end()) return;
    _depth = id;
    refresh();
}

void PresentationStudioPanel::chooseLook(const QString& id) {
    if (busy()) return;
    // Stores the id of the look that the lookup returns and not the argument, so the picker's
    // selection, the render request and the look named in the status agree.
    _lookId = presentationTemplateById(id).id;
    refresh();
}

// --- Capture ---

QCoro::Task<std::optional<QString>> PresentationStudioPanel::captureText(Liveness::Token life) {
    // The local shared pointer keeps the controller alive across the wait, even if the panel is
    // destroyed meanwhile.
    const std::shared_ptr<FloatingShellController> shell = _ref.get(floatingShellProvider);
    try {
        co_await shell->captureFromForeground();
    } catch (...) {
        // The session then tells what went wrong, as after any failed capture.
    }
    // The two empty results differ: none means the panel is gone and the caller must not touch any
    // member, while an empty string means the panel lives but nothing was captured. The check has
    // to come right after the wait, before the caller resumes.
    if (!life) co_return std::nullopt;
    const SelectionSession& session = shell->state().session();
    // A failed capture may keep an older context; its text is not what the user just selected.
    if (session.phase() == SelectionPhase::failed || !session.context()) co_return QString();
    co_return session.context()->text();
}

// Starts a capture that only fills the box. It runs outside the runner, so busy stays false;
// _capturing is what keeps a second capture, a draft or an export from starting meanwhile.
void PresentationStudioPanel::captureSelection() {
    if (busy() || _capturing) return;
    // Set before the task is launched, because a coroutine may run to its end without ever
    // waiting; set afterwards, the flag could stay on for good.
    _capturing = true;
    _status = QString::fromUtf8(kReadingSelectionMessage);
    refresh();
    runDetached(captureTask(_life.token()));
}

QCoro::Task<> PresentationStudioPanel::captureTask(Liveness::Token life) {
    const std::optional<QString> text = co_await captureText(life);
    // The panel no longer exists here, so even resetting _capturing would write into freed memory.
    if (!text) co_return;
    _capturing = false;
    if (isBlank(*text)) {
        _status = QString::fromUtf8(kNothingSelectedMessage);
    } else {
        // Unlike apply, this replaces whatever the box holds, typed text included, because the
        // user asked for the selection.
        seed(*text);
        _status = QString::fromUtf8(kSelectionInBoxMessage);
    }
    refresh();
}

// --- Draft ---

void PresentationStudioPanel::createOutline() {
    if (busy() || _capturing) return;
    // Text in the box goes straight to the draft; an empty box first tries to capture the
    // selection in createTask, so one press can do both.
    if (!isBlank(_source->toPlainText())) {
        startDraft();
        return;
    }
    _capturing = true;
    refresh();
    runDetached(createTask(_life.token()));
}

QCoro::Task<> PresentationStudioPanel::createTask(Liveness::Token life) {
    const std::optional<QString> text = co_await captureText(life);
    if (!text) co_return;
    // Cleared before either way out, since startDraft does not reset it and the actions would stay
    // disabled after the draft.
    _capturing = false;
    const QString captured = trimWhiteSpace(*text);
    // An empty capture is not seeded, as that would wipe text typed during the wait; the source
    // box stays editable while capturing.
    if (!captured.isEmpty()) seed(captured);
    // Looks at the box and not at the captured text: if the capture brought nothing but the user
    // typed something meanwhile, the draft still goes ahead.
    if (isBlank(_source->toPlainText())) {
        _status = QString::fromUtf8(kPresentationNoContentMessage);
        refresh();
        co_return;
    }
    startDraft();
}

// Expects the callers to have checked that the runner is idle, no capture is running and the
// source is not blank; it tests none of this itself.
void PresentationStudioPanel::startDraft() {
    // Everything sent is taken now; the fields are read-only until the draft ends.
    QString content = trimWhiteSpace(_source->toPlainText());
    QString title = trimWhiteSpace(_title->text());
    QString guidance = trimWhiteSpace(_guidance->toPlainText());
    QString depth = _depth;
    _status.clear();
    _note.clear();
    _runner.start(
        [this, content, title, depth, guidance](OperationRunner::Operation op) {
            // The captured strings are passed by value into the coroutine's own frame. With
            // reference parameters, draftTask would depend on this lambda still existing after its
            // first wait.
            return draftTask(op, content, title, depth, guidance);
        },
        [this](const OperationRunner::Failure& failure) { fail(failure); });
}

QCoro::Task<> PresentationStudioPanel::draftTask(OperationRunner::Operation op, QString content, QString title,
                                                 QString depth, QString guidance) {
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    const PresentationDraft draft = co_await api->draftPresentation(depth.toStdString(), guidance.toStdString(),
                                                                    content.toStdString(), title.toStdString());
    // A false operation means the result is no longer wanted, so nothing below may touch the
    // panel.
    if (!op) co_return;
    // An untitled draft empties the title field: the draft's title is the one it was written for.
    _title->setText(QString::fromStdString(draft.title()));
    // The narrow field shows the title's beginning, not its end.
    _title->setCursorPosition(0);
    // This fires textChanged and with it a refresh that still sees the previous slide count and no
    // status. The values set below are not shown by this task itself; it relies on the refresh
    // given to the runner as its callback.
    _outline->setPlainText(QString::fromStdString(draft.outlineText()));
    // Clamped before narrowing from 64 bits to int: -3 becomes 0, which drops the count from the
    // label, and 5,000,000 becomes 1,000,000.
    _slideCount = static_cast<int>(std::clamp<std::int64_t>(draft.slideCount(), 0, 1'000'000));
    _note = QString::fromStdString(draft.note());
    _status = QStringLiteral("Outline ready. Review it, then save a .pptx with the %1 look.")
                  .arg(presentationTemplateById(_lookId).name);
}

// --- Export ---

void PresentationStudioPanel::saveAs() { startExport(Export::save); }

void PresentationStudioPanel::open() { startExport(Export::open); }

// Shared start of saving and opening, which differ only in what exportTask does with the rendered
// bytes. A blank outline is turned down here with a message, before any request is made.
void PresentationStudioPanel::startExport(Export kind) {
    if (busy() || _capturing) return;
    if (isBlank(_outline->toPlainText())) {
        _status = QString::fromUtf8(kPresentationNoOutlineMessage);
        refresh();
        return;
    }
    _status.clear();
    _runner.start([this, kind](OperationRunner::Operation op) { return exportTask(op, kind); },
                  [this](const OperationRunner::Failure& failure) { fail(failure); });
}

// Works in two requests: the first renders the deck and returns its id, the second downloads the
// bytes by that id. The operation is checked after each wait, and an empty result tells exportTask
// to stop.
QCoro::Task<std::optional<QByteArray>> PresentationStudioPanel::renderTask(OperationRunner::Operation op) {
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    const QString title = trimWhiteSpace(_title->text());
    // Taken before the first wait, so that the status names the look the deck was rendered with.
    const QString lookName = presentationTemplateById(_lookId).name;
    const PresentationFileInfo info =
        co_await api->renderPresentation(trimWhiteSpace(_outline->toPlainText()).toStdString(), _lookId.toStdString(),
                                         (title.isEmpty() ? kRenderTitleFallback : title).toStdString());
    if (!op) co_return std::nullopt;
    // Without an id the download would ask for the folder of all decks.
    if (info.id().empty()) {
        _status = QString::fromUtf8(kUnreadableReplyMessage);
        co_return std::nullopt;
    }
    QByteArray bytes = co_await api->downloadPresentation(info.id());
    if (!op) co_return std::nullopt;
    // With 13 reported slides the status says 13 and the outline's label 12. With 0 or less the
    // label keeps its earlier count, since subtracting the title slide would make it negative.
    const std::int64_t slides = std::clamp<std::int64_t>(info.slideCount(), 0, 1'000'000);
    // The file counts its title slide; the outline's label counts the outline's slides.
    if (slides >= 1) _slideCount = static_cast<int>(slides - 1);
    _status = QStringLiteral("Exported %1 slides with the %2 template.").arg(slides).arg(lookName);
    // The operation is still running at this point, and exportTask may next wait for the save
    // dialog; without this call the new status would stay hidden while the dialog is open.
    refresh();
    co_return bytes;
}

QCoro::Task<> PresentationStudioPanel::exportTask(OperationRunner::Operation op, Export kind) {
    // The name is fixed before rendering and serves both as the dialog's suggestion and as the
    // name of the file that is opened.
    const QString name = presentationSaveStem(_title->text()) + u'.' + kPptx;
    const std::optional<QByteArray> bytes = co_await renderTask(op);
    // The operation is tested first; if it still holds and there are no bytes, renderTask has
    // already set the status, which must not be overwritten.
    if (!op || !bytes) co_return;

    if (kind == Export::save) {
        const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
        FileTypeGroup group;
        group.label = kPowerPointGroup;
        group.extensions.append(kPptx);
        const std::optional<QString> path = co_await dialogs->saveLocation(name, std::move(group));
        // A cancelled dialog leaves the render's status.
        if (!op || !path) co_return;
        // The returned text becomes the status whatever the outcome, so this replaces the render's
        // "Exported" line.
        _status = saveChosenFile(*path, *bytes);
        co_return;
    }

    // The bytes go into a new folder for each opening, so opening the same title twice does not
    // write over a file that an application may still hold open.
    const StudioOpenOutcome opened =
        openInNewFolder(_ref, QString::fromUtf8(kPresentationDeckFolderPrefix), name, *bytes);
    _status = opened.opened ? QString::fromUtf8(kPresentationOpenedMessage) : opened.failure;
}

// Has no busy check on purpose of the button's whileBusy setting: it only reads the outline, which
// stays in the field during a draft or an export.
void PresentationStudioPanel::copyOutline() {
    const QString outline = trimWhiteSpace(_outline->toPlainText());
    if (outline.isEmpty()) {
        _status = QString::fromUtf8(kPresentationNothingToCopyMessage);
    } else {
        QGuiApplication::clipboard()->setText(outline);
        _status = QString::fromUtf8(kPresentationCopiedMessage);
    }
    refresh();
}

// --- The view ---

void PresentationStudioPanel::refresh() {
    const bool idle = !busy();
    // A running operation blocks everything that would change its inputs. A capture blocks only
    // the actions that start work, so text fields, chips and looks remain usable during it.
    const bool free = idle && !_capturing;
    const bool hasOutline = !isBlank(_outline->toPlainText());
    const Theme& theme = Theme::current();

    _sourceHint->apply({.text = _arguments.sourceLabel});
    _sourceHint->setVisible(!_arguments.sourceLabel.isEmpty());
    // Read-only and not disabled, so the text can still be selected and copied while an operation
    // runs.
    for (GrowingTextField* field : {_source, _guidance, _outline}) field->setReadOnly(!idle);
    _title->setReadOnly(!idle);
    _title->setFixedWidth(theme.scaled(kTitleFieldWidth));
    _capture->apply({.onPressed = free ? std::function<void()>([this] { captureSelection(); }) : std::function<void()>(),
                     .expand = false});

    TextStyle chipStyle = theme.text().labelLarge;
    // The fixed size of 12 replaces the theme's own label size and is scaled by hand: a UI scale
    // of 1.25 gives 15.
    chipStyle.size = kChipLabelSize * theme.uiScale();
    const auto& options = presentationDepthOptions();
    for (std::size_t i = 0; i < options.size(); ++i) {
        const QString id = options[i].id;
        _depthChips[i]->apply({.label = options[i].label,
                               .selected = id == _depth,
                               .onPressed = idle ? std::function<void()>([this, id] { chooseDepth(id); })
                                                 : std::function<void()>(),
                               .labelStyle = chipStyle});
    }
    _depthHint->apply({.text = presentationDepthHint(_depth)});

    _picker->apply({.selectedId = _lookId,
                    .onSelected = [this](const QString& id) { chooseLook(id); },
                    .enabled = idle});

    _noteHint->apply({.text = _note});
    _noteHint->setVisible(!_note.isEmpty());
    // Hiding the container, and not just its two lines, also removes its top margin and its place
    // in the column.
    _messages->setVisible(!_note.isEmpty() || !_status.isEmpty());

    _outlineLabel->apply({.text = outlineLabel()});
    _outline->setAccessibleName(outlineLabel());
    _outlineGap->setVisible(hasOutline);
    // Depends on the text and not on whether a draft was made, so clearing the field by hand hides
    // the step as well.
    _steps.back()->setVisible(hasOutline);

    // Open needs an outline and no work in progress, while Copy needs only the outline and stays
    // available during an operation.
    WorkspaceFrame::apply({.busy = !idle,
                           .busyLabel = kBusyLabel,
                           .status = _status,
                           .buttons = {{.view = _open, .enabled = free && hasOutline},
                                       {.view = _copy, .enabled = hasOutline, .whileBusy = true}}});
    _outlineButton->apply(
        {.label = QStringLiteral("Create outline"),
         .busyLabel = QStringLiteral("Creating outline\u2026"),
         .onPressed = free ? std::function<void()>([this] { createOutline(); }) : std::function<void()>(),
         .busy = !idle,
         .icon = Icon::autoAwesome,
         .key = QStringLiteral("presentation-outline")});
    // The handler is present only when an outline exists and nothing is running; startExport
    // repeats these checks, because saveAs can also be called without the button.
    _save->apply({.label = QStringLiteral("Save PowerPoint"),
                  .busyLabel = QStringLiteral("Exporting"),
                  .onPressed = free && hasOutline ? std::function<void()>([this] { saveAs(); }) : std::function<void()>(),
                  .busy = !idle,
                  .tonal = true,
                  .key = QStringLiteral("presentation-export")});
}

}  // namespace quillon
