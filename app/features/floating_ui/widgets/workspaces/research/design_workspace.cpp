/*
 * Supplies the input side of an advisory design review panel, leaving the run and the screen to
 * the base frame. The constructor makes the widgets and then calls build(); after that the
 * overrides hand over the views, a refusal message, the run values and refreshed widget texts. The
 * selected tool decides how the text box is worded and whether text is compulsory. upload() fills
 * _fileId and _fileName, which guard(), inputs() and applyInputs() read later.
 */
#include "app/features/floating_ui/widgets/workspaces/research/design_workspace.h"

#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/research_design/design_tools.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quillon {

namespace {

// Used both for the button's icon size and for rendering the icon, so the two stay equal.
constexpr int kUploadIconSize = 18;

// Keeps the order of designTools(). The ids copied here are the ones designToolById() is later
// asked for.
std::vector<MiniAppOption> designOptions() {
    std::vector<MiniAppOption> options;
    for (const DesignTool& tool : designTools()) {
        options.push_back({.id = tool.id, .label = tool.label, .description = tool.description,
                           .icon = Icon::architectureOutlined});
    }
    return options;
}

// A free function because it runs while the base is being constructed, before this class's own
// members exist. Designated initialisers must follow the order in which Member declares its
// fields.
ResearchWorkspaceFrame::Member designMember() {
    return {
        .title = QStringLiteral("Research Design"),
        .subtitle = QStringLiteral("Methodology review with explicit assumptions."),
        .icon = Icon::architectureOutlined,
        .category = AssistantCategory::researchDesign,
        .keyPrefix = QStringLiteral("design"),
        .pickerTitle = QStringLiteral("Design tool"),
        .options = designOptions(),
        .defaultToolId = kDefaultDesignToolId,
        .runLabelIsToolLabel = true,
        .busyBanner = QStringLiteral("Reviewing design"),
        .outputLabel = QStringLiteral("Advisory review"),
        .outputMaxHeight = 260,
        .outputBoxed = true,
        .fixedHint = QStringLiteral("Outputs are advisory. Confirm with supervisors, statisticians, and ethics boards."),
        .doneStatus = QString::fromUtf8(kDesignDoneStatus),
        .copiedStatus = QStringLiteral("Report copied to clipboard."),
        .llmUnavailable = QString::fromUtf8(kDesignLlmUnavailable),
    };
}

const QString kIntroHint = QStringLiteral(
    "Provide a research problem, question, objectives, and methods when available. Sample Size Planner requires "
    "alpha, power, and effect size (or p1/p2) — it never invents n.");
// One text box serves both kinds of tool: applyInputs() picks either the proposal pair or the
// parameters pair of label and hint.
const QString kProposalLabel = QStringLiteral("Proposal / design text");
const QString kProposalHint = QStringLiteral("Paste selected text or a proposal excerpt…");
const QString kParametersLabel = QStringLiteral("Parameters + design context");
const QString kParametersHint = QStringLiteral("alpha=0.05\npower=0.80\neffect_size=0.5\n…");

}  // namespace

DesignWorkspace::DesignWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : ResearchWorkspaceFrame(ref, designMember(), std::move(arguments), parent) {
    _introHint = new OverlayHint({.text = kIntroHint}, this);

    _discipline = new QLineEdit(this);
    _discipline->setObjectName(QStringLiteral("design-discipline"));
    _discipline->setPlaceholderText(QStringLiteral("e.g. clinical epidemiology"));
    addField(_discipline);
    _disciplineBlock = labelledField(QStringLiteral("Discipline (optional)"), _discipline);

    _text = new GrowingTextField(kMinTextLines, kMaxTextLines, this);
    _text->setObjectName(QStringLiteral("design-text"));
    addField(_text);
    // The label's pointer is kept because applyInputs() rewrites its text when the tool changes;
    // the discipline label stays fixed.
    _textBlock = labelledField(kProposalLabel, _text, &_textLabel);

    _uploadRow = new QWidget(this);
    auto* row = new FlowLayout(_uploadRow, 8, 6);
    row->setContentsMargins(0, 0, 0, 0);
    _upload = makeStyledButton(QStringLiteral("Upload DOCX/PDF"), QStringLiteral("design-upload"), ButtonStyle::outlined, _uploadRow);
    _upload->setIconSize(QSize(kUploadIconSize, kUploadIconSize));
    connect(_upload, &QPushButton::clicked, this, [this] { upload(); });
    row->addWidget(_upload);
    // A display chip (no action): a name from the user's disk carries no mnemonic this way.
    _fileChip = new Chip(Chip::Kind::action, _uploadRow);
    _fileChip->setObjectName(QStringLiteral("design-file"));
    _fileChip->setMaximumWidth(kFileChipMaxWidth);
    _fileChip->hide();
    row->addWidget(_fileChip);

    // The constructor parameter of the same name has been moved into the base, so the text must be
    // read through this->arguments(). Text of blanks only trims to nothing and leaves the
    // placeholder visible.
    const QString initial = this->arguments().initialText.trimmed();
    if (!initial.isEmpty()) _text->setPlainText(initial);
    // Must stay last: the overrides dereference the widgets made above, and a virtual call from
    // the base constructor would not have reached them.
    build();
}

