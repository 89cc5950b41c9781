#include "app/features/floating_ui/widgets/workspaces/studios/spreadsheet_workspace.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/brindlex_api.h"
#include "app/core/api/upload_source.h"
#include "app/core/files/safe_save_name.h"
#include "app/core/files/save_bytes.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/kit/text.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/floating_ui/models/assistant_category.h"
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
#include "app/providers.h"

#include <QEvent>
#include <QFileInfo>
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
#include <memory>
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
        Theme::paintRoundedBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kListRadius, Qt::transparent,
                               Theme::current().colors().outlineVariant);
    }
};

OverlayHint* hintLine(const QString& key, QWidget* parent) {
    auto* hint = new OverlayHint(parent);
    hint->setObjectName(key);
    hint->setMaxLines(ElidedLabel::kUnlimitedLines);
    return hint;
}

bool present(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

QStringList textList(const std::vector<std::string>& texts) {
    QStringList out;
    for (const std::string& text : texts) out.append(toQString(text));
    return out;
}

std::optional<QString> optionalText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return toQString(*text);
}

// A value as one line of the preview: null reads as nothing, a line break as a space.
QString previewCell(const Json& value) {
    if (value.is_null()) return {};
    QString text = toQString(jsonTextForm(value));
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

// The one save type offered for a result, by its ending in any case.
FileTypeGroup saveGroupFor(const QString& filename) {
    const QString lower = filename.toLower();
    FileTypeGroup group;
    if (lower.endsWith(QStringLiteral(".pdf"))) {
        group.label = QStringLiteral("PDF");
        group.extensions.append(QStringLiteral("pdf"));
    } else if (lower.endsWith(QStringLiteral(".docx"))) {
        group.label = QStringLiteral("Word");
        group.extensions.append(QStringLiteral("docx"));
    } else if (lower.endsWith(QStringLiteral(".csv"))) {
        group.label = QStringLiteral("CSV");
        group.extensions.append(QStringLiteral("csv"));
    } else {
        group.label = QStringLiteral("Excel");
        group.extensions.append(QStringLiteral("xlsx"));
    }
    return group;
}

QString countText(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

}  // namespace

SpreadsheetWorkspace::SpreadsheetWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : QWidget(parent),
      _ref(ref),
      _arguments(std::move(arguments)),
      _runner([this] {
          if (!_runner.busy()) applyPendingTools();
          refresh();
      }),
      _tools(builtInSheetTools()),
      _toolId(spreadsheetToolFor(_arguments.toolId)),
      _status(fromUtf8(kSheetsStartStatus)),
      _busyLabel(fromUtf8(kSheetsReadingLabel)) {
    applyOptionDefaults();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new OverlayHeader(this);
    auto* help = new CategoryHelpButton(AssistantCategory::data, _header);
    _header->apply({.title = QStringLiteral("Data & Spreadsheets"),
                    .icon = Icon::tableChartOutlined,
                    .onBack = _arguments.onBack,
                    .actions = {help},
                    .subtitle = tool().name});
    column->addWidget(_header);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("sheets-scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(12, 8, 12, 8);
    bodyColumn->setSpacing(kGap);

    // --- The tools ---
    _search = new QLineEdit(body);
    _search->setObjectName(QStringLiteral("sheet-tool-search"));
    _search->setPlaceholderText(QStringLiteral("Search 20 tools"));
    _search->setAccessibleName(QStringLiteral("Search tools"));
    _search->installEventFilter(this);
    _searchIcon = _search->addAction(QIcon(), QLineEdit::LeadingPosition);
    connect(_search, &QLineEdit::textChanged, this, [this] { refreshToolRows(!busy()); });
    bodyColumn->addWidget(_search);

    _selectedBar = new SheetSelectedToolBar(body);
    _selectedBar->setObjectName(QStringLiteral("sheet-selected-tool"));
    bodyColumn->addWidget(_selectedBar);

    auto* listFrame = new ToolListFrame(body);
    listFrame->setObjectName(QStringLiteral("sheet-tool-frame"));
    listFrame->setFixedHeight(kToolListHeight);
    auto* frameLayout = new QVBoxLayout(listFrame);
    // Inside the border and clear of its rounded corners.
    frameLayout->setContentsMargins(1, kListRadius / 2, 1, kListRadius / 2);
    _toolList = new QScrollArea(listFrame);
    _toolList->setObjectName(QStringLiteral("sheet-tool-list"));
    _toolList->setWidgetResizable(true);
    _toolList->setFrameShape(QFrame::NoFrame);
    _toolList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _toolList->viewport()->setAutoFillBackground(false);
    auto* toolBox = new QWidget;
    toolBox->setObjectName(QStringLiteral("sheet-tool-box"));
    _toolColumn = new QVBoxLayout(toolBox);
    _toolColumn->setContentsMargins(0, 0, 0, 0);
    _toolColumn->setSpacing(0);
    _toolColumn->addStretch(1);
    _toolList->setWidget(toolBox);
    toolBox->setAutoFillBackground(false);
    frameLayout->addWidget(_toolList);
    bodyColumn->addWidget(listFrame);

    // --- Workbooks ---
    _import = makeStyledButton(QString(), QStringLiteral("sheet-import"), ButtonStyle::outlined, body);
    _import->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    connect(_import, &QPushButton::clicked, this, [this] { importFiles(); });
    _activeLabel = new OverlaySectionLabel({.text = QStringLiteral("Active workbook")}, body);
    _activeField = new PanelDropDownField(body);
    _activeField->setAccessibleName(QStringLiteral("Active workbook"));
    connect(_activeField, &PanelDropDownField::currentIndexChanged, this, [this](int index) { chooseActive(index); });
    _secondLabel = new OverlaySectionLabel(body);
    _secondField = new PanelDropDownField(body);
    connect(_secondField, &PanelDropDownField::currentIndexChanged, this, [this](int index) {
        // The items leave out the active workbook.
        chooseSecond(index >= _primaryIndex ? index + 1 : index);
    });
    _worksheetLabel = new OverlaySectionLabel({.text = QStringLiteral("Worksheet")}, body);
    _worksheetField = new PanelDropDownField(body);
    _worksheetField->setAccessibleName(QStringLiteral("Worksheet"));
    connect(_worksheetField, &PanelDropDownField::currentIndexChanged, this,
            [this](int) { chooseWorksheet(_worksheetField->currentText()); });
    _workbooksGroup = new OverlayFormGroup(body);
    _workbooksGroup->setObjectName(QStringLiteral("sheet-workbooks"));
    bodyColumn->addWidget(_workbooksGroup);

    // --- Columns and preview ---
    _chipBox = new QWidget(body);
    _chipFlow = new FlowLayout(_chipBox, kChipSpacing, kChipSpacing);
    _columnsGroup = new OverlayFormGroup(body);
    _columnsGroup->setObjectName(QStringLiteral("sheet-columns"));
    bodyColumn->addWidget(_columnsGroup);

    _previewScroll = new QScrollArea(body);
    _previewScroll->setObjectName(QStringLiteral("sheet-preview-scroll"));
    _previewScroll->setFrameShape(QFrame::NoFrame);
    _previewScroll->setWidgetResizable(true);
    _previewScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _previewScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _previewScroll->viewport()->setAutoFillBackground(false);
    _preview = new QLabel;
    _preview->setObjectName(QStringLiteral("sheet-preview"));
    _preview->setTextFormat(Qt::PlainText);
    _preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _previewScroll->setWidget(_preview);
    _preview->setAutoFillBackground(false);
    _previewGroup = new OverlayFormGroup(body);
    _previewGroup->setObjectName(QStringLiteral("sheet-preview-group"));
    bodyColumn->addWidget(_previewGroup);

    // --- Instruction and options ---
    _instructionLabel = new OverlaySectionLabel(body);
    _instruction = new GrowingTextField(kInstructionMinLines, kInstructionMaxLines, body);
    _instruction->setObjectName(QStringLiteral("sheet-instruction"));
    _instruction->setOnTap([this] { fieldTapped(); });
    _optionBox = new QWidget(body);
    _optionGrid = new QGridLayout(_optionBox);
    _optionGrid->setContentsMargins(0, 0, 0, 0);
    _optionGrid->setHorizontalSpacing(kGap);
    _optionGrid->setVerticalSpacing(kGap);
    _optionGrid->setColumnStretch(0, 1);
    _optionGrid->setColumnStretch(1, 1);
    _secondHint = hintLine(QStringLiteral("sheet-second-hint"), body);
    _secondHint->apply({.text = fromUtf8(kSheetsTwoWorkbooks)});
    _instructionGroup = new OverlayFormGroup(body);
    _instructionGroup->setObjectName(QStringLiteral("sheet-instruction-group"));
    bodyColumn->addWidget(_instructionGroup);

    // --- Outcome ---
    _warningBox = new QWidget(body);
    _warningColumn = new QVBoxLayout(_warningBox);
    _warningColumn->setContentsMargins(0, 0, 0, 0);
    _warningColumn->setSpacing(4);
    bodyColumn->addWidget(_warningBox);

    _planSummary = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, body);
    _planSummary->setObjectName(QStringLiteral("sheet-plan-summary"));
    for (int i = 0; i < kShownChanges; ++i) {
        auto* change = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, body);
        change->setObjectName(QStringLiteral("sheet-plan-change-%1").arg(i));
        change->setTextRole(&TextStyles::bodySmall);
        _planChanges.push_back(change);
    }
    for (int i = 0; i < kShownPlanWarnings; ++i) {
        _planWarnings.push_back(hintLine(QStringLiteral("sheet-plan-warning-%1").arg(i), body));
    }
    _missingHint = hintLine(QStringLiteral("sheet-missing-piece"), body);
    _missingHint->apply({.text = fromUtf8(kSheetsMissingPiece)});
    _planGroup = new OverlayFormGroup(body);
    _planGroup->setObjectName(QStringLiteral("sheet-plan"));
    bodyColumn->addWidget(_planGroup);

    _busyBanner = new OverlayBusyBanner(body);
    _busyBanner->setObjectName(QStringLiteral("sheet-busy"));
    bodyColumn->addWidget(_busyBanner);
    _statusHint = hintLine(QStringLiteral("sheet-status"), body);
    bodyColumn->addWidget(_statusHint);
    bodyColumn->addStretch(1);

    _scroll->setWidget(body);
    // setWidget turns the background fill on; the panel behind must show through.
    body->setAutoFillBackground(false);
    column->addWidget(_scroll, 1);

    // --- Actions ---
    _review = new OverlayPrimaryAction(this);
    _create = makeStyledButton(QStringLiteral("Create file"), QStringLiteral("sheet-create"), ButtonStyle::tonal, this);
    connect(_create, &QPushButton::clicked, this, [this] { createFile(); });
    _download = makeStyledButton(QStringLiteral("Download"), QStringLiteral("sheet-download"), ButtonStyle::outlined,
                                 this);
    connect(_download, &QPushButton::clicked, this, [this] { download(); });
    _actions = new OverlayActions({.actions = {_create, _download}, .primary = _review}, this);
    column->addWidget(_actions);

    // Every optional child goes through its group once, so the first state parks those it leaves
    // out instead of leaving them loose on the body.
    _workbooksGroup->apply(
        {.children = {_import, _activeLabel, _activeField, _secondLabel, _secondField, _worksheetLabel, _worksheetField}});
    _columnsGroup->apply({.children = {_chipBox}});
    _previewGroup->apply({.children = {_previewScroll}});
    _instructionGroup->apply({.children = {_instructionLabel, _instruction, _optionBox, _secondHint}});
    std::vector<QWidget*> planChildren = {_planSummary};
    planChildren.insert(planChildren.end(), _planChanges.begin(), _planChanges.end());
    planChildren.insert(planChildren.end(), _planWarnings.begin(), _planWarnings.end());
    planChildren.push_back(_missingHint);
    _planGroup->apply({.children = std::move(planChildren)});

    _themeListener = Theme::listen([this](const Theme&) { refresh(); });
    refresh();
    // Once, right after opening: the built-in tools show until the catalogue arrives.
    QTimer::singleShot(0, this, [this] { runDetached(loadToolsTask(_life.token())); });
}

