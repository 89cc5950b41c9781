/*
 * Builds the spreadsheet panel once and then keeps it in step with the controller's state. The
 * builders create the widgets and add them to the body from top to bottom; after that each state
 * or theme change runs refresh(), which hands one copy of the state to the refresh methods for
 * tools, workbooks, columns, instruction and outcome. User input goes the other way, through
 * handlers such as reviewPlan() and createFile(), and its effect comes back as a new state. The
 * search text and the instruction are read from their fields when needed. Lists of rows, chips and
 * option fields are reused by position, so each refresh must set everything an item shows.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/spreadsheet_workspace.h"

#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/studios/sheet_option_field.h"
#include "app/features/floating_ui/widgets/workspaces/studios/sheet_selected_tool_bar.h"
#include "app/features/floating_ui/widgets/workspaces/studios/sheet_tool_row.h"
#include "app/features/spreadsheet/sheet_tools.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quillon {

namespace {

constexpr int kButtonIconSize = 16;
constexpr int kListRadius = 10;
constexpr int kChipSpacing = 6;

QString fromUtf8(const char* text) { return QString::fromUtf8(text); }

// The bordered, rounded box round the tool list; the rows scroll inside its border.
class ToolListFrame : public QWidget {
public:
    explicit ToolListFrame(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A transparent fill leaves the panel visible behind the list; the half-pixel inset keeps
        // the outline inside the widget.
        Theme::paintRoundedBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kListRadius, Qt::transparent,
                               Theme::current().colors().outlineVariant);
    }
};

// A hint of as many lines as its text takes.
OverlayHint* hintLine(OverlayHint* hint, const QString& key) {
    hint->setObjectName(key);
    hint->setMaxLines(ElidedLabel::kUnlimitedLines);
    return hint;
}

// For hints that this workspace creates itself; the status and error hints come from the frame and
// go through the other overload.
OverlayHint* hintLine(const QString& key, QWidget* parent) { return hintLine(new OverlayHint(parent), key); }

// A scroll area of the body that lets the panel behind show through.
QScrollArea* clearScrollArea(const QString& key, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(key);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

}  // namespace

// The controller reads the tool id from _arguments, since the parameter has been moved from by
// then. Members are initialised in the order of their declaration, so _arguments must be declared
// before _controller.
SpreadsheetWorkspace::SpreadsheetWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : WorkspaceFrame({.header = true, .help = AssistantCategory::data, .bodySpacing = kGap}, parent),
      _arguments(std::move(arguments)),
      _controller(ref, _arguments.toolId) {
    setOnFieldTap(_arguments.onFieldTap);
    header()->apply({.title = QStringLiteral("Data & Spreadsheets"),
                     .icon = Icon::tableChartOutlined,
                     .onBack = _arguments.onBack,
                     .actions = {helpButton()},
                     .subtitle = tool().name});
    scrollArea()->setObjectName(QStringLiteral("sheets-scroll"));

    // The order of these calls is the order of the sections on screen, because each builder
    // appends to the same body column.
    buildToolPicker();
    buildWorkbooks();
    buildColumns();
    buildInstruction();
    buildOutcome();
    bodyColumn()->addWidget(busyBanner());
    busyBanner()->setObjectName(QStringLiteral("sheet-busy"));
    // One of the two shows: the status, or in its place the failure that replaced it.
    bodyColumn()->addWidget(hintLine(statusLine(), QStringLiteral("sheet-status")));
    bodyColumn()->addWidget(hintLine(errorLine(), QStringLiteral("sheet-error")));
    // Takes the spare height, so the sections stay together at the top of a tall panel.
    bodyColumn()->addStretch(1);
    buildActions();

    // Listening starts after the builders, because refresh() touches widgets from each of them and
    // would meet unset pointers earlier.
    _stateListener = _controller.listen([this](const SpreadsheetState&) { refresh(); });
    _themeListener = Theme::listen([this](const Theme&) { refresh(); });
    // Fills the panel from the state the controller starts with; until here the groups have no
    // titles and the fields no options.
    refresh();
    // Once, right after opening: the built-in tools show until the catalogue arrives.
    QTimer::singleShot(0, this, [this] { _controller.loadTools(); });
}

SpreadsheetWorkspace::~SpreadsheetWorkspace() = default;

// --- The builders ---

void SpreadsheetWorkspace::buildToolPicker() {
    QWidget* box = body();
    _search = new QLineEdit(box);
    _search->setObjectName(QStringLiteral("sheet-tool-search"));
    _search->setPlaceholderText(QStringLiteral("Search 20 tools"));
    _search->setAccessibleName(QStringLiteral("Search tools"));
    watchTaps(_search);
    // Added without a picture; refresh() supplies the icon in the current theme's colour.
    _searchIcon = _search->addAction(QIcon(), QLineEdit::LeadingPosition);
    // Typing filters the rows straight from the current state and leaves the controller alone, so
    // the search neither changes the chosen tool nor refreshes the other sections.
    connect(_search, &QLineEdit::textChanged, this, [this] { refreshToolRows(state()); });
    bodyColumn()->addWidget(_search);

    _selectedBar = new SheetSelectedToolBar(box);
    _selectedBar->setObjectName(QStringLiteral("sheet-selected-tool"));
    bodyColumn()->addWidget(_selectedBar);

    auto* listFrame = new ToolListFrame(box);
    listFrame->setObjectName(QStringLiteral("sheet-tool-frame"));
    // A first value; refresh() replaces it with the height scaled for the theme.
    listFrame->setFixedHeight(kToolListHeight);
    auto* frameLayout = new QVBoxLayout(listFrame);
    // Inside the border and clear of its rounded corners.
    frameLayout->setContentsMargins(1, kListRadius / 2, 1, kListRadius / 2);
    _toolList = clearScrollArea(QStringLiteral("sheet-tool-list"), listFrame);
    _toolList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Needs no parent here: the scroll area takes ownership in setWidget().
    auto* toolBox = new QWidget;
    toolBox->setObjectName(QStringLiteral("sheet-tool-box"));
    _toolColumn = new QVBoxLayout(toolBox);
    _toolColumn->setContentsMargins(0, 0, 0, 0);
    _toolColumn->setSpacing(0);
    // This stretch stays the last item, and refreshToolRows() inserts the rows before it. It keeps
    // a short, filtered list at the top instead of spreading its rows.
    _toolColumn->addStretch(1);
    _toolList->setWidget(toolBox);
    // Must come after setWidget(), which turns the background fill on.
    toolBox->setAutoFillBackground(false);
    frameLayout->addWidget(_toolList);
    bodyColumn()->addWidget(listFrame);
}

void SpreadsheetWorkspace::buildWorkbooks() {
    QWidget* box = body();
    _import = makeStyledButton(QString(), QStringLiteral("sheet-import"), ButtonStyle::outlined, box);
    _import->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    connect(_import, &QPushButton::clicked, this, [this] { importFiles(); });
    _activeLabel = new OverlaySectionLabel({.text = QStringLiteral("Active workbook")}, box);
    _activeField = new PanelDropDownField(box);
    _activeField->setAccessibleName(QStringLiteral("Active workbook"));
    connect(_activeField, &PanelDropDownField::currentIndexChanged, this, [this](int index) { chooseActive(index); });
    _secondLabel = new OverlaySectionLabel(box);
    _secondField = new PanelDropDownField(box);
    // With three workbooks and number 1 active, the items are workbooks 0 and 2: item 0 stays 0,
    // and item 1 becomes 2. refreshWorkbooks() does the reverse when it selects the item.
    connect(_secondField, &PanelDropDownField::currentIndexChanged, this, [this](int index) {
        // The items leave out the active workbook.
        chooseSecond(index >= primaryIndex() ? index + 1 : index);
    });
    _worksheetLabel = new OverlaySectionLabel({.text = QStringLiteral("Worksheet")}, box);
    _worksheetField = new PanelDropDownField(box);
    _worksheetField->setAccessibleName(QStringLiteral("Worksheet"));
    // Passes the worksheet's name instead of its index, since the state also keeps the active
    // sheet by name.
    connect(_worksheetField, &PanelDropDownField::currentIndexChanged, this,
            [this](int) { chooseWorksheet(_worksheetField->currentText()); });
    _workbooksGroup = new OverlayFormGroup(box);
    _workbooksGroup->setObjectName(QStringLiteral("sheet-workbooks"));
    bodyColumn()->addWidget(_workbooksGroup);
    // Every optional child goes through its group once, so the first state parks those it leaves
    // out instead of leaving them loose on the body.
    _workbooksGroup->apply(
        {.children = {_import, _activeLabel, _activeField, _secondLabel, _secondField, _worksheetLabel, _worksheetField}});
}

void SpreadsheetWorkspace::buildColumns() {
    QWidget* box = body();
    _chipBox = new QWidget(box);
    _chipFlow = new FlowLayout(_chipBox, kChipSpacing, kChipSpacing);
    _columnsGroup = new OverlayFormGroup(box);
    _columnsGroup->setObjectName(QStringLiteral("sheet-columns"));
    bodyColumn()->addWidget(_columnsGroup);

    _previewScroll = clearScrollArea(QStringLiteral("sheet-preview-scroll"), box);
    // refreshColumns() makes the area as high as its text, so scrolling is needed sideways only.
    _previewScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _previewScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _preview = new QLabel;
    _preview->setObjectName(QStringLiteral("sheet-preview"));
    // Cell contents are shown literally; with automatic format detection, a cell holding tags
    // could be rendered as rich text.
    _preview->setTextFormat(Qt::PlainText);
    _preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _previewScroll->setWidget(_preview);
    // After setWidget() for the same reason as the tool list: the call switches the fill on.
    _preview->setAutoFillBackground(false);
    _previewGroup = new OverlayFormGroup(box);
    _previewGroup->setObjectName(QStringLiteral("sheet-preview-group"));
    bodyColumn()->addWidget(_previewGroup);
    _columnsGroup->apply({.children = {_chipBox}});
    _previewGroup->apply({.children = {_previewScroll}});
}

void SpreadsheetWorkspace::buildInstruction() {
    QWidget* box = body();
    _instructionLabel = new OverlaySectionLabel(box);
    _instruction = new GrowingTextField(kInstructionMinLines, kInstructionMaxLines, box);
    _instruction->setObjectName(QStringLiteral("sheet-instruction"));
    _instruction->setOnTap([this] { fieldTapped(); });
    _optionBox = new QWidget(box);
    _optionGrid = new QGridLayout(_optionBox);
    _optionGrid->setContentsMargins(0, 0, 0, 0);
    _optionGrid->setHorizontalSpacing(kGap);
    _optionGrid->setVerticalSpacing(kGap);
    // Equal stretch for both columns, so paired option fields share the width evenly.
    _optionGrid->setColumnStretch(0, 1);
    _optionGrid->setColumnStretch(1, 1);
    _secondHint = hintLine(QStringLiteral("sheet-second-hint"), box);
    // The text is fixed; refreshInstruction() decides for each tool whether the hint is among the
    // group's children.
    _secondHint->apply({.text = fromUtf8(kSheetsTwoWorkbooks)});
    _instructionGroup = new OverlayFormGroup(box);
    _instructionGroup->setObjectName(QStringLiteral("sheet-instruction-group"));
    bodyColumn()->addWidget(_instructionGroup);
    _instructionGroup->apply({.children = {_instructionLabel, _instruction, _optionBox, _secondHint}});
}

void SpreadsheetWorkspace::buildOutcome() {
    QWidget* box = body();
    _warningBox = new QWidget(box);
    _warningColumn = new QVBoxLayout(_warningBox);
    _warningColumn->setContentsMargins(0, 0, 0, 0);
    _warningColumn->setSpacing(4);
    bodyColumn()->addWidget(_warningBox);

    _planSummary = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, box);
    _planSummary->setObjectName(QStringLiteral("sheet-plan-summary"));
    // A fixed set of labels: refreshOutcome() indexes into it up to the same constant, so the two
    // loops must keep the same limit. The same goes for the plan warnings below.
    for (int i = 0; i < kShownChanges; ++i) {
        auto* change = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, box);
        change->setObjectName(QStringLiteral("sheet-plan-change-%1").arg(i));
        change->setTextRole(&TextStyles::bodySmall);
        _planChanges.push_back(change);
    }
    for (int i = 0; i < kShownPlanWarnings; ++i) {
        _planWarnings.push_back(hintLine(QStringLiteral("sheet-plan-warning-%1").arg(i), box));
    }
    _missingHint = hintLine(QStringLiteral("sheet-missing-piece"), box);
    _missingHint->apply({.text = fromUtf8(kSheetsMissingPiece)});
    _planGroup = new OverlayFormGroup(box);
    _planGroup->setObjectName(QStringLiteral("sheet-plan"));
    bodyColumn()->addWidget(_planGroup);
    // The group gets the full set once here; later refreshOutcome() passes just the children that
    // the current plan uses.
    std::vector<QWidget*> planChildren = {_planSummary};
    planChildren.insert(planChildren.end(), _planChanges.begin(), _planChanges.end());
    planChildren.insert(planChildren.end(), _planWarnings.begin(), _planWarnings.end());
    planChildren.push_back(_missingHint);
    _planGroup->apply({.children = std::move(planChildren)});
}

void SpreadsheetWorkspace::buildActions() {
    // Label and handler come from refresh(), because the handler depends on whether the controller
    // is busy.
    _review = new OverlayPrimaryAction(this);
    _create = makeStyledButton(QStringLiteral("Create file"), QStringLiteral("sheet-create"), ButtonStyle::tonal, this);
    connect(_create, &QPushButton::clicked, this, [this] { createFile(); });
    _download = makeStyledButton(QStringLiteral("Download"), QStringLiteral("sheet-download"), ButtonStyle::outlined,
                                 this);
    connect(_download, &QPushButton::clicked, this, [this] { download(); });
    // Whether the two file buttons are enabled is decided in refresh(), through the frame's button
    // list.
    actionBar()->apply({.actions = {_create, _download}, .primary = _review});
}

// --- The user's actions ---

std::vector<const SheetTool*> SpreadsheetWorkspace::matchingTools() const {
    // The result points at tools inside the state, so it must not be kept across a state change.
    return state().matchingTools(_search->text());
}

// The instruction is not stored while the user types; the text is taken from the field at the
// moment of the press.
void SpreadsheetWorkspace::reviewPlan() { _controller.reviewPlan(_instruction->toPlainText()); }

// Sends the field's current text as well, read anew and not remembered from the review.
void SpreadsheetWorkspace::createFile() { _controller.createFile(_instruction->toPlainText()); }

OverlayHint* SpreadsheetWorkspace::statusHint() const {
    // Follows the same flag by which refresh() puts a non-empty status into one hint or the other.
    return state().statusIsError ? errorLine() : statusLine();
}

// --- The view ---

void SpreadsheetWorkspace::refreshToolRows(const SpreadsheetState& s) {
    const bool idle = !s.busy;
    // There is one row for each tool in the state, not for each search match; the filter below
    // merely hides rows. Deleting a widget also removes it from its layout, so no further clean-up
    // is needed.
    while (_toolRows.size() > s.tools.size()) {
        delete _toolRows.back();
        _toolRows.pop_back();
    }
    while (_toolRows.size() < s.tools.size()) {
        auto* row = new SheetToolRow(_toolList->widget());
        // The index equals the number of rows so far, which is the place just before the closing
        // stretch: with three rows the new one goes to 3 and the stretch moves to 4.
        _toolColumn->insertWidget(static_cast<int>(_toolRows.size()), row);
        _toolRows.push_back(row);
    }
    const std::vector<const SheetTool*> shown = s.matchingTools(_search->text());
    const QString selected = s.tool().id;
    for (std::size_t i = 0; i < s.tools.size(); ++i) {
        const SheetTool& t = s.tools[i];
        SheetToolRow* row = _toolRows[i];
        row->setObjectName(QStringLiteral("sheet-tool-") + t.id);
        // Captured by value, because t belongs to a state that may be gone when the row is tapped.
        const QString id = t.id;
        // While the controller is busy the row gets an empty function, which stops taps and gives
        // it the arrow cursor.
        row->apply({.tool = t,
                    .selected = t.id == selected,
                    .onTap = idle ? std::function<void()>([this, id] { chooseTool(id); }) : std::function<void()>()});
        // Compares addresses, not ids, so the matches and t must come from the same state object;
        // matches taken from another copy would hide every row. The selected tool may be filtered
        // out too, and the bar above the list still names it.
        row->setVisible(std::ranges::find(shown, &t) != shown.end());
    }
}

void SpreadsheetWorkspace::refreshWorkbooks(const SpreadsheetState& s) {
    const bool idle = !s.busy;
    const int count = static_cast<int>(s.uploads.size());
    // The import button doubles as the counter: once there are files, its text gives their number.
    _import->setText(count == 0 ? QStringLiteral("Add XLSX or CSV files") : sheetFileCount(count));
    _import->setIcon(Icons::icon(Icon::upload, Theme::current().colors().primary, kButtonIconSize));
    _import->setEnabled(idle);
    std::vector<QWidget*> children = {_import};
    // Null when there is no active workbook; the active and worksheet fields are then left out of
    // the group.
    const SheetUpload* active = s.primary();
    if (active) {
        QStringList names;
        for (const SheetUpload& upload : s.uploads) names.append(upload.name);
        _activeField->setObjectName(QStringLiteral("active-%1-%2").arg(s.primaryIndex).arg(count));
        _activeField->setOptions(names);
        _activeField->setCurrentIndex(s.primaryIndex);
        _activeField->setEnabled(idle);
        children.push_back(_activeLabel);
        children.push_back(_activeField);
    }
    // Shown only when there are two workbooks or more and a second one is chosen that differs from
    // the active one. Without the last condition the index below would point at a name that is
    // missing from the list.
    if (count >= 2 && s.secondIndex && *s.secondIndex != s.primaryIndex) {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            if (i != s.primaryIndex) names.append(s.uploads[static_cast<std::size_t>(i)].name);
        }
        const QString label = s.tool().needsSecondFile ? QStringLiteral("Second workbook")
                                                       : QStringLiteral("Second workbook (optional)");
        _secondLabel->apply({.text = label});
        _secondField->setAccessibleName(label);
        _secondField->setObjectName(
            QStringLiteral("second-%1-%2-%3").arg(s.primaryIndex).arg(*s.secondIndex).arg(count));
        _secondField->setOptions(names);
        // Leaving out the active workbook moves the later ones up by one: with number 1 active,
        // workbook 2 is item 1, while workbook 0 stays item 0.
        _secondField->setCurrentIndex(*s.secondIndex > s.primaryIndex ? *s.secondIndex - 1 : *s.secondIndex);
        _secondField->setEnabled(idle);
        children.push_back(_secondLabel);
        children.push_back(_secondField);
    }
    // A workbook with a single sheet leaves nothing to choose, so it gets no worksheet field.
    if (active && active->sheets.size() > 1) {
        _worksheetField->setObjectName(
            QStringLiteral("worksheet-%1-%2").arg(s.primaryIndex).arg(active->sheets.size()));
        _worksheetField->setOptions(active->sheets);
        _worksheetField->setCurrentIndex(static_cast<int>(active->sheets.indexOf(active->sheet)));
        _worksheetField->setEnabled(idle);
        children.push_back(_worksheetLabel);
        children.push_back(_worksheetField);
    }
    // The list built above is the complete set for this state; widgets that are not in it are
    // parked by the group.
    _workbooksGroup->apply({.title = QStringLiteral("Workbooks"), .children = std::move(children)});
}

void SpreadsheetWorkspace::refreshColumns(const SpreadsheetState& s) {
    while (_columnChips.size() > s.columns.size()) {
        delete _columnChips.back();
        _columnChips.pop_back();
    }
    while (_columnChips.size() < s.columns.size()) {
        auto* chip = new Chip(Chip::Kind::action, _chipBox);
        // A label, not a button: it keeps the enabled look but takes no taps.
        chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        _chipFlow->addWidget(chip);
        _columnChips.push_back(chip);
    }
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        // Applied on each refresh and not just to new chips, since a reused chip may now stand for
        // another column and the label style follows the theme.
        _columnChips[i]->apply({.label = sheetColumnLabel(s.columns[i]),
                                .onPressed = [] {},
                                .labelStyle = Theme::current().text().labelMedium});
    }
    _columnsGroup->setVisible(!s.columns.empty());
    _columnsGroup->apply({.title = QStringLiteral("Columns"), .children = {_chipBox}});

    // Without rows the text is left as it was, because the hidden group does not show it.
    _previewGroup->setVisible(!s.previewRows.empty());
    if (!s.previewRows.empty()) {
        const TextStyle style = Theme::current().text().bodySmall;
        _preview->setFont(style.font());
        QPalette palette = _preview->palette();
        palette.setColor(QPalette::WindowText, Theme::current().colors().onSurface);
        _preview->setPalette(palette);
        _preview->setText(s.previewText());
        // Measured after font and text are set, or the height would fit the previous preview. The
        // scroll bar's height is added so that the bar does not cover the last line when it
        // appears.
        _previewScroll->setFixedHeight(_preview->sizeHint().height() +
                                       _previewScroll->horizontalScrollBar()->sizeHint().height());
    }
    _previewGroup->apply({.title = QStringLiteral("Preview"), .children = {_previewScroll}});
}

void SpreadsheetWorkspace::refreshInstruction(const SpreadsheetState& s) {
    const SheetTool& current = s.tool();
    _instructionLabel->apply({.text = QStringLiteral("What should ") + current.name + QStringLiteral(" do?")});
    // Read back from the label, so it has to follow the apply() above.
    _instruction->setAccessibleName(_instructionLabel->text());
    _instruction->setPlaceholderText(spreadsheetExample(current.id));
    std::vector<QWidget*> children = {_instructionLabel, _instruction};

    const std::size_t count = current.options.size();
    // Fields are matched to options by position. After a change of tool the same field may serve
    // another option, which is why name, value and callback are set again below.
    while (_optionFields.size() > count) {
        delete _optionFields.back();
        _optionFields.pop_back();
    }
    while (_optionFields.size() < count) {
        const int at = static_cast<int>(_optionFields.size());
        auto* field = new SheetOptionField(_optionBox);
        // Fills the grid row by row in two columns: field 3 goes to row 1, column 1.
        _optionGrid->addWidget(field, at / 2, at % 2);
        _optionFields.push_back(field);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const SheetToolOption& option = current.options[i];
        // A copy for the callback, which outlives the state that option refers to.
        const QString name = option.name;
        _optionFields[i]->setObjectName(QStringLiteral("sheet-option-") + name);
        // An option the user has not set yet starts from its default; the field then checks the
        // value against the choices itself.
        _optionFields[i]->apply({.option = option,
                                 .value = s.options.value(name, option.defaultValue),
                                 .enabled = !s.busy,
                                 .onChanged = [this, name](const QString& value) { chooseOption(name, value); }});
    }
    if (count > 0) children.push_back(_optionBox);
    if (current.needsSecondFile) children.push_back(_secondHint);
    _instructionGroup->apply({.title = QStringLiteral("Instruction"), .children = std::move(children)});
}

void SpreadsheetWorkspace::refreshOutcome(const SpreadsheetState& s) {
    // Without a plan: every warning of the last inspect or execution.
    const int listed = s.plan ? 0 : static_cast<int>(s.warnings.size());
    // Hints are added when needed and never removed here. After five warnings followed by two,
    // five hints exist and the last three are hidden.
    while (static_cast<int>(_warningHints.size()) < listed) {
        auto* hint = hintLine(QStringLiteral("sheet-warning-%1").arg(_warningHints.size()), _warningBox);
        _warningColumn->addWidget(hint);
        _warningHints.push_back(hint);
    }
    for (int i = 0; i < static_cast<int>(_warningHints.size()); ++i) {
        OverlayHint* hint = _warningHints[static_cast<std::size_t>(i)];
        // The check also guards the access: hints beyond the listed warnings have no text to read.
        if (i < listed) hint->apply({.text = s.warnings[i]});
        hint->setVisible(i < listed);
    }
    _warningBox->setVisible(listed > 0);

    _planGroup->setVisible(s.plan.has_value());
    // The plan's widgets keep their old text, which stays hidden with the group until the next
    // plan overwrites it.
    if (!s.plan) return;
    const std::optional<std::string>& summary = s.plan->summary() ? s.plan->summary() : s.plan->previewText();
    // The plan's summary comes first, then its preview text; with neither, the line is cleared so
    // that an earlier plan's text does not remain.
    _planSummary->setText(summary ? toQString(*summary) : QString());
    std::vector<QWidget*> children = {_planSummary};
    for (int i = 0; i < kShownChanges && i < s.changes.size(); ++i) {
        _planChanges[static_cast<std::size_t>(i)]->setText(s.changes[i]);
        children.push_back(_planChanges[static_cast<std::size_t>(i)]);
    }
    // Counts the warnings placed so far, not those looked at: one that is too long is skipped
    // without using up a slot, and a shorter one after it can still be shown. A warning of exactly
    // the maximum length is skipped too.
    int shown = 0;
    for (const QString& warning : s.warnings) {
        if (shown == kShownPlanWarnings) break;
        if (warning.size() >= kMaxPlanWarningUnits) continue;
        _planWarnings[static_cast<std::size_t>(shown)]->apply({.text = warning});
        children.push_back(_planWarnings[static_cast<std::size_t>(shown)]);
        ++shown;
    }
    // Tells the user why a plan on display cannot be run yet, as the create button stays disabled
    // in the same case.
    if (!s.executable) children.push_back(_missingHint);
    _planGroup->apply({.title = QStringLiteral("What will happen"), .children = std::move(children)});
}

void SpreadsheetWorkspace::refresh() {
    // A copy: a control that is set below may report a choice, and the controller then replaces
    // its state.
    const SpreadsheetState s = state();
    const SheetTool& current = s.tool();

    // Starts from the header's present fields, so title, icon, back action and help button
    // survive. The header is applied again only when the tool's name has changed.
    OverlayHeader::Fields fields = header()->fields();
    if (fields.subtitle != current.name) {
        fields.subtitle = current.name;
        header()->apply(std::move(fields));
    }
    _searchIcon->setIcon(Icons::icon(Icon::search, Theme::current().colors().onSurfaceVariant, kButtonIconSize));
    _selectedBar->apply(current);
    // The list's frame; logical pixels, so it grows with the UI scale.
    _toolList->parentWidget()->setFixedHeight(Theme::current().scaled(kToolListHeight));
    refreshToolRows(s);
    refreshWorkbooks(s);
    refreshColumns(s);
    refreshInstruction(s);
    refreshOutcome(s);

    // Splits one status text over two hints: a failure with text goes to the error hint and leaves
    // the status empty, anything else goes to the status hint. A failure without text shows no
    // error.
    const bool failed = s.statusIsError && !s.status.isEmpty();
    // Names the base class because the frame's own apply() is meant. A file can be created once
    // there is a plan that is executable, and downloaded once the state holds a non-empty file id.
    WorkspaceFrame::apply({.busy = s.busy,
                           .busyLabel = s.busyLabel,
                           .status = failed ? QString() : s.status,
                           .error = failed ? std::optional<QString>(s.status) : std::nullopt,
                           .buttons = {{.view = _create, .enabled = s.plan.has_value() && s.executable},
                                       {.view = _download, .enabled = s.resultFileId && !s.resultFileId->isEmpty()}}});
    // The handler is empty while busy, so a second press cannot start another review on top of the
    // running work.
    _review->apply({.label = QStringLiteral("Review plan"),
                    .busyLabel = fromUtf8(kSheetsCheckingLabel),
                    .onPressed = s.busy ? std::function<void()>() : std::function<void()>([this] { reviewPlan(); }),
                    .busy = s.busy,
                    .key = QStringLiteral("sheet-review-plan")});
    update();
}

}  // namespace quillon
