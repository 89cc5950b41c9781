#include "app/features/floating_ui/widgets/workspaces/research/document_review_workspace.h"

#include "app/core/api/api_exception.h"
#include "app/features/document_review/review_tools.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace quillon {

namespace {

constexpr int kUploadIconSize = 18;
constexpr int kChipGap = 6;

const QString kJournalReadiness = QStringLiteral("qx_journal_readiness_checker");
const QString kResponseToReviewers = QStringLiteral("qx_response_to_reviewers");
const QString kSupervisorInterpreter = QStringLiteral("qx_supervisor_feedback_interpreter");

std::vector<MiniAppOption> reviewOptions() {
    // Manuscript tools first, then thesis tools, each group in table order.
    std::vector<MiniAppOption> options;
    for (const ReviewToolGroup group : {ReviewToolGroup::manuscript, ReviewToolGroup::thesis}) {
        const QString prefix = group == ReviewToolGroup::manuscript ? QStringLiteral("MS") : QStringLiteral("Thesis");
        for (const ReviewTool& tool : reviewTools()) {
            if (tool.group != group) continue;
            options.push_back({.id = tool.id,
                               .label = prefix + QStringLiteral(": ") + tool.label,
                               .description = tool.description,
                               .icon = Icon::rateReviewOutlined});
        }
    }
    return options;
}

ResearchWorkspaceFrame::Member reviewMember() {
    return {
        .title = QStringLiteral("Document Review"),
        .subtitle = QStringLiteral("Manuscript, peer review, thesis — advisory only."),
        .icon = Icon::rateReviewOutlined,
        .category = AssistantCategory::documentReview,
        .keyPrefix = QStringLiteral("review"),
        .pickerTitle = QStringLiteral("Review tool"),
        .options = reviewOptions(),
        .defaultToolId = kDefaultReviewToolId,
        .runLabelIsToolLabel = true,
        .busyBanner = QStringLiteral("Reviewing document"),
        .outputLabel = QStringLiteral("Structured critique"),
        .outputMaxHeight = 260,
        .outputBoxed = true,
        .fixedHint = QString::fromUtf8(kReviewFixedHint),
        .doneStatus = QString::fromUtf8(kReviewDoneStatus),
        .copiedStatus = QString::fromUtf8(kReviewCopiedStatus),
        .llmUnavailable = QString::fromUtf8(kReviewLlmUnavailable),
        .showHeader = true,
    };
}

// A member's value as text; null counts as missing.
std::optional<QString> textOf(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

}  // namespace

DocumentReviewWorkspace::DocumentReviewWorkspace(ProviderContainer& ref, Arguments arguments, bool /*unused*/,
                                                 QWidget* parent)
    : ResearchWorkspaceFrame(ref, reviewMember(), std::move(arguments), parent) {
    auto* sections = new QWidget(this);
    auto* sectionsLayout = new QVBoxLayout(sections);
    sectionsLayout->setContentsMargins(0, 0, 0, 0);
    sectionsLayout->setSpacing(kLabelGap);
    sectionsLayout->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Detected sections")}, sections));
    _sectionChipWrap = new QWidget(sections);
    _sectionChipWrap->setObjectName(QStringLiteral("review-sections"));
    _sectionChipLayout = new FlowLayout(_sectionChipWrap, kChipGap, kChipGap);
    _sectionChipLayout->setContentsMargins(0, 0, 0, 0);
    sectionsLayout->addWidget(_sectionChipWrap);
    _sectionsBlock = sections;

    _section = new QLineEdit(this);
    _section->setObjectName(QStringLiteral("review-section"));
    _section->setPlaceholderText(QStringLiteral("e.g. Methods"));
    addField(_section);
    _sectionBlock = labelledField(QStringLiteral("Section focus (optional)"), _section);

    auto textField = [this](const char* key, int minLines, int maxLines) {
        auto* field = new GrowingTextField(minLines, maxLines, this);
        field->setObjectName(QString::fromLatin1(key));
        addField(field);
        return field;
    };
    _text = textField("review-text", kTextMinLines, kTextMaxLines);
    _textBlock = labelledField(QStringLiteral("Manuscript / thesis / proposal text"), _text);
    _comments = textField("review-comments", kCommentsMinLines, kCommentsMaxLines);
    _commentsBlock = labelledField(QStringLiteral("Reviewer / supervisor / examiner comments"), _comments);
    _guidelines = textField("review-guidelines", kShortMinLines, kShortMaxLines);
    _guidelinesBlock = labelledField(QStringLiteral("Journal guidelines (optional)"), _guidelines);
    _evidence = textField("review-evidence", kShortMinLines, kShortMaxLines);
    _evidenceBlock =
        labelledField(QStringLiteral("Revision evidence (required to claim completed changes)"), _evidence);

    _uploadRow = new QWidget(this);
    _uploadLayout = new FlowLayout(_uploadRow, 8, kChipGap);
    _uploadLayout->setContentsMargins(0, 0, 0, 0);
    _upload = makeStyledButton(QString(), QStringLiteral("review-upload"), ButtonStyle::outlined, _uploadRow);
    _upload->setIconSize(QSize(kUploadIconSize, kUploadIconSize));
    connect(_upload, &QPushButton::clicked, this, [this] { addFiles(); });
    _uploadLayout->addWidget(_upload);

    _boardHint = new OverlayHint(this);
    _boardHint->setObjectName(QStringLiteral("review-board"));

    // The views a tool may leave out wait in a hidden holder until the body takes them: a child
    // outside the layout would show at the top left.
    auto* holder = new QWidget(this);
    holder->hide();
    for (QWidget* view :
         {_sectionsBlock, _commentsBlock, _guidelinesBlock, _evidenceBlock, static_cast<QWidget*>(_boardHint)}) {
        view->setParent(holder);
    }

    const QString initial = this->arguments().initialText.trimmed();
    if (!initial.isEmpty()) _text->setPlainText(initial);
    build();
    downloadButton()->setText(QStringLiteral("Export"));
}

const ReviewTool& DocumentReviewWorkspace::tool() const { return reviewToolById(toolId()); }

QString DocumentReviewWorkspace::toolLabel(const QString& id) const { return reviewToolById(id).label; }

QString DocumentReviewWorkspace::downloadTitle() const { return toolLabel(_resultToolId.value_or(toolId())); }

std::vector<QWidget*> DocumentReviewWorkspace::arrange(BodyViews views) const {
    // The fixed hint stands right under the picker, before the inputs.
    std::vector<QWidget*> children = {views.picker, views.fixedHint};
    children.insert(children.end(), views.inputs.begin(), views.inputs.end());
    children.push_back(views.status);
    children.push_back(views.error);
    children.push_back(views.busyBanner);
    children.insert(children.end(), views.output.begin(), views.output.end());
    children.insert(children.end(), views.results.begin(), views.results.end());
    return children;
}

bool DocumentReviewWorkspace::commentsShown() const { return tool().commentsOnly || tool().board; }
bool DocumentReviewWorkspace::guidelinesShown() const { return tool().id == kJournalReadiness; }
bool DocumentReviewWorkspace::evidenceShown() const { return tool().id == kResponseToReviewers || tool().board; }

std::optional<QString> DocumentReviewWorkspace::boardIdFor(const QString& id) const {
    if (reviewToolById(id).board) {
        const auto own = _boards.find(reviewToolById(id).id);
        return own == _boards.end() ? std::nullopt : std::optional<QString>(own->second);
    }
    return _recentBoardId;
}

std::optional<QString> DocumentReviewWorkspace::shownBoardId() const { return boardIdFor(toolId()); }

std::vector<QWidget*> DocumentReviewWorkspace::inputViews() {
    std::vector<QWidget*> views;
    if (!_sections.isEmpty()) views.push_back(_sectionsBlock);
    views.push_back(_sectionBlock);
    views.push_back(_textBlock);
    if (commentsShown()) views.push_back(_commentsBlock);
    if (guidelinesShown()) views.push_back(_guidelinesBlock);
    if (evidenceShown()) views.push_back(_evidenceBlock);
    views.push_back(_uploadRow);
    if (shownBoardId()) views.push_back(_boardHint);
    return views;
}

std::optional<QString> DocumentReviewWorkspace::guard() const {
    const ReviewTool& t = tool();
    const bool commentsSuffice = t.commentsOnly && !_comments->toPlainText().trimmed().isEmpty();
    if (!t.board && _text->toPlainText().trimmed().isEmpty() && _uploads.empty() && !commentsSuffice) {
        return QString::fromUtf8(kReviewNoInputMessage);
    }
    return std::nullopt;
}

// In this order, each only when not empty: "text"; "reviewer_comments" (any tool, shown or not) and, for the
// supervisor feedback interpreter, the same as "supervisor_feedback"; "journal_guidelines", "section" and
// "revision_evidence" (any tool); "file_id" of the active upload for a single-file tool, "file_ids" (all,
// joined with ",") for a multi-file tool; "board_action" for a board tool ("create" until it has a board,
// then "status"); "board_id" when the tool has one to send. Text and file references go together.
ToolInputs DocumentReviewWorkspace::inputs() const {
    const ReviewTool& t = tool();
    ToolInputs values;
    auto put = [&values](const char* key, const QString& value) {
        if (!value.isEmpty()) values[key] = value.toStdString();
    };
    put("text", _text->toPlainText().trimmed());
    const QString comments = _comments->toPlainText().trimmed();
    put("reviewer_comments", comments);
    if (t.id == kSupervisorInterpreter) put("supervisor_feedback", comments);
    put("journal_guidelines", _guidelines->toPlainText().trimmed());
    put("section", _section->text().trimmed());
    put("revision_evidence", _evidence->toPlainText().trimmed());
    if (t.multiFile && !_uploads.empty()) {
        QStringList ids;
        for (const Upload& upload : _uploads) ids << upload.fileId;
        put("file_ids", ids.join(u','));
    } else if (const std::optional<Upload> active = activeUpload(); !t.multiFile && active) {
        put("file_id", active->fileId);
    }
    const std::optional<QString> board = boardIdFor(t.id);
    if (t.board) values["board_action"] = board ? "status" : "create";
    if (board) put("board_id", *board);
    return values;
}

void DocumentReviewWorkspace::applyInputs() {
    if (_runStarting) {
        // The frame's running line, in this workspace's words.
        _runStarting = false;
        if (busy()) setStatus(QStringLiteral("Running ") + tool().label + QStringLiteral(" (async review)…"));
    }
    const bool idle = !busy();
    _upload->setEnabled(idle);
    _upload->setText(tool().multiFile ? QStringLiteral("Upload chapters") : QStringLiteral("Upload DOCX/PDF"));
    _upload->setIcon(Icons::icon(Icon::uploadFile, Theme::current().colors().primary, kUploadIconSize));
    applyUploadChips();
    applySectionChips();
    const std::optional<QString> board = shownBoardId();
    _boardHint->apply({.text = QStringLiteral("Board: ") + board.value_or(QString())});
}

std::optional<DocumentReviewWorkspace::Upload> DocumentReviewWorkspace::activeUpload() const {
    if (_activeUpload >= _uploads.size()) return std::nullopt;
    return _uploads[_activeUpload];
}

void DocumentReviewWorkspace::chooseUpload(std::size_t index) {
    if (index >= _uploads.size() || index == _activeUpload) return;
    _activeUpload = index;
    // The chip that was tapped is still running its action, which a refresh would replace.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void DocumentReviewWorkspace::applyUploadChips() {
    // Which file a single-file tool reviews is the user's choice once there are several; the
    // chips of a lone upload or of a multi-file tool only show what is sent.
    const bool choosing = !tool().multiFile && _uploads.size() > 1;
    while (_uploadChips.size() < _uploads.size()) {
        // A chip's label carries no mnemonic: a name from the user's disk shows as it is.
        auto* chip = new Chip(Chip::Kind::choice, _uploadRow);
        chip->setObjectName(QStringLiteral("review-file"));
        chip->setMaximumWidth(kChipMaxWidth);
        _uploadLayout->addWidget(chip);
        // A layout shows a child added to a visible parent only a turn later.
        OverlayChildList::setShown(chip, true);
        _uploadChips.push_back(chip);
    }
    for (std::size_t i = 0; i < _uploads.size(); ++i) {
        const QString& name = _uploads[i].name;
        const bool selected = choosing && i == _activeUpload;
        const Chip::Fields& shown = _uploadChips[i]->fields();
        if (shown.label == name && shown.selected == selected && static_cast<bool>(shown.onPressed) == choosing) continue;
        // Tappable while busy, like the section chips: the choice is read when the next run starts.
        _uploadChips[i]->apply({.label = name,
                                .icon = Icon::descriptionOutlined,
                                .selected = selected,
                                .onPressed = choosing ? std::function<void()>([this, i] { chooseUpload(i); })
                                                      : std::function<void()>(),
                                .tooltip = name});
    }
}

void DocumentReviewWorkspace::applySectionChips() {
    TextStyle style = Theme::current().text().labelLarge;
    style.size = kSectionChipFontSize;
    while (_sectionChips.size() < static_cast<std::size_t>(_sections.size())) {
        auto* chip = new Chip(Chip::Kind::action, _sectionChipWrap);
        chip->setObjectName(QStringLiteral("review-section-chip"));
        chip->setMaximumWidth(kChipMaxWidth);
        _sectionChipLayout->addWidget(chip);
        _sectionChips.push_back(chip);
    }
    for (std::size_t i = 0; i < _sectionChips.size(); ++i) {
        Chip* chip = _sectionChips[i];
        if (i >= static_cast<std::size_t>(_sections.size())) {
            OverlayChildList::setShown(chip, false);
            continue;
        }
        const QString name = _sections[static_cast<qsizetype>(i)];
        // Tappable while busy: the field it fills is read only when the next run starts.
        chip->apply(
            {.label = name, .onPressed = [this, name] { chooseSection(name); }, .tooltip = name, .labelStyle = style});
        OverlayChildList::setShown(chip, true);
    }
}

void DocumentReviewWorkspace::chooseSection(const QString& name) { _section->setText(name); }

void DocumentReviewWorkspace::clearResult() {
    _runToolId = toolId();
    _runStarting = true;
}

void DocumentReviewWorkspace::takeResult(const AppExecutionResult& result) {
    _resultToolId = _runToolId;
    const std::optional<Json>& content = result.content();
    if (!content || !content->is_object()) return;
    if (const auto board = content->find("board"); board != content->end() && board->is_object()) {
        takeBoard(*board);
    }
    if (const auto list = content->find("sections"); list != content->end() && list->is_array()) {
        QStringList names;
        for (const Json& item : *list) {
            if (!item.is_object()) continue;
            const auto name = item.find("name");
            const QString text = name == item.end() ? QString() : textOf(*name).value_or(QString());
            if (!text.isEmpty()) names << text;
        }
        // The chips keep the last result that named any section.
        if (!names.isEmpty()) _sections = std::move(names);
    }
}

void DocumentReviewWorkspace::takeBoard(const Json& board) {
    const auto member = board.find("board_id");
    std::optional<QString> id = member == board.end() ? std::nullopt : textOf(*member);
    if (id && id->isEmpty()) id.reset();
    const ReviewTool& runTool = reviewToolById(_runToolId);
    if (runTool.board) {
        const auto own = _boards.find(runTool.id);
        // A cleared board no longer stands for the most recent one either.
        if (!id && own != _boards.end() && _recentBoardId == own->second) _recentBoardId.reset();
        if (id) {
            _boards[runTool.id] = *id;
        } else if (own != _boards.end()) {
            _boards.erase(own);
        }
    }
    if (id || !runTool.board) _recentBoardId = id;
}

QString DocumentReviewWorkspace::fileStem() const {
    return _resultToolId.value_or(toolId()) + QStringLiteral("_review");
}

void DocumentReviewWorkspace::addFiles() {
    FileTypeGroup group;
    group.label = QStringLiteral("Documents");
    group.extensions = {QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("txt")};
    uploadFiles(
        std::move(group),
        [this](const StoredUpload& stored, const QString& name) {
            // Counting a file that no tool can reach would report a success that is not one.
            if (stored.id().empty()) {
                throw ApiException("The backend kept no copy of " + name.toStdString() + ".");
            }
            _uploads.push_back({.fileId = QString::fromStdString(stored.id()), .name = name});
            // The file just added is the one the user means to review next.
            _activeUpload = _uploads.size() - 1;
        },
        // Also after a failure part-way: the files before it are ready.
        [this] { setStatus(QString::number(_uploads.size()) + QString::fromUtf8(kReviewReadySuffix)); });
}
}  // namespace quillon