SpreadsheetWorkspace::~SpreadsheetWorkspace() {
    _life.end();
    // The field outlives this part of the object; its last events must not reach it.
    _search->removeEventFilter(this);
}

// --- Derived state ---

const SheetTool& SpreadsheetWorkspace::tool() const {
    const auto it = std::ranges::find(_tools, _toolId, &SheetTool::id);
    return it != _tools.end() ? *it : _tools.front();
}

const SpreadsheetWorkspace::Upload* SpreadsheetWorkspace::primary() const {
    if (_uploads.empty()) return nullptr;
    return &_uploads[static_cast<std::size_t>(std::clamp(_primaryIndex, 0, static_cast<int>(_uploads.size()) - 1))];
}

std::vector<const SheetTool*> SpreadsheetWorkspace::matchingTools() const {
    const QString query = _search->text().trimmed().toLower();
    std::vector<const SheetTool*> out;
    for (const SheetTool& t : _tools) {
        if (query.isEmpty() || t.name.toLower().contains(query) || t.description.toLower().contains(query)) {
            out.push_back(&t);
        }
    }
    return out;
}

QString SpreadsheetWorkspace::previewText() const {
    QStringList names;
    for (const Json& column : _columns) names.append(present(column, "name") ? previewCell(column["name"]) : QString());
    QStringList lines{QStringLiteral("# | ") + names.join(QStringLiteral(" | "))};
    for (const Json& row : _previewRows) {
        QStringList cells;
        if (present(row, "cells") && row["cells"].is_array()) {
            for (const Json& cell : row["cells"]) cells.append(previewCell(cell));
        }
        const QString number = present(row, "row") ? previewCell(row["row"]) : QString();
        lines.append(number + QStringLiteral(" | ") + cells.join(QStringLiteral(" | ")));
    }
    return lines.join(u'\n');
}

