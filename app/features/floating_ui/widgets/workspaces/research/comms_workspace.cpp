/*
 * Builds the input controls of the Research Communication panel and answers the questions
 * ResearchWorkspaceFrame asks through its overrides. The constructor makes every control once;
 * inputViews then picks those the current tool needs, guard and inputs read them for a run, and
 * applyInputs rewrites them from the members. A result passes through takeResult, whose export
 * file then steers the done text, the download button and saveExportFile. Capture runs as a
 * detached coroutine beside all this and shares a ticket counter with Clear, so that a late
 * capture cannot refill a cleared box.
 */
#include "app/features/floating_ui/widgets/workspaces/research/comms_workspace.h"

#include "app/core/api/records/app_execution_result.h"
#include "app/core/api/records/stored_upload.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/features/comms/comms_tools.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_export_toggle.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_picker.h"
#include "app/providers.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <utility>

namespace quillon {

namespace {

constexpr int kUploadIconSize = 18;
constexpr int kClearIconSize = 16;
constexpr int kOutputPadding = 10;

// These must match the ids in commsTools() exactly: inputViews and inputs compare against them,
// and an id that matches no tool would silently drop that tool's extra field.
const QString kAbstractWriter = QStringLiteral("qx_conference_abstract_writer");
const QString kImpactSummariser = QStringLiteral("qx_impact_summariser");
const QString kPresentation = QStringLiteral("qx_research_presentation");

// Keeps the order of commsTools(). A planner tool labelled "Poster" would be listed as "Poster
// (planner)", while toolLabel returns the label without the suffix.
std::vector<MiniAppOption> commsOptions() {
    std::vector<MiniAppOption> options;
    for (const CommsTool& tool : commsTools()) {
        options.push_back({.id = tool.id,
                           .label = tool.planner ? tool.label + QStringLiteral(" (planner)") : tool.label,
                           .description = tool.description,
                           .icon = Icon::campaignOutlined});
    }
    return options;
}

// The hint and done text given here are the wording for ordinary tools; applyInputs and the
// doneStatus override choose the planner or export wording for the current tool.
ResearchWorkspaceFrame::Member commsMember() {
    return {
        .title = QStringLiteral("Research Communication"),
        .subtitle = QStringLiteral("Abstracts, planners, talks — grounded in your materials."),
        .icon = Icon::campaignOutlined,
        .category = AssistantCategory::researchComms,
        .keyPrefix = QStringLiteral("comms"),
        .pickerTitle = QStringLiteral("Communication tool"),
        .options = commsOptions(),
        .defaultToolId = kDefaultCommsToolId,
        .runLabelIsToolLabel = false,
        .busyBanner = QStringLiteral("Preparing communication output"),
        .outputLabel = QStringLiteral("Preview"),
        .outputMaxHeight = CommsWorkspace::kOutputMaxHeight,
        .outputBoxed = false,
        .fixedHint = QString::fromUtf8(kCommsHint),
        .doneStatus = QString::fromUtf8(kCommsDoneStatus),
        .copiedStatus = QStringLiteral("Copied."),
        .llmUnavailable = QString::fromUtf8(kCommsLlmUnavailable),
    };
}

// The key becomes the object name, so findChild can look the field up by it.
QLineEdit* lineField(const QString& key, const QString& text, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(key);
    return field;
}

}  // namespace

CommsWorkspace::CommsWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : ResearchWorkspaceFrame(ref, commsMember(), std::move(arguments), parent) {
    _uploadRow = new QWidget(this);
    auto* uploadLayout = new QHBoxLayout(_uploadRow);
    uploadLayout->setContentsMargins(0, 0, 0, 0);
    uploadLayout->setSpacing(8);
    // Made without text or icon: applyInputs sets both, because the text depends on whether a file
    // id is held and the icon on the theme's colours.
    _upload = makeStyledButton(QString(), QStringLiteral("comms-upload"), ButtonStyle::tonal, _uploadRow);
    _upload->setIconSize(QSize(kUploadIconSize, kUploadIconSize));
    connect(_upload, &QPushButton::clicked, this, [this] { upload(); });
    _fileLine = new ElidedLabel(QString(), 1, _uploadRow);
    _fileLine->setObjectName(QStringLiteral("comms-file"));
    _fileLine->setTextRole(&TextStyles::bodySmall);
    _fileLine->setColorRole(&ColorScheme::onSurfaceVariant);
    uploadLayout->addWidget(_upload);
    uploadLayout->addWidget(_fileLine, 1, Qt::AlignVCenter);

    _content = new GrowingTextField(kContentLines[0], kContentLines[1], this);
    _content->setObjectName(QStringLiteral("comms-content"));
    addField(_content);
    _contentBlock = labelledField(QStringLiteral("Research content"), _content);
    // Clear follows the field as the user types, not only at the next state change.
    connect(_content->document(), &QTextDocument::contentsChanged, this, [this] { showClear(); });

    _sourceRow = new QWidget(this);
    auto* sourceLayout = new QHBoxLayout(_sourceRow);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->setSpacing(8);
    _capture = new CaptureSelectionButton(_sourceRow);
    _clear = makeStyledButton(QStringLiteral("Clear"), QStringLiteral("clear-source"), ButtonStyle::outlined, _sourceRow);
    _clear->setIconSize(QSize(kClearIconSize, kClearIconSize));
    connect(_clear, &QPushButton::clicked, this, [this] { clearSource(); });
    sourceLayout->addWidget(_capture);
    sourceLayout->addWidget(_clear);
    sourceLayout->addStretch(1);

    _conference = lineField(QStringLiteral("comms-conference"), QString(), this);
    addField(_conference);
    _conferenceBlock = labelledField(QStringLiteral("Conference (optional)"), _conference);
    // The default audience is real text, not a placeholder, so inputs() sends "stakeholders" with
    // every tool until the user edits or empties the field.
    _audience = lineField(QStringLiteral("comms-audience"), QString::fromLatin1(kCommsDefaultAudience), this);
    addField(_audience);
    _audienceBlock = labelledField(QStringLiteral("Audience"), _audience);
    _deckTitle = lineField(QStringLiteral("comms-deck-title"), QString(), this);
    addField(_deckTitle);
    _deckTitleBlock = labelledField(QStringLiteral("Deck title"), _deckTitle);

    _looks = new PresentationTemplatePicker(this);
    _looks->setObjectName(QStringLiteral("comms-looks"));
    _looksGroup = new OverlayFormGroup({.title = QStringLiteral("Choose a slide look"), .children = {_looks}}, this);

    _exportToggle = new OverlayExportToggle(this);
    _exportToggle->setObjectName(QStringLiteral("comms-export"));

    // Until the body takes them in, the views wait in a hidden holder: a child of the workspace
    // outside any layout would show at its top left.
    auto* holder = new QWidget(this);
    holder->hide();
    // The cast gives all the elements the type QWidget*, which a braced list in a range-based for
    // needs to have its type deduced.
    for (QWidget* view : {_uploadRow, _contentBlock, _sourceRow, _conferenceBlock, _audienceBlock, _deckTitleBlock,
                          _looksGroup, static_cast<QWidget*>(_exportToggle)}) {
        view->setParent(holder);
    }

    // The this-> is needed: the constructor's parameter of the same name hides the accessor, and
    // it has already been moved from.
    const QString initial = this->arguments().initialText.trimmed();
    // Setting the text fires contentsChanged and so showClear, which uses _clear; this must stay
    // after that button is made.
    if (!initial.isEmpty()) _content->setPlainText(initial);
    // Called last, from this body, so that the views and controls the overrides use exist and
    // virtual calls reach this class. From the base constructor they would not.
    build();
    outputView()->setFramed(true);
    outputView()->setPadding(QMargins(kOutputPadding, kOutputPadding, kOutputPadding, kOutputPadding));
}

QString CommsWorkspace::toolLabel(const QString& id) const { return commsToolById(id).label; }

// The order here is the order on screen, since arrange keeps it. For the presentation tool that is
// upload, content, source buttons, deck title, slide looks, then the export switch if the tool has
// a format.
std::vector<QWidget*> CommsWorkspace::inputViews() {
    const CommsTool& tool = commsToolById(toolId());
    std::vector<QWidget*> views = {_uploadRow, _contentBlock, _sourceRow};
    if (tool.id == kAbstractWriter) views.push_back(_conferenceBlock);
    if (tool.id == kImpactSummariser) views.push_back(_audienceBlock);
    if (tool.id == kPresentation) {
        views.push_back(_deckTitleBlock);
        views.push_back(_looksGroup);
    }
    if (!tool.exportFormat.isEmpty()) views.push_back(_exportToggle);
    return views;
}

std::vector<QWidget*> CommsWorkspace::arrange(BodyViews views) const {
    // The hint stands under the picker and the busy banner before the status and error lines.
    std::vector<QWidget*> children = {views.picker, views.fixedHint};
    children.insert(children.end(), views.inputs.begin(), views.inputs.end());
    children.push_back(views.busyBanner);
    children.push_back(views.status);
    children.push_back(views.error);
    children.insert(children.end(), views.output.begin(), views.output.end());
    children.insert(children.end(), views.results.begin(), views.results.end());
    return children;
}

// Either source is enough. It trims as inputs() does, so text of spaces alone counts as none, and
// once this returns nullopt inputs() is sure to hold "text" or "file_id". A missing id and an
// empty one are treated alike.
std::optional<QString> CommsWorkspace::guard() const {
    if (_content->toPlainText().trimmed().isEmpty() && _fileId.value_or(QString()).isEmpty()) {
        return QString::fromUtf8(kCommsNoInputMessage);
    }
    return std::nullopt;
}

ToolInputs CommsWorkspace::inputs() const {
    const CommsTool& tool = commsToolById(toolId());
    ToolInputs values;
    // Typed text wins over an upload: "  Results  " with a file present sends "Results" as text
    // and no file id. The file counts only while the box is blank.
    const QString content = _content->toPlainText().trimmed();
    if (!content.isEmpty()) {
        values["text"] = toUtf8(content);
    } else if (_fileId && !_fileId->isEmpty()) {
        values["file_id"] = toUtf8(*_fileId);
    }
    // Sent whether their fields are shown or not.
    const auto optional = [&values](const char* key, const QLineEdit* field) {
        const QString value = field->text().trimmed();
        if (!value.isEmpty()) values[key] = toUtf8(value);
    };
    optional("conference", _conference);
    optional("audience", _audience);
    optional("title", _deckTitle);
    if (tool.id == kPresentation) values["theme"] = toUtf8(_theme);
    // The switch starts on and keeps its value from tool to tool, so the format must be tested
    // too, or a tool without one would send an empty "export".
    if (_generateExport && !tool.exportFormat.isEmpty()) values["export"] = toUtf8(tool.exportFormat);
    return values;
}

// Derives the controls from the members, so a handler changes its member and calls refresh()
// rather than setting the control itself.
void CommsWorkspace::applyInputs() {
    const CommsTool& tool = commsToolById(toolId());
    const bool idle = !busy();
    fixedHintView()->apply({.text = QString::fromUtf8(tool.planner ? kCommsPlannerHint : kCommsHint)});
    _upload->setText(_fileId ? QStringLiteral("Replace") : QStringLiteral("Upload"));
    _upload->setIcon(Icons::icon(Icon::uploadFile, Theme::current().colors().onSecondaryContainer, kUploadIconSize));
    _upload->setEnabled(idle);
    _fileLine->setText(_fileName.value_or(QStringLiteral("No file")));
    // While a run or capture is under way the button gets an empty callback. capture() is public
    // and tests the same two conditions again for other callers.
    _capture->apply(
        {.onPressed = idle && !_capturing ? std::function<void()>([this] { capture(); }) : std::function<void()>()});
    _clear->setIcon(Icons::icon(Icon::close, Theme::current().colors().primary, kClearIconSize));
    _clear->setEnabled(idle);
    showClear();
    _looks->apply({.selectedId = _theme,
                   .onSelected =
                       [this](const QString& id) {
                           // Choosing the look already held changes nothing, so it ends here
                           // without a refresh.
                           if (busy() || id == _theme) return;
                           _theme = id;
                           refresh();
                       },
                   .enabled = idle});
    // A format of "pptx" gives "Generate PPTX export". With an empty format the label would have a
    // gap, but inputViews leaves the switch out then.
    _exportToggle->apply(
        {.label = QStringLiteral("Generate ") + tool.exportFormat.toUpper() + QStringLiteral(" export"),
         .value = _generateExport,
         .onChanged = idle ? std::function<void(bool)>([this](bool on) {
             _generateExport = on;
             refresh();
         })
                           : std::function<void(bool)>()});
    // saveExportFile tests the same member, so the button's wording agrees with what it will save.
    downloadButton()->setText(_export ? QStringLiteral("Download file") : QStringLiteral("Download"));
}

// Tests the untrimmed text, so a box holding only spaces can still be cleared although guard sees
// no input in it.
void CommsWorkspace::showClear() { _clear->setVisible(!_content->toPlainText().isEmpty()); }

// Leaves _resultToolId as it is; the next takeResult overwrites it.
void CommsWorkspace::clearResult() { _export.reset(); }

void CommsWorkspace::takeResult(const AppExecutionResult& result) {
    // The picker is locked while a run is under way, so the current tool made this result.
    _resultToolId = toolId();
    // The tool id is stored before this return, so a result without content still names its
    // download. _export is not touched on this path: dropping an earlier file is clearResult's
    // work.
    if (!result.content()) return;
    ResearchExportReading reading = readResearchExportFile(*result.content(), _resultToolId);
    _export = std::move(reading.file);
    // The text stays usable; Download then exports it.
    if (reading.unreadable) setError(QString::fromUtf8(kExportFileUnreadableMessage));
}

// The planner wording wins even if a file came with the result. Otherwise the answer depends on
// _export, so it is right only after takeResult has run.
QString CommsWorkspace::doneStatus() const {
    if (commsToolById(toolId()).planner) return QString::fromUtf8(kCommsPlannerDoneStatus);
    return QString::fromUtf8(_export ? kCommsExportDoneStatus : kCommsDoneStatus);
}

// After a run this stays with the tool that made the result, so picking another tool does not
// rename the download. Before the first result it is the current tool. downloadTitle follows the
// same choice.
QString CommsWorkspace::fileStem() const { return _resultToolId.isEmpty() ? toolId() : _resultToolId; }

QString CommsWorkspace::downloadTitle() const { return commsToolById(fileStem()).label; }

QCoro::Task<std::optional<DownloadOutcome>> CommsWorkspace::saveExportFile() {
    // nullopt says there is no generated file, which leaves Download to export the text instead.
    if (!_export) co_return std::nullopt;
    co_return co_await saveResearchExportFile(this, ref(), *_export, QStringLiteral("."));
}

void CommsWorkspace::upload() {
    FileTypeGroup group;
    group.label = QStringLiteral("Research");
    group.extensions = {QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("txt")};
    uploadOneFile(std::move(group), [this](const StoredUpload& stored, const QString& name) {
        // The id is what inputs() sends and the name is only for display, so the two are set
        // together. A further upload replaces both.
        _fileId = toQString(stored.id());
        _fileName = name;
        setStatus(QStringLiteral("Uploaded ") + name);
    });
}

void CommsWorkspace::capture() {
    if (busy() || _capturing) return;
    _capturing = true;
    refresh();
    // The counter is raised before it is passed, so the first capture holds ticket 1 and is the
    // newest until another capture or a Clear raises it again.
    runDetached(captureTask(++_captureTicket));
}

QCoro::Task<> CommsWorkspace::captureTask(std::uint64_t ticket) {
    // The workspace may be destroyed while the capture is awaited. The pointer then turns null,
    // and no member may be touched before it is checked.
    const QPointer<CommsWorkspace> self(this);
    // Held for the capture, so a container torn down meanwhile cannot free the shell under it.
    const std::shared_ptr<FloatingShellController> shell = ref().get(floatingShellProvider);
    // A failure is only noted, so that both outcomes reach the lines below; otherwise _capturing
    // would stay true and block every later capture.
    bool failed = false;
    try {
        co_await shell->captureFromForeground();
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    // Released whatever the ticket says. If this capture holds 1 and Clear has moved the counter
    // to 2, its text is dropped, but the next capture must still be able to start.
    _capturing = false;
    if (ticket == _captureTicket) {
        const SelectionSession& session = shell->state().session();
        const std::optional<SelectionContext>& context = session.context();
        // Only a capture that succeeded speaks for the selection: after a failure the session may still
        // hold an earlier text.
        const QString text =
            !failed && session.phase() == SelectionPhase::captured && context ? context->text() : QString();
        // Trimming serves only the test: the text goes in as captured and replaces what the box
        // held. A blank or failed capture leaves the box alone and shows the message.
        if (!text.trimmed().isEmpty()) {
            _content->setPlainText(text);
            setError(std::nullopt);
        } else {
            setError(QString::fromUtf8(kNothingSelectedMessage));
        }
    }
    // Needed for an outdated ticket too, since the capture button is still drawn as it was during
    // the capture.
    refresh();
}

// Empties the text but keeps an uploaded file, which inputs() then sends. _capturing is left alone
// too, so a new capture has to wait until the running one ends.
void CommsWorkspace::clearSource() {
    if (busy()) return;
    // A capture under way brings nothing back after this.
    ++_captureTicket;
    _content->clear();
    ref().get(floatingShellProvider)->clearCapturedSource();
    setError(std::nullopt);
    refresh();
}

}  // namespace quillon
