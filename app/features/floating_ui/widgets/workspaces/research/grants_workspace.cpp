/*
 * Builds the views of the grants panel, checks and collects what the user entered, and turns a
 * result's JSON into lines and tables. The constructor makes the input and result views once;
 * after that inputViews() and resultViews() choose which of them belong on screen for the picked
 * tool and the data held. guard() and inputs() read the same text fields and upload ids, so a
 * change to what counts as given has to be made in both. On the way back takeResult() fills the
 * structured members through applyStructured() and then redraws the lines and table rows from
 * them. The upload callbacks and the export switch change plain members, which applyInputs() turns
 * into button texts, file lines and the switch's state.
 */
#include "app/features/floating_ui/widgets/workspaces/research/grants_workspace.h"

#include "app/core/api/records/app_execution_result.h"
#include "app/core/api/records/stored_upload.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_export_toggle.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/research/simple_table.h"
#include "app/features/grants/grant_tools.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace quillon {

namespace {

constexpr int kUploadIconSize = 18;
constexpr int kLineGap = 4;
constexpr int kOutputPadding = 10;

// Tool ids that get special treatment here: the first brings in the duration field, the second is
// let off the project text check in guard(). They must match the ids in grantTools(), or those
// branches silently stop applying.
const QString kMilestonePlanner = QStringLiteral("qx_milestone_planner");
const QString kEligibilityChecker = QStringLiteral("qx_eligibility_checker");

// The requirement fields of a call, in the overview's order.
constexpr std::array<const char*, 7> kRequirementKeys = {
    "eligibility",        "funding_amount", "submission_deadline",  "evaluation_criteria",
    "required_documents", "restrictions",   "reporting_obligations"};

// Keeps the order of grantTools(); all options share one icon because the tools' own icons are not
// consulted.
std::vector<MiniAppOption> grantOptions() {
    std::vector<MiniAppOption> options;
    for (const GrantTool& tool : grantTools()) {
        options.push_back({.id = tool.id,
                           .label = tool.label,
                           .description = tool.description,
                           .icon = Icon::accountBalanceOutlined});
    }
    return options;
}

// A free function because its result is an argument to the base constructor, which runs before any
// member of GrantsWorkspace is initialised.
ResearchWorkspaceFrame::Member grantsMember() {
    return {
        .title = QStringLiteral("Grants & Funding"),
        .subtitle = QStringLiteral("Call-bound requirements; user budget numbers only."),
        .icon = Icon::accountBalanceOutlined,
        .category = AssistantCategory::grants,
        .keyPrefix = QStringLiteral("grant"),
        .pickerTitle = QStringLiteral("Grant tool"),
        .options = grantOptions(),
        .defaultToolId = kDefaultGrantToolId,
        .runLabelIsToolLabel = false,
        .busyBanner = QStringLiteral("Working on grant tool"),
        .outputLabel = QStringLiteral("Output"),
        .outputMaxHeight = GrantsWorkspace::kOutputMaxHeight,
        .outputBoxed = false,
        .fixedHint = QString::fromUtf8(kGrantsFixedHint),
        .doneStatus = QString::fromUtf8(kGrantsDoneStatus),
        .copiedStatus = QStringLiteral("Copied."),
        .llmUnavailable = QString::fromUtf8(kGrantsLlmUnavailable),
    };
}

// A value as a line or a cell shows it: text as it stands, null and missing as nothing, any other
// value in its JSON form (a month sent as 6 shows 6).
QString textOf(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return {};
    return toQString(jsonTextForm(*found));
}

// For values that are not looked up by key, such as the elements of a "depends_on" list.
QString textOf(const Json& value) { return value.is_null() ? QString() : toQString(jsonTextForm(value)); }

// The maps of a list, copied; anything else in it is skipped.
std::vector<Json> mapsOf(const Json& list) {
    // Copies are needed because the workspace keeps these maps as members, while the list belongs
    // to the result being read. The order of the list is kept, and it becomes the order of the
    // table rows and issue lines.
    std::vector<Json> maps;
    for (const Json& item : list) {
        if (item.is_object()) maps.push_back(item);
    }
    return maps;
}

// Limited to one line, so a long file name is elided instead of making the row taller. The text
// stays empty until applyInputs() sets it.
ElidedLabel* fileLine(QWidget* parent) {
    auto* line = new ElidedLabel(QString(), 1, parent);
    line->setTextRole(&TextStyles::bodySmall);
    line->setColorRole(&ColorScheme::onSurfaceVariant);
    return line;
}

// Made without text or icon: both depend on state that can change later (whether a file is
// uploaded, the theme's colours), so applyInputs() sets them.
QPushButton* uploadButton(const QString& key, QWidget* parent) {
    QPushButton* button = makeStyledButton(QString(), key, ButtonStyle::tonal, parent);
    button->setIconSize(QSize(kUploadIconSize, kUploadIconSize));
    return button;
}

// A button and the line beside it.
QWidget* uploadRow(QPushButton* button, ElidedLabel* line, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    button->setParent(row);
    line->setParent(row);
    layout->addWidget(button);
    // The stretch of 1 gives the spare width to the file line, so the button does not grow with
    // the panel.
    layout->addWidget(line, 1, Qt::AlignVCenter);
    return row;
}

// A section label over a column of lines or a table.
QWidget* resultBlock(const QString& title, const QString& key, QWidget* content, QWidget* parent) {
    auto* block = new QWidget(parent);
    block->setObjectName(key);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kLineGap);
    layout->addWidget(new OverlaySectionLabel({.text = title}, block));
    // Without content the block is just its title.
    if (content) {
        content->setParent(block);
        layout->addWidget(content);
    }
    return block;
}

}  // namespace