SheetChangeRequest SpreadsheetWorkspace::changeRequest() const {
    const Upload* active = primary();
    QString second;
    if (_secondIndex && *_secondIndex >= 0 && *_secondIndex < static_cast<int>(_uploads.size()) &&
        *_secondIndex != _primaryIndex) {
        second = _uploads[static_cast<std::size_t>(*_secondIndex)].fileId;
    }
    SheetChangeRequest request;
    request.toolId = tool().id.toStdString();
    request.fileId = active ? active->fileId.toStdString() : std::string();
    request.sheet = active ? active->sheet.toStdString() : std::string();
    request.instruction = trimWhiteSpace(_instruction->toPlainText()).toStdString();
    request.secondFileId = second.toStdString();
    for (auto it = _options.cbegin(); it != _options.cend(); ++it) {
        request.options[it.key().toStdString()] = it.value().toStdString();
    }
    return request;
}

// --- Rules ---

void SpreadsheetWorkspace::applyOptionDefaults() {
    _options.clear();
    for (const SheetToolOption& option : tool().options) _options.insert(option.name, option.defaultValue);
}

void SpreadsheetWorkspace::ensureSecond() {
    const int count = static_cast<int>(_uploads.size());
    if (count < 2) {
        _secondIndex.reset();
        return;
    }
    if (_secondIndex && *_secondIndex != _primaryIndex && *_secondIndex >= 0 && *_secondIndex < count) return;
    _secondIndex = _primaryIndex == 0 ? 1 : 0;
}

