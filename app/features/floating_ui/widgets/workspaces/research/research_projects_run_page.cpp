/*
 * Lays out the page for picking and running a project tool and keeps its widgets in step with the
 * controller's state. The constructor builds the widgets once, leaving several captions and the
 * Run text empty until the first apply fills them. A click or pick changes nothing here: it calls
 * the controller, or the owner's callbacks for Copy and Download, and the page changes when the
 * next snapshot reaches apply. The chips and kProjectToolCategories are matched by index, so both
 * keep one order. Icon colours come from restyle, which the owner calls apart from apply.
 */
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_run_page.h"

#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/overlay/overlay_export_toggle.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_fields.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_parts.h"
#include "app/features/research_projects/project_tool_catalog.h"
#include "app/features/research_projects/research_projects_controller.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

namespace {

// Chip text size before the UI scale; apply turns it into a factor on the labelMedium style.
constexpr double kChipFontSize = 11.0;

// Has no default case, so a compiler that checks enum switches can point out a category added
// without an icon. The return after the switch covers a value outside the enum and gives the same
// icon as all.
Icon chipIcon(ProjectToolCategory category) {
    switch (category) {
    case ProjectToolCategory::all:
        return Icon::appsOutlined;
    case ProjectToolCategory::writing:
        return Icon::editNoteOutlined;
    case ProjectToolCategory::literature:
        return Icon::libraryBooksOutlined;
    case ProjectToolCategory::design:
        return Icon::architectureOutlined;
    case ProjectToolCategory::review:
        return Icon::rateReviewOutlined;
    case ProjectToolCategory::statistics:
        return Icon::queryStatsOutlined;
    case ProjectToolCategory::grants:
        return Icon::accountBalanceOutlined;
    case ProjectToolCategory::comms:
        return Icon::campaignOutlined;
    }
    return Icon::appsOutlined;
}

}  // namespace

// Builds from top to bottom in the order shown on screen. The owner must call apply afterwards, as
// the tool group title, the instruction label and the Run button start with empty text.
ResearchProjectsRunPage::ResearchProjectsRunPage(ResearchProjectsController& controller,
                                                 ResearchProjectsFields& fields, Arguments arguments,
                                                 QWidget* parent)
    : QWidget(parent), _controller(controller), _arguments(std::move(arguments)) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(kProjectPageGap);

    // Creates _resultBlock, so it must come before the addWidget below; being added first puts the
    // result above the form.
    buildResult();
    l->addWidget(_resultBlock);

    l->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Category")}, this));
    auto* chipRow = new QWidget(this);
    auto* chips = new FlowLayout(chipRow, 6, 6);
    chips->setContentsMargins(0, 0, 0, 0);
    // Pushes one chip per category in array order; apply relies on this when it reads
    // kProjectToolCategories[i] for _chips[i].
    for (ProjectToolCategory category : kProjectToolCategories) {
        auto* chip = new Chip(Chip::Kind::choice, chipRow);
        chip->setObjectName(QStringLiteral("project-category-") + projectToolCategoryLabel(category).toLower());
        chips->addWidget(chip);
        _chips.push_back(chip);
    }
    l->addWidget(chipRow);

    // Starts with the tools of every category; the first apply narrows the options to the category
    // in the state.
    _picker = new MiniAppPicker({.options = projectToolOptions(ProjectToolCategory::all),
                                 .selectedId = _controller.state().appId,
                                 .key = QStringLiteral("project-tool")},
                                this);
    _toolGroup = new OverlayFormGroup({.title = QString(), .children = {_picker}}, this);
    l->addWidget(_toolGroup);
    _toolHint = new OverlayHint(this);
    _toolHint->setMaxLines(2);
    l->addWidget(_toolHint);

    _contextToggle = new OverlayExportToggle(this);
    _contextToggle->setObjectName(QStringLiteral("project-context"));
    l->addWidget(_contextToggle);
    l->addWidget(projectSmallLine(QStringLiteral("When on, only this project’s documents, notes, "
                                                 "and objectives are used."),
                                  this));

    // Option 0 is structured and option 1 unstructured. The handler below and setCurrentIndex in
    // apply both depend on this order, so a change here must be made in all three places.
    _abstractStyle = new PanelDropDownField(this);
    _abstractStyle->setObjectName(QStringLiteral("project-abstract-style"));
    _abstractStyle->setOptions({QStringLiteral("Structured abstract"), QStringLiteral("Unstructured abstract")});
    // Index 1 stores the unstructured style and any other index the structured one, so the state
    // gets one of the two constants.
    connect(_abstractStyle, &PanelDropDownField::currentIndexChanged, this, [this](int index) {
        _controller.setAbstractStyle(QString::fromLatin1(index == 1 ? kAbstractUnstructured : kAbstractStructured));
    });
    // The label and the drop-down share one block, so apply hides both with a single setVisible.
    _abstractBlock = projectLabelled(QStringLiteral("Abstract style"), _abstractStyle, this);
    l->addWidget(_abstractBlock);

    // The box comes from the shared fields object. This page sets its placeholder but not its
    // text, so a snapshot passing through apply here does not write over what is typed.
    _instruction = fields.box(ProjectField::instruction, QStringLiteral("project-instruction"), this);
    // Passes out the label widget because its caption changes with the tool; apply writes it.
    l->addWidget(projectLabelled(QString(), _instruction, this, &_instructionLabel));
    _evidence = fields.box(ProjectField::evidence, QStringLiteral("project-evidence"), this);
    _evidenceBlock = projectLabelled(QStringLiteral("Revision evidence"), _evidence, this);
    l->addWidget(_evidenceBlock);

    // Made without text or icon: apply writes the tool's name and restyle draws the icon.
    _runTool = makeStyledButton(QString(), QStringLiteral("project-run-tool"), ButtonStyle::filled, this);
    // Passes no arguments, so the tool, the style and the context choice are those the controller
    // holds, not values read from the widgets here.
    connect(_runTool, &QPushButton::clicked, this, [this] { _controller.runTool(); });
    l->addWidget(_runTool, 0, Qt::AlignLeft);
}