// Order matters here: all views that inputViews(), resultViews() and applyInputs() use are created
// first, then parked in the holder, then the initial text is set, and build() comes after that. A
// new view has to be created above the build() call.
GrantsWorkspace::GrantsWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : ResearchWorkspaceFrame(ref, grantsMember(), std::move(arguments), parent) {
    _uploadCall = uploadButton(QStringLiteral("grant-upload-call"), this);
    _callFileLine = fileLine(this);
    _callFileLine->setObjectName(QStringLiteral("grant-call-file"));
    _callRow = uploadRow(_uploadCall, _callFileLine, this);
    connect(_uploadCall, &QPushButton::clicked, this, [this] { uploadCall(); });

    _call = new GrowingTextField(kCallLines[0], kCallLines[1], this);
    _call->setObjectName(QStringLiteral("grant-call"));
    addField(_call);
    _callBlock = labelledField(QStringLiteral("Funding call text"), _call);

    _facts = new GrowingTextField(kFactsLines[0], kFactsLines[1], this);
    _facts->setObjectName(QStringLiteral("grant-facts"));
    _facts->setPlaceholderText(QStringLiteral("Institution type, career stage, country…"));
    addField(_facts);
    _factsBlock = labelledField(QStringLiteral("Applicant facts"), _facts);

    _uploadProject = uploadButton(QStringLiteral("grant-upload-project"), this);
    _projectFileLine = fileLine(this);
    _projectFileLine->setObjectName(QStringLiteral("grant-project-file"));
    _projectRow = uploadRow(_uploadProject, _projectFileLine, this);
    connect(_uploadProject, &QPushButton::clicked, this, [this] { uploadProject(); });

    _project = new GrowingTextField(kProjectLines[0], kProjectLines[1], this);
    _project->setObjectName(QStringLiteral("grant-project"));
    addField(_project);
    // The label is handed back through the last argument because its words depend on the tool;
    // applyInputs() rewrites it.
    _projectBlock = labelledField(QStringLiteral("Project / proposal text"), _project, &_projectLabel);

    // The field starts at 24 and inputs() does not look at the tool before sending it, so
    // "duration_months" goes out as "24" with any tool until the user edits or clears the field.
    _duration = new QLineEdit(QStringLiteral("24"), this);
    _duration->setObjectName(QStringLiteral("grant-duration"));
    addField(_duration);
    _durationBlock = labelledField(QStringLiteral("Duration (months)"), _duration);

    _exportToggle = new OverlayExportToggle(this);
    _exportToggle->setObjectName(QStringLiteral("grant-export"));

    // The column is installed on this widget, which makes it the column's parentWidget();
    // showLines() relies on that to parent the lines it creates.
    auto* requirementLines = new QWidget(this);
    _requirementColumn = new QVBoxLayout(requirementLines);
    _requirementColumn->setContentsMargins(0, 0, 0, 0);
    _requirementColumn->setSpacing(kLineGap);
    _requirementsBlock = resultBlock(QStringLiteral("Requirements overview"), QStringLiteral("grant-requirements"),
                                     requirementLines, this);
    // The headings must stay in step with workPackageCells(), which returns its cells in this
    // order: id, title, depends.
    _workPackageTable =
        new SimpleTable({.columns = {QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("Depends")}}, this);
    _workPackagesBlock =
        resultBlock(QStringLiteral("Work packages"), QStringLiteral("grant-work-packages"), _workPackageTable, this);
    // Same rule as for the work packages: milestoneCells() returns id, month, title and linked
    // work package, in the order of these headings.
    _milestoneTable = new SimpleTable(
        {.columns = {QStringLiteral("ID"), QStringLiteral("Month"), QStringLiteral("Title"), QStringLiteral("WP")}},
        this);
    _milestonesBlock =
        resultBlock(QStringLiteral("Milestones"), QStringLiteral("grant-milestones"), _milestoneTable, this);
    auto* issueLines = new QWidget(this);
    _issueColumn = new QVBoxLayout(issueLines);
    _issueColumn->setContentsMargins(0, 0, 0, 0);
    _issueColumn->setSpacing(kLineGap);
    _issuesBlock = resultBlock(QStringLiteral("Structured review"), QStringLiteral("grant-issues"), issueLines, this);

    // Until the body takes them in, the views wait in a hidden holder: a child of the workspace
    // outside any layout would show at its top left.
    auto* holder = new QWidget(this);
    holder->hide();
    // A view added to the panel belongs in this list too. The cast is there because the braced
    // list needs one element type, and the toggle is the one entry not declared as a QWidget
    // pointer.
    for (QWidget* view : {_callRow, _callBlock, _factsBlock, _projectRow, _projectBlock, _durationBlock,
                          static_cast<QWidget*>(_exportToggle), _requirementsBlock, _workPackagesBlock,
                          _milestonesBlock, _issuesBlock}) {
        view->setParent(holder);
    }

    // The explicit this-> is required: the constructor parameter of the same name hides the
    // accessor, and it has already been moved into the base. A selection of white space alone
    // leaves the project field empty.
    const QString initial = this->arguments().initialText.trimmed();
    if (!initial.isEmpty()) _project->setPlainText(initial);
    build();
    outputView()->setFramed(true);
    outputView()->setPadding(QMargins(kOutputPadding, kOutputPadding, kOutputPadding, kOutputPadding));
}