void SpreadsheetWorkspace::dropPlanForToolChange() {
    _plan.reset();
    _executable = false;
    _changes.clear();
    _resultFileId.reset();
}

void SpreadsheetWorkspace::applyPendingTools() {
    if (!_pendingTools) return;
    _tools = std::move(*_pendingTools);
    _pendingTools.reset();
    const QString before = _toolId;
    const QMap<QString, QString> optionsBefore = _options;
    if (std::ranges::none_of(_tools, [this](const SheetTool& t) { return t.id == _toolId; })) {
        _toolId = _tools.front().id;
    }
    applyOptionDefaults();
    // A plan made for another tool or other option values must not be approved as it stands.
    if (_toolId != before || _options != optionsBefore) dropPlanForToolChange();
}

void SpreadsheetWorkspace::fieldTapped() const {
    auto onFieldTap = _arguments.onFieldTap;
    if (onFieldTap) onFieldTap();
}

bool SpreadsheetWorkspace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _search && event->type() == QEvent::MouseButtonPress) fieldTapped();
    return QWidget::eventFilter(watched, event);
}

void SpreadsheetWorkspace::fail(const OperationRunner::Failure& failure) {
    _status = failure.message;
    _statusIsError = true;
    refresh();
}

void SpreadsheetWorkspace::start(OperationRunner::Body body) {
    _runner.start(std::move(body), [this](const OperationRunner::Failure& failure) { fail(failure); });
}

// --- Choices ---

void SpreadsheetWorkspace::chooseTool(const QString& id) {
    if (busy() || std::ranges::none_of(_tools, [&](const SheetTool& t) { return t.id == id; })) return;
    _toolId = id;
    dropPlanForToolChange();
    applyOptionDefaults();
    refresh();
}

void SpreadsheetWorkspace::chooseActive(int index) {
    if (busy() || index < 0 || index >= static_cast<int>(_uploads.size())) {
        refresh();
        return;
    }
    _primaryIndex = index;
    ensureSecond();
    _plan.reset();
    refresh();
    start([this](OperationRunner::Operation op) { return inspectTask(op, false); });
}

void SpreadsheetWorkspace::chooseSecond(int index) {
    if (busy() || index < 0 || index >= static_cast<int>(_uploads.size()) || index == _primaryIndex) {
        refresh();
        return;
    }
    _secondIndex = index;
    _plan.reset();
    refresh();
}

void SpreadsheetWorkspace::chooseWorksheet(const QString& sheet) {
    const Upload* active = primary();
    if (busy() || !active || !active->sheets.contains(sheet)) {
        refresh();
        return;
    }
    _uploads[static_cast<std::size_t>(_primaryIndex)].sheet = sheet;
    _plan.reset();
    refresh();
    start([this](OperationRunner::Operation op) { return inspectTask(op, false); });
}