QString DesignWorkspace::toolLabel(const QString& id) const { return designToolById(id).label; }

// Every tool gets the same four rows; only their wording and state vary.
std::vector<QWidget*> DesignWorkspace::inputViews() {
    return {_introHint, _disciplineBlock, _textBlock, _uploadRow};
}

std::optional<QString> DesignWorkspace::guard() const {
    const QString text = _text->toPlainText().trimmed();
    // A missing file id and an empty one both count as no upload.
    if (text.isEmpty() && _fileId.value_or(QString()).isEmpty()) return QString::fromUtf8(kDesignNoInputMessage);
    // With a file uploaded and the box blank, the check above passes, yet a tool that needs
    // parameters still stops here.
    if (designToolById(toolId()).needsParameters && text.isEmpty()) {
        return QString::fromUtf8(kDesignNeedsParametersMessage);
    }
    return std::nullopt;
}

ToolInputs DesignWorkspace::inputs() const {
    ToolInputs values;
    const QString text = _text->toPlainText().trimmed();
    if (!text.isEmpty()) {
        values["text"] = text.toStdString();
    } else if (_fileId && !_fileId->isEmpty()) {
        // Reached only when the text is blank. The id is kept while text takes precedence, so
        // clearing the box brings the uploaded file back into use.
        values["file_id"] = _fileId->toStdString();
    }
    const QString discipline = _discipline->text().trimmed();
    if (!discipline.isEmpty()) values["discipline"] = discipline.toStdString();
    return values;
}

// Recomputes each widget from the tool, the busy state and _fileName, so it can be repeated
// without harm.
void DesignWorkspace::applyInputs() {
    const bool parameters = designToolById(toolId()).needsParameters;
    _textLabel->apply({.text = parameters ? kParametersLabel : kProposalLabel});
    // Read from the label, so it has to follow the apply() above or it would announce the previous
    // tool's wording.
    _text->setAccessibleName(_textLabel->text());
    _text->setPlaceholderText(parameters ? kParametersHint : kProposalHint);
    _upload->setEnabled(!busy());
    // Rendered anew on each call to take the current theme's colour.
    _upload->setIcon(Icons::icon(Icon::upload, Theme::current().colors().primary, kUploadIconSize));
    if (_fileName) {
        // The chip's width is capped, so the tooltip carries the full name.
        _fileChip->apply({.label = *_fileName, .icon = Icon::descriptionOutlined, .tooltip = *_fileName});
        _fileChip->show();
    } else {
        _fileChip->hide();
    }
}

QString DesignWorkspace::fileStem() const { return toolId() + QStringLiteral("_review"); }

void DesignWorkspace::upload() {
    FileTypeGroup group;
    group.label = QStringLiteral("Proposals");
    group.extensions = {QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("txt")};
    // A later upload replaces the earlier one. Id and name are set together, before the status, so
    // the chip and the value sent refer to the same file.
    uploadOneFile(std::move(group), [this](const StoredUpload& stored, const QString& name) {
        _fileId = QString::fromStdString(stored.id());
        _fileName = name;
        setStatus(QStringLiteral("Uploaded ") + name + QStringLiteral(". Paste still overrides if filled."));
    });
}

}  // namespace quillon