QString GrantsWorkspace::toolLabel(const QString& id) const { return grantToolById(id).label; }

// The order of this list is the order on screen, since arrange() inserts it unchanged. Leaving a
// view out does not clear it: what was typed stays in the field and is there again when a tool
// that shows it is picked.
std::vector<QWidget*> GrantsWorkspace::inputViews() {
    const GrantTool& tool = grantToolById(toolId());
    std::vector<QWidget*> views = {_callRow, _callBlock};
    if (tool.needsApplicantFacts) views.push_back(_factsBlock);
    // The default tool works on the call alone, so it gets neither the project upload nor the
    // project text.
    if (tool.id != kDefaultGrantToolId) {
        views.push_back(_projectRow);
        views.push_back(_projectBlock);
    }
    if (tool.id == kMilestonePlanner) views.push_back(_durationBlock);
    if (!tool.exportFormat.isEmpty()) views.push_back(_exportToggle);
    return views;
}

// Visibility follows the data members, not the widgets. After clearResult() the blocks drop out of
// this list at once, although their old lines and rows exist until the next takeResult() replaces
// them.
std::vector<QWidget*> GrantsWorkspace::resultViews() {
    std::vector<QWidget*> views;
    if (!_requirements.empty()) views.push_back(_requirementsBlock);
    if (!_workPackages.empty()) views.push_back(_workPackagesBlock);
    if (!_milestones.empty()) views.push_back(_milestonesBlock);
    if (!_issues.empty()) views.push_back(_issuesBlock);
    return views;
}

std::vector<QWidget*> GrantsWorkspace::arrange(BodyViews views) const {
    // The hint stands under the picker, the busy banner before the status and error lines, and the
    // structured parts before the formatted output.
    std::vector<QWidget*> children = {views.picker, views.fixedHint};
    children.insert(children.end(), views.inputs.begin(), views.inputs.end());
    children.push_back(views.busyBanner);
    children.push_back(views.status);
    children.push_back(views.error);
    children.insert(children.end(), views.results.begin(), views.results.end());
    children.insert(children.end(), views.output.begin(), views.output.end());
    return children;
}