void SpreadsheetWorkspace::chooseOption(const QString& name, const QString& value) {
    if (busy()) {
        refresh();
        return;
    }
    _options.insert(name, value);
    _plan.reset();
    _executable = false;
    refresh();
}

// --- Operations ---

QCoro::Task<> SpreadsheetWorkspace::loadToolsTask(Liveness::Token life) {
    std::vector<Json> entries;
    try {
        entries = co_await _ref.get(apiClientProvider)->sheetTools();
    } catch (...) {
        // Whatever went wrong, the built-in tools stay.
        co_return;
    }
    if (!life) co_return;
    std::vector<SheetTool> tools;
    try {
        for (const Json& entry : entries) {
            SheetTool read = SheetTool::fromJson(entry);
            if (!read.id.isEmpty()) tools.push_back(std::move(read));
        }
    } catch (...) {
        // One entry that cannot be read spoils the catalogue: the built-in tools stay.
        co_return;
    }
    if (tools.empty()) co_return;
    _pendingTools = std::move(tools);
    // While an operation runs its outcome must meet the tools it started with.
    if (busy()) co_return;
    applyPendingTools();
    refresh();
}

void SpreadsheetWorkspace::importFiles() {
    if (busy()) return;
    runDetached(pickTask(_runner.watch()));
}

QCoro::Task<> SpreadsheetWorkspace::pickTask(OperationRunner::Operation watch) {
    const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
    std::vector<FileTypeGroup> groups;
    FileTypeGroup group;
    group.label = QStringLiteral("Spreadsheets");
    group.extensions = QStringList{QStringLiteral("xlsx"), QStringLiteral("csv")};
    groups.push_back(std::move(group));
    const std::optional<QStringList> chosen = co_await dialogs->openFiles(std::move(groups));
    if (!watch.live() || !chosen || chosen->isEmpty() || busy()) co_return;
    const QStringList paths = *chosen;
    start([this, paths](OperationRunner::Operation op) { return importTask(op, paths); });
}

QCoro::Task<> SpreadsheetWorkspace::importTask(OperationRunner::Operation op, QStringList paths) {
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    std::optional<QString> failure;
    int added = 0;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        try {
            const StoredUpload stored =
                co_await api->importAnalysis(UploadSource::fromFile(path), name.toStdString(), "sheets");
            if (!op) co_return;
            const QString given = QString::fromStdString(stored.filename());
            _uploads.push_back({.fileId = QString::fromStdString(stored.id()),
                                .name = given.isEmpty() ? name : given,
                                .sheets = {},
                                .sheet = {}});
            ++added;
        } catch (const ApiException& error) {
            failure = QString::fromStdString(error.message());
        } catch (const std::exception&) {
            failure = fromUtf8(kUnreadableReplyMessage);
        }
        if (!op) co_return;
        if (failure) break;
    }
    if (added > 0) {
        _primaryIndex = static_cast<int>(_uploads.size()) - 1;
        ensureSecond();
        _plan.reset();
        _resultFileId.reset();
        const int n = static_cast<int>(_uploads.size());
        _status = QStringLiteral("Imported %1. Originals are kept.").arg(countText(n, "file", "files"));
        _statusIsError = false;
    }
    if (failure) {
        _status = *failure;
        _statusIsError = true;
    }
    refresh();
    if (!failure) {
        co_await inspectTask(op, false);
        co_return;
    }
    // The active workbook is read all the same, but the import's failure stays on the status line.
    try {
        co_await inspectTask(op, true);
    } catch (...) {
    }
}

QCoro::Task<> SpreadsheetWorkspace::inspectTask(OperationRunner::Operation op, bool keepStatus) {
    if (!primary()) co_return;
    const int index = std::clamp(_primaryIndex, 0, static_cast<int>(_uploads.size()) - 1);
    std::string fileId = _uploads[static_cast<std::size_t>(index)].fileId.toStdString();
    std::string sheetName = _uploads[static_cast<std::size_t>(index)].sheet.toStdString();
    // The reply is read whole before anything changes, so one of the wrong shape changes nothing.
    const SheetInspection read =
        co_await _ref.get(apiClientProvider)->inspectSheet(std::move(fileId), std::move(sheetName));
    if (!op) co_return;
    Upload& upload = _uploads[static_cast<std::size_t>(index)];
    upload.sheets = textList(read.sheets());
    if (read.sheet()) upload.sheet = toQString(*read.sheet());
    _columns = read.columns();
    _previewRows = read.previewRows();
    _warnings = textList(read.warnings());
    if (!keepStatus) {
        _status = optionalText(read.previewText()).value_or(fromUtf8(kSheetsInspected));
        _statusIsError = false;
    }
    refresh();
}