// Makes the block for the latest result, with everything parented to _resultBlock so that apply
// shows or hides it as one.
void ResearchProjectsRunPage::buildResult() {
    _resultBlock = new QWidget(this);
    _resultBlock->setObjectName(QStringLiteral("project-result-block"));
    auto* result = new QVBoxLayout(_resultBlock);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(kProjectPageGap);
    _resultCaption = new OverlaySectionLabel(_resultBlock);
    result->addWidget(_resultCaption);
    // Limits the height to kResultMaxHeight, so a long result does not push the form below it far
    // down the page.
    _resultView = new FormattedOutputView({.maxHeight = kResultMaxHeight, .framed = true}, _resultBlock);
    _resultView->setObjectName(QStringLiteral("project-result"));
    result->addWidget(_resultView);
    auto* buttons = new QWidget(_resultBlock);
    auto* flow = new FlowLayout(buttons, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    _saveOutput = makeStyledButton(QStringLiteral("Save to project"), QStringLiteral("project-save-output"),
                                   ButtonStyle::tonal, buttons);
    _copyResult = makeStyledButton(QStringLiteral("Copy"), QStringLiteral("project-copy-result"), ButtonStyle::outlined,
                                   buttons);
    _downloadResult = makeStyledButton(QStringLiteral("Download"), QStringLiteral("project-download-result"),
                                       ButtonStyle::outlined, buttons);
    _dismiss = makeStyledButton(QStringLiteral("Dismiss"), QStringLiteral("project-dismiss"), ButtonStyle::text,
                                buttons);
    for (QPushButton* b : {_saveOutput, _copyResult, _downloadResult, _dismiss}) flow->addWidget(b);
    connect(_saveOutput, &QPushButton::clicked, this, [this] { _controller.saveOutput(); });
    // Copy and Download go to the owner through _arguments, while Save and Dismiss go straight to
    // the controller. The two callbacks are called without a test for empty, so the creator must
    // set both.
    connect(_copyResult, &QPushButton::clicked, this, [this] { _arguments.onCopy(); });
    connect(_downloadResult, &QPushButton::clicked, this, [this] { _arguments.onDownload(); });
    connect(_dismiss, &QPushButton::clicked, this, [this] { _controller.dismissResult(); });
    result->addWidget(buttons);
    // The divider belongs to the block, so no stray line stays above the categories when there is
    // no result.
    result->addWidget(projectDivider(QFrame::HLine, _resultBlock));
}

// The icon is drawn in a fixed colour and size, so it has to be made again when the theme or the
// scale changes.
void ResearchProjectsRunPage::restyle() {
    const Theme& theme = Theme::current();
    _runTool->setIcon(Icons::icon(Icon::playArrow, theme.colors().onPrimary, theme.scaled(18)));
}

// Writes the whole snapshot to the widgets on each call, so no caller needs to know which part of
// the state changed.
void ResearchProjectsRunPage::apply(const ResearchProjectsState& s) {
    const bool idle = !s.busy;
    // A result that is present but empty counts as none, which avoids an empty frame with buttons
    // that have nothing to act on.
    const bool hasResult = s.resultText && !s.resultText->isEmpty();
    _resultBlock->setVisible(hasResult);
    if (hasResult) {
        _resultCaption->apply({.text = s.resultLabel ? QStringLiteral("Latest result · ") + *s.resultLabel
                                                     : QStringLiteral("Latest result")});
        // Snapshots also arrive for changes such as busy turning on or off, so the text is set
        // only when it differs and an unchanged result is not formatted again.
        if (_resultView->text() != *s.resultText) _resultView->setText(*s.resultText);
    }

    // Scales labelMedium so that its size becomes kChipFontSize times the UI scale. With a role
    // size of 12 and a UI scale of 1.5 the factor is 11 / 12 × 1.5 = 1.375, which gives 16.5.
    const TextStyle chipStyle = Theme::current().text().labelMedium.scaled(
        kChipFontSize / Theme::current().text().labelMedium.size * Theme::current().uiScale());
    for (std::size_t i = 0; i < _chips.size(); ++i) {
        const ProjectToolCategory category = kProjectToolCategories[i];
        std::function<void()> onPressed;
        // While busy the callback stays empty, so a chip has nothing to call. The category is
        // captured by value because the loop variable is gone by the time of the click.
        if (idle) onPressed = [this, category] { _controller.pickCategory(category); };
        _chips[i]->apply({.label = projectToolCategoryLabel(category),
                          .icon = chipIcon(category),
                          .selected = s.category == category,
                          .onPressed = std::move(onPressed),
                          .labelStyle = chipStyle});
    }
    // The count follows the chosen category: with five tools in it the title reads "Tool (5)".
    _toolGroup->apply(
        {.title = QStringLiteral("Tool (%1)").arg(projectToolsFor(s.category).size()), .children = {_picker}});
    // Options and selection are sent together from one snapshot, so the list matches the category
    // whose chip is selected.
    _picker->apply({.options = projectToolOptions(s.category),
                    .selectedId = s.appId,
                    .onSelected = [this](const QString& id) { _controller.pickTool(id); },
                    .enabled = idle});
    // The lookup gives null for an id it does not know; the hint is then cleared rather than left
    // describing the previous tool.
    const ProjectToolEntry* entry = projectToolById(s.appId);
    _toolHint->apply({.text = entry ? entry->description : QString()});

    std::function<void(bool)> onToggle;
    // Follows the chips' rule: no callback while busy, so the switch cannot change the context
    // choice during an operation.
    if (idle) onToggle = [this](bool on) { _controller.setUseProjectContext(on); };
    _contextToggle->apply({.label = QStringLiteral("Use project context"),
                           .value = s.useProjectContext,
                           .onChanged = std::move(onToggle)});

    _abstractBlock->setVisible(s.needsAbstractStyle());
    // Any stored style other than the unstructured constant shows as option 0, the same default as
    // in the change handler.
    _abstractStyle->setCurrentIndex(s.abstractStyle == QLatin1String(kAbstractUnstructured) ? 1 : 0);
    _abstractStyle->setEnabled(idle);

    // Tools that take the pair reuse the instruction box for the reviewer comments, so its label
    // changes while the box stays, and the evidence block appears below it.
    const bool pair = s.needsReviewerPair();
    _instructionLabel->apply({.text = pair ? QStringLiteral("Reviewer / supervisor comments")
                                           : QStringLiteral("Additional instruction (optional)")});
    // The hint about included documents shows only when context is on and the box holds an
    // instruction; for reviewer comments, or with context off, the placeholder is cleared.
    _instruction->setPlaceholderText(s.useProjectContext && !pair ? QString::fromUtf8(kProjectContextHint) : QString());
    _evidenceBlock->setVisible(pair);
    _runTool->setText(QStringLiteral("Run ") + projectToolDisplayName(s.appId));
    // The result's buttons are disabled along with Run, so the result cannot be saved or dismissed
    // while an operation is under way.
    for (QPushButton* b : {_runTool, _saveOutput, _copyResult, _downloadResult, _dismiss}) b->setEnabled(idle);
}

}  // namespace quillon