// Returns the message for the first thing missing, checked in the order call, project, facts, or
// nothing when the run has what it needs. Text is trimmed first, so a field holding only spaces or
// line breaks counts as empty.
std::optional<QString> GrantsWorkspace::guard() const {
    const GrantTool& tool = grantToolById(toolId());
    const QString call = _call->toPlainText().trimmed();
    const QString project = _project->toPlainText().trimmed();
    // An absent file id and an empty one are treated alike, which matches inputs(): it sends
    // neither.
    if (tool.needsCall && call.isEmpty() && _callFileId.value_or(QString()).isEmpty()) {
        return QString::fromUtf8(kGrantsNeedsCallMessage);
    }
    // Two tools are let through without a project: the default one, which does not show the field,
    // and the eligibility checker.
    if (tool.id != kDefaultGrantToolId && tool.id != kEligibilityChecker && project.isEmpty() &&
        _projectFileId.value_or(QString()).isEmpty()) {
        return QString::fromUtf8(kGrantsNeedsProjectMessage);
    }
    // An uploaded project file does not stand in for the facts.
    if (tool.needsApplicantFacts && _facts->toPlainText().trimmed().isEmpty() && project.isEmpty()) {
        return QString::fromUtf8(kGrantsNeedsFactsMessage);
    }
    return std::nullopt;
}

// Keys are left out rather than sent empty. Typed text wins over an upload: with text in the call
// field and a file uploaded, only "call_text" goes out, although the file's name is still shown
// beside the button. Clearing the text brings the uploaded file back into use.
ToolInputs GrantsWorkspace::inputs() const {
    const GrantTool& tool = grantToolById(toolId());
    ToolInputs values;
    const QString call = _call->toPlainText().trimmed();
    if (!call.isEmpty()) {
        values["call_text"] = toUtf8(call);
    } else if (_callFileId && !_callFileId->isEmpty()) {
        values["call_file_id"] = toUtf8(*_callFileId);
    }
    const QString project = _project->toPlainText().trimmed();
    if (!project.isEmpty()) {
        values["text"] = toUtf8(project);
    } else if (_projectFileId && !_projectFileId->isEmpty()) {
        values["file_id"] = toUtf8(*_projectFileId);
    }
    // Sent whether their fields are shown or not.
    const QString facts = _facts->toPlainText().trimmed();
    if (!facts.isEmpty()) values["applicant_facts"] = toUtf8(facts);
    const QString duration = _duration->text().trimmed();
    // Goes out as the text the user typed, not as a number; nothing here checks that it is one.
    if (!duration.isEmpty()) values["duration_months"] = toUtf8(duration);
    // The switch is on from the start, so the format has to be tested as well: a tool without one
    // shows no switch and must not send "export".
    if (_requestExport && !tool.exportFormat.isEmpty()) values["export"] = toUtf8(tool.exportFormat);
    return values;
}

// Sets everything that depends on the tool, the uploads, the theme or the busy state, and is
// written so that it can be repeated at any time. The icon colour is read afresh on each call, so
// the icons follow a theme change once this runs again.
void GrantsWorkspace::applyInputs() {
    const GrantTool& tool = grantToolById(toolId());
    const bool idle = !busy();
    const QColor iconColor = Theme::current().colors().onSecondaryContainer;
    _uploadCall->setText(_callFileId ? QStringLiteral("Replace call") : QStringLiteral("Upload call"));
    _uploadCall->setIcon(Icons::icon(Icon::uploadFile, iconColor, kUploadIconSize));
    _uploadCall->setEnabled(idle);
    _callFileLine->setText(_callFileName.value_or(QStringLiteral("No call file")));
    _uploadProject->setText(_projectFileId ? QStringLiteral("Replace") : QStringLiteral("Upload proposal"));
    _uploadProject->setIcon(Icons::icon(Icon::description, iconColor, kUploadIconSize));
    _uploadProject->setEnabled(idle);
    _projectFileLine->setText(_projectFileName.value_or(QStringLiteral("Or paste project text below")));
    // Budget tools name the expected line form in the label, because their amounts are read from
    // the same project text.
    _projectLabel->apply({.text = tool.budget ? QStringLiteral("Project + budget lines (Personnel: 50000)")
                                              : QStringLiteral("Project / proposal text")});
    // Assistive technology reads the field by this name, so it has to follow the label whenever
    // the tool changes.
    _project->setAccessibleName(_projectLabel->text());
    // While a run is under way the toggle gets an empty callback, so a tap cannot change
    // _requestExport. The format is put in upper case: "docx" gives "Request DOCX export". For a
    // tool without a format the label has a gap in it, but inputViews() keeps the toggle off
    // screen then.
    _exportToggle->apply({.label = QStringLiteral("Request ") + tool.exportFormat.toUpper() + QStringLiteral(" export"),
                          .value = _requestExport,
                          .onChanged = idle ? std::function<void(bool)>([this](bool on) {
                              _requestExport = on;
                              refresh();
                          })
                                            : std::function<void(bool)>()});
}