void SpreadsheetWorkspace::reviewPlan() {
    if (busy()) return;
    if (!primary()) {
        _status = fromUtf8(kSheetsAddWorkbookFirst);
        _statusIsError = false;
        refresh();
        return;
    }
    if (isBlank(_instruction->toPlainText())) {
        _status = fromUtf8(kSheetsDescribeFirst);
        _statusIsError = false;
        refresh();
        return;
    }
    _busyLabel = fromUtf8(kSheetsCheckingLabel);
    start([this](OperationRunner::Operation op) { return planTask(op); });
}

QCoro::Task<> SpreadsheetWorkspace::planTask(OperationRunner::Operation op) {
    SheetChangeRequest request = changeRequest();
    SheetPlan read = co_await _ref.get(apiClientProvider)->planSheetChange(std::move(request));
    if (!op) co_return;
    _executable = read.executable();
    _changes = textList(read.changes());
    _warnings = textList(read.warnings());
    _resultFileId.reset();
    _status = _executable ? fromUtf8(kSheetsReviewResult)
                          : optionalText(read.summary()).value_or(fromUtf8(kSheetsPlanNeedsMore));
    _plan = std::move(read);
    _statusIsError = false;
}

void SpreadsheetWorkspace::createFile() {
    if (busy() || !primary() || !_plan || !_executable) return;
    _busyLabel = fromUtf8(kSheetsCreatingLabel);
    start([this](OperationRunner::Operation op) { return executeTask(op); });
}

QCoro::Task<> SpreadsheetWorkspace::executeTask(OperationRunner::Operation op) {
    SheetChangeRequest request = changeRequest();
    const SheetResultFile read = co_await _ref.get(apiClientProvider)->executeSheetChange(std::move(request));
    if (!op) co_return;
    _resultFileId = toQString(read.id());
    _resultFilename = optionalText(read.filename()).value_or(fromUtf8(kSheetsDefaultPlanName));
    if (read.warnings()) _warnings = textList(*read.warnings());
    _status = optionalText(read.previewText()).value_or(fromUtf8(kSheetsCopySaved));
    _statusIsError = false;
}

void SpreadsheetWorkspace::download() {
    // Without an id the download would ask for the folder of all files.
    if (busy() || !_resultFileId || _resultFileId->isEmpty()) return;
    start([this](OperationRunner::Operation op) { return downloadTask(op); });
}

QCoro::Task<> SpreadsheetWorkspace::downloadTask(OperationRunner::Operation op) {
    const QByteArray bytes = co_await _ref.get(apiClientProvider)->downloadUpload(_resultFileId->toStdString());
    if (!op) co_return;
    // The name comes from the backend: only a plain file name reaches the dialog.
    QString name = safeSaveName(_resultFilename);
    if (name.isEmpty()) name = fromUtf8(kSheetsDefaultResultName);
    FileTypeGroup group = saveGroupFor(name);
    const std::optional<QString> path = co_await _ref.get(fileDialogProvider)->saveLocation(name, std::move(group));
    if (!op) co_return;
    if (!path) {
        _status = fromUtf8(kSheetsDownloadCancelled);
        _statusIsError = false;
        co_return;
    }
    if (!saveBytes(*path, bytes)) {
        _status = QStringLiteral("Could not save ") + *path + u'.';
        _statusIsError = true;
        co_return;
    }
    _status = QStringLiteral("Saved ") + *path + QStringLiteral(". The uploaded file was not overwritten.");
    _statusIsError = false;
}

// --- The view ---

void SpreadsheetWorkspace::refreshToolRows(bool idle) {
    while (_toolRows.size() > _tools.size()) {
        delete _toolRows.back();
        _toolRows.pop_back();
    }
    while (_toolRows.size() < _tools.size()) {
        auto* row = new SheetToolRow(_toolList->widget());
        _toolColumn->insertWidget(static_cast<int>(_toolRows.size()), row);
        _toolRows.push_back(row);
    }
    const std::vector<const SheetTool*> shown = matchingTools();
    const QString selected = tool().id;
    for (std::size_t i = 0; i < _tools.size(); ++i) {
        const SheetTool& t = _tools[i];
        SheetToolRow* row = _toolRows[i];
        row->setObjectName(QStringLiteral("sheet-tool-") + t.id);
        const QString id = t.id;
        row->apply({.tool = t,
                    .selected = t.id == selected,
                    .onTap = idle ? std::function<void()>([this, id] { chooseTool(id); }) : std::function<void()>()});
        row->setVisible(std::ranges::find(shown, &t) != shown.end());
    }
}

void SpreadsheetWorkspace::refreshWorkbooks(bool idle) {
    const int count = static_cast<int>(_uploads.size());
    _import->setText(count == 0 ? QStringLiteral("Add XLSX or CSV files") : countText(count, "file", "files"));
    _import->setIcon(Icons::icon(Icon::upload, Theme::current().colors().primary, kButtonIconSize));
    _import->setEnabled(idle);
    std::vector<QWidget*> children = {_import};
    const Upload* active = primary();
    if (active) {
        QStringList names;
        for (const Upload& upload : _uploads) names.append(upload.name);
        _activeField->setObjectName(QStringLiteral("active-%1-%2").arg(_primaryIndex).arg(count));
        _activeField->setOptions(names);
        _activeField->setCurrentIndex(_primaryIndex);
        _activeField->setEnabled(idle);
        children.push_back(_activeLabel);
        children.push_back(_activeField);
    }
    if (count >= 2 && _secondIndex && *_secondIndex != _primaryIndex) {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            if (i != _primaryIndex) names.append(_uploads[static_cast<std::size_t>(i)].name);
        }
        const QString label = tool().needsSecondFile ? QStringLiteral("Second workbook")
                                                     : QStringLiteral("Second workbook (optional)");
        _secondLabel->apply({.text = label});
        _secondField->setAccessibleName(label);
        _secondField->setObjectName(
            QStringLiteral("second-%1-%2-%3").arg(_primaryIndex).arg(*_secondIndex).arg(count));
        _secondField->setOptions(names);
        _secondField->setCurrentIndex(*_secondIndex > _primaryIndex ? *_secondIndex - 1 : *_secondIndex);
        _secondField->setEnabled(idle);
        children.push_back(_secondLabel);
        children.push_back(_secondField);
    }
    if (active && active->sheets.size() > 1) {
        _worksheetField->setObjectName(
            QStringLiteral("worksheet-%1-%2").arg(_primaryIndex).arg(active->sheets.size()));
        _worksheetField->setOptions(active->sheets);
        _worksheetField->setCurrentIndex(static_cast<int>(active->sheets.indexOf(active->sheet)));
        _worksheetField->setEnabled(idle);
        children.push_back(_worksheetLabel);
        children.push_back(_worksheetField);
    }
    _workbooksGroup->apply({.title = QStringLiteral("Workbooks"), .children = std::move(children)});
}

void SpreadsheetWorkspace::refreshColumns() {
    while (_columnChips.size() > _columns.size()) {
        delete _columnChips.back();
        _columnChips.pop_back();
    }
    while (_columnChips.size() < _columns.size()) {
        auto* chip = new Chip(Chip::Kind::action, _chipBox);
        // A label, not a button: it keeps the enabled look but takes no taps.
        chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        _chipFlow->addWidget(chip);
        _columnChips.push_back(chip);
    }
    for (std::size_t i = 0; i < _columns.size(); ++i) {
        const Json& c = _columns[i];
        const auto part = [&c](const char* key) {
            return present(c, key) ? toQString(jsonTextForm(c[key])) : QString();
        };
        _columnChips[i]->apply({.label = part("letter") + u' ' + part("name") + QStringLiteral(" · ") + part("type"),
                                .onPressed = [] {},
                                .labelStyle = Theme::current().text().labelMedium});
    }
    _columnsGroup->setVisible(!_columns.empty());
    _columnsGroup->apply({.title = QStringLiteral("Columns"), .children = {_chipBox}});

    _previewGroup->setVisible(!_previewRows.empty());
    if (!_previewRows.empty()) {
        const TextStyle style = Theme::current().text().bodySmall;
        _preview->setFont(style.font());
        QPalette palette = _preview->palette();
        palette.setColor(QPalette::WindowText, Theme::current().colors().onSurface);
        _preview->setPalette(palette);
        _preview->setText(previewText());
        _previewScroll->setFixedHeight(_preview->sizeHint().height() +
                                       _previewScroll->horizontalScrollBar()->sizeHint().height());
    }
    _previewGroup->apply({.title = QStringLiteral("Preview"), .children = {_previewScroll}});
}