// Dropping the export file makes hasExportFile() false, so a file from an earlier result cannot be
// saved as if it belonged to the next one.
void GrantsWorkspace::clearResult() {
    _requirements.clear();
    _workPackages.clear();
    _milestones.clear();
    _issues.clear();
    _export.reset();
    // The previous result's name stays for its download until a new result replaces it.
}

// Fills the members first and then rebuilds lines and rows from them, so the widgets match the
// members even when the result has no content. In that case the members keep what they held before
// the call.
void GrantsWorkspace::takeResult(const AppExecutionResult& result) {
    // The picker is locked while a run is under way, so the current tool made this result.
    _resultToolId = toolId();
    if (result.content()) {
        const Json& content = *result.content();
        applyStructured(content);
        ResearchExportReading reading = readResearchExportFile(content, _resultToolId);
        _export = std::move(reading.file);
        // The text stays usable; Download then exports it.
        if (reading.unreadable) setError(QString::fromUtf8(kExportFileUnreadableMessage));
    }
    QStringList requirementTexts;
    for (const Requirement& requirement : _requirements) requirementTexts.append(requirementLine(requirement));
    showLines(_requirementColumn, _requirementLines, requirementTexts);
    std::vector<QStringList> packageRows;
    for (const Json& item : _workPackages) packageRows.push_back(workPackageCells(item));
    // apply() is given a whole new set of fields, so the current headings are passed back in with
    // the new rows; left out, they would be an empty list.
    _workPackageTable->apply({.columns = _workPackageTable->fields().columns, .rows = std::move(packageRows)});
    std::vector<QStringList> milestoneRows;
    for (const Json& item : _milestones) milestoneRows.push_back(milestoneCells(item));
    _milestoneTable->apply({.columns = _milestoneTable->fields().columns, .rows = std::move(milestoneRows)});
    QStringList issueTexts;
    for (const Json& item : _issues) issueTexts.append(issueLine(item));
    showLines(_issueColumn, _issueLines, issueTexts);
}

// Takes over the parts it finds and leaves the others as they were. Content that is not an object
// changes nothing.
void GrantsWorkspace::applyStructured(const Json& content) {
    if (!content.is_object()) return;
    std::vector<Requirement> rows;
    // Walking the fixed keys instead of the content gives the overview the same order whatever
    // order the backend used.
    for (const char* key : kRequirementKeys) {
        const auto found = content.find(key);
        // A requirement must be an object with "status" and "value"; a bare string or a null under
        // one of these keys gives no line.
        if (found == content.end() || !found->is_object()) continue;
        rows.push_back({.field = QString::fromLatin1(key).replace(u'_', u' '),
                        .status = textOf(*found, "status"),
                        .value = textOf(*found, "value")});
    }
    // No requirement found leaves the earlier ones in place. The lists below differ: an empty
    // array is still an array and empties its member.
    if (!rows.empty()) _requirements = std::move(rows);
    // The pointer refers into the content and is null when the key is missing or is not an array.
    // It is used at once, and mapsOf() copies what is kept.
    const auto listOf = [&content](const char* key) -> const Json* {
        const auto found = content.find(key);
        return found != content.end() && found->is_array() ? &*found : nullptr;
    };
    if (const Json* list = listOf("work_packages")) _workPackages = mapsOf(*list);
    if (const Json* list = listOf("milestones")) _milestones = mapsOf(*list);
    if (const Json* list = listOf("issues")) _issues = mapsOf(*list);
}