void SpreadsheetWorkspace::refreshInstruction(bool idle) {
    const SheetTool& current = tool();
    _instructionLabel->apply({.text = QStringLiteral("What should ") + current.name + QStringLiteral(" do?")});
    _instruction->setAccessibleName(_instructionLabel->text());
    _instruction->setPlaceholderText(spreadsheetExample(current.id));
    std::vector<QWidget*> children = {_instructionLabel, _instruction};

    const std::size_t count = current.options.size();
    while (_optionFields.size() > count) {
        delete _optionFields.back();
        _optionFields.pop_back();
    }
    while (_optionFields.size() < count) {
        const int at = static_cast<int>(_optionFields.size());
        auto* field = new SheetOptionField(_optionBox);
        _optionGrid->addWidget(field, at / 2, at % 2);
        _optionFields.push_back(field);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const SheetToolOption& option = current.options[i];
        const QString name = option.name;
        _optionFields[i]->setObjectName(QStringLiteral("sheet-option-") + name);
        _optionFields[i]->apply({.option = option,
                                 .value = _options.value(name, option.defaultValue),
                                 .enabled = idle,
                                 .onChanged = [this, name](const QString& value) { chooseOption(name, value); }});
    }
    if (count > 0) children.push_back(_optionBox);
    if (current.needsSecondFile) children.push_back(_secondHint);
    _instructionGroup->apply({.title = QStringLiteral("Instruction"), .children = std::move(children)});
}

void SpreadsheetWorkspace::refreshOutcome() {
    // Without a plan: every warning of the last inspect or execution.
    const int listed = _plan ? 0 : static_cast<int>(_warnings.size());
    while (static_cast<int>(_warningHints.size()) < listed) {
        auto* hint = hintLine(QStringLiteral("sheet-warning-%1").arg(_warningHints.size()), _warningBox);
        _warningColumn->addWidget(hint);
        _warningHints.push_back(hint);
    }
    for (int i = 0; i < static_cast<int>(_warningHints.size()); ++i) {
        OverlayHint* hint = _warningHints[static_cast<std::size_t>(i)];
        if (i < listed) hint->apply({.text = _warnings[i]});
        hint->setVisible(i < listed);
    }
    _warningBox->setVisible(listed > 0);

    _planGroup->setVisible(_plan.has_value());
    if (!_plan) return;
    const std::optional<std::string>& summary = _plan->summary() ? _plan->summary() : _plan->previewText();
    _planSummary->setText(summary ? toQString(*summary) : QString());
    std::vector<QWidget*> children = {_planSummary};
    for (int i = 0; i < kShownChanges && i < _changes.size(); ++i) {
        _planChanges[static_cast<std::size_t>(i)]->setText(_changes[i]);
        children.push_back(_planChanges[static_cast<std::size_t>(i)]);
    }
    int shown = 0;
    for (const QString& warning : _warnings) {
        if (shown == kShownPlanWarnings) break;
        if (warning.size() >= kMaxPlanWarningUnits) continue;
        _planWarnings[static_cast<std::size_t>(shown)]->apply({.text = warning});
        children.push_back(_planWarnings[static_cast<std::size_t>(shown)]);
        ++shown;
    }
    if (!_executable) children.push_back(_missingHint);
    _planGroup->apply({.title = QStringLiteral("What will happen"), .children = std::move(children)});
}

void SpreadsheetWorkspace::refresh() {
    const bool idle = !busy();
    const SheetTool& current = tool();

    OverlayHeader::Fields header = _header->fields();
    if (header.subtitle != current.name) {
        header.subtitle = current.name;
        _header->apply(std::move(header));
    }
    _searchIcon->setIcon(Icons::icon(Icon::search, Theme::current().colors().onSurfaceVariant, kButtonIconSize));
    _selectedBar->apply(current);
    // The list's frame; logical pixels, so it grows with the UI scale.
    _toolList->parentWidget()->setFixedHeight(Theme::current().scaled(kToolListHeight));
    refreshToolRows(idle);
    refreshWorkbooks(idle);
    refreshColumns();
    refreshInstruction(idle);
    refreshOutcome();

    _busyBanner->apply({.label = _busyLabel, .visible = !idle});
    _statusHint->setVisible(!_status.isEmpty());
    _statusHint->apply({.text = _status, .isError = _statusIsError});

    _review->apply({.label = QStringLiteral("Review plan"),
                    .busyLabel = fromUtf8(kSheetsCheckingLabel),
                    .onPressed = idle ? std::function<void()>([this] { reviewPlan(); }) : std::function<void()>(),
                    .busy = !idle,
                    .key = QStringLiteral("sheet-review-plan")});
    _create->setEnabled(idle && _plan.has_value() && _executable);
    _download->setEnabled(idle && _resultFileId && !_resultFileId->isEmpty());
    update();
}

}  // namespace quillon