void GrantsWorkspace::showLines(QVBoxLayout* column, std::vector<ElidedLabel*>& lines, const QStringList& texts) {
    // The old lines are deleted directly rather than hidden; Qt takes a destroyed widget out of
    // its parent and layout, so the column is empty before the new lines go in. The vector must be
    // cleared along with them, or it would hold dangling pointers.
    for (ElidedLabel* line : lines) delete line;
    lines.clear();
    for (const QString& text : texts) {
        // Unlimited lines let long backend text wrap in full instead of being cut.
        auto* line = new ElidedLabel(text, ElidedLabel::kUnlimitedLines, column->parentWidget());
        line->setTextRole(&TextStyles::bodySmall);
        column->addWidget(line);
        lines.push_back(line);
    }
}

// A "funding_amount" with status "found" and value "50000" reads "• funding amount [found]:
// 50000". A missing status leaves empty brackets.
QString GrantsWorkspace::requirementLine(const Requirement& requirement) {
    return QStringLiteral("• ") + requirement.field + QStringLiteral(" [") + requirement.status +
           QStringLiteral("]: ") + requirement.value;
}

// The dash stands for a "depends_on" that is missing or null. A list such as ["WP1", "WP2"] gives
// "WP1, WP2", a single value is shown as it is, and an empty list gives an empty cell, not the
// dash.
QStringList GrantsWorkspace::workPackageCells(const Json& item) {
    QString depends = QString::fromUtf8(kGrantsMissingDepends);
    // find() is called only on an object. Any other item falls through to empty id and title cells
    // and the dash.
    const auto found = item.is_object() ? item.find("depends_on") : item.end();
    if (item.is_object() && found != item.end() && !found->is_null()) {
        if (found->is_array()) {
            QStringList parts;
            for (const Json& part : *found) parts.append(textOf(part));
            depends = parts.join(QStringLiteral(", "));
        } else {
            depends = textOf(*found);
        }
    }
    return {textOf(item, "id"), textOf(item, "title"), depends};
}

QStringList GrantsWorkspace::milestoneCells(const Json& item) {
    return {textOf(item, "id"), textOf(item, "month"), textOf(item, "title"), textOf(item, "linked_wp")};
}

// Kind "gap", severity "high", title "Budget" and detail "No total" read "• [gap/high] Budget: No
// total". Missing parts leave their place empty while the punctuation stays.
QString GrantsWorkspace::issueLine(const Json& item) {
    return QStringLiteral("• [") + textOf(item, "kind") + u'/' + textOf(item, "severity") + QStringLiteral("] ") +
           textOf(item, "title") + QStringLiteral(": ") + textOf(item, "detail");
}

// Before the first result there is no tool to name the file after, so the picked one is used.
QString GrantsWorkspace::fileStem() const { return _resultToolId.isEmpty() ? toolId() : _resultToolId; }

// Goes through fileStem() so that the file name and the document title cannot refer to different
// tools.
QString GrantsWorkspace::downloadTitle() const { return grantToolById(fileStem()).label; }

QCoro::Task<std::optional<DownloadOutcome>> GrantsWorkspace::saveExportFile() {
    // Checked before the export is dereferenced below; an empty outcome tells the caller that
    // there was no generated file to save.
    if (!_export) co_return std::nullopt;
    co_return co_await saveResearchExportFile(this, ref(), *_export, QString::fromUtf8(kGrantsSavedSuffix));
}

// The id and the name are replaced together, and only in the callback, so an earlier call file
// stays in use until the new one is stored. Text in the call field is not cleared and still takes
// precedence in inputs().
void GrantsWorkspace::uploadCall() {
    FileTypeGroup group;
    group.label = QStringLiteral("Calls");
    group.extensions = {QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("txt")};
    uploadOneFile(
        std::move(group),
        [this](const StoredUpload& stored, const QString& name) {
            _callFileId = toQString(stored.id());
            _callFileName = name;
            setStatus(QStringLiteral("Call uploaded: ") + name);
        },
        QString::fromUtf8(kGrantsUploadingCallStatus));
}

// Works as uploadCall() does, on the project members, but passes no uploading status of its own.
void GrantsWorkspace::uploadProject() {
    FileTypeGroup group;
    group.label = QStringLiteral("Proposals");
    group.extensions = {QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("txt")};
    uploadOneFile(std::move(group), [this](const StoredUpload& stored, const QString& name) {
        _projectFileId = toQString(stored.id());
        _projectFileName = name;
        setStatus(QStringLiteral("Project file uploaded: ") + name);
    });
}

}  // namespace quillon
