/*
 * Builds the statistics panel and drives its work: pick and upload a dataset, inspect it,
 * configure a tool, run it on the backend, then copy or export what came back. The handlers change
 * plain state (selected tool, file, columns, result text, chart, status, error), and one refresh
 * pass derives the widgets' texts, visibility and enabled state from it. Uploads and runs are
 * coroutines started through a runner that reports busy, and each checks that its operation is
 * still live after an await before it touches members. Exports run outside that runner and guard
 * the widget's lifetime themselves.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/statistics_workspace.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/error_codes.h"
#include "app/core/api/upload_source.h"
#include "app/core/files/save_bytes.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/formatted_output/export_formatted_document.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_frame.h"
#include "app/features/floating_ui/widgets/workspaces/studios/statistics_chart_label.h"
#include "app/features/floating_ui/widgets/workspaces/studios/statistics_preview_table.h"
#include "app/features/floating_ui/widgets/workspaces/studios/statistics_split.h"
#include "app/providers.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace quillon {

namespace {

constexpr int kGap = 8;
constexpr int kLabelGap = 4;
constexpr int kIconSize = 18;
constexpr int kChipSpacingX = 6;
constexpr int kChipSpacingY = 4;
constexpr char kOutlierDetectorId[] = "qx_outlier_detector";

const QString kComputeHint = QStringLiteral(
    "Numerical results are computed by pandas / NumPy / SciPy / "
    "statsmodels. Missing values and outliers are never "
    "silently dropped. Scripts are templates only — not "
    "executed on the server.");

// The fields top to bottom as the configuration shows them.
const QStringList& displayOrder() {
    // Must hold the same keys as inputKeys(): buildFields() makes one editor per key listed here,
    // while runInputs() reads editors by the keys listed there, and a key without an editor reads
    // as empty and is silently left out of the request.
    static const QStringList keys = {
        "research_question",
        "study_design",
        "dependent_type",
        "independent_types",
        "group_structure",
        "assumptions_notes",
        "dependent",
        "independents",
        "independent",
        "columns",
        "test",
        "alpha",
        "method",
        "chart",
        "x",
        "y",
        "text",
    };
    return keys;
}

// The texts are UTF-8 (one hint contains "≥"), so they are converted with QString::fromUtf8.
// `initial` is only put into single-line editors; the multi-line ones start empty whatever it
// says.
struct FixedField {
    const char* key;
    const char* label;
    const char* hint;
    const char* initial;
};

// Labels and hints of the fields whose wording does not depend on the tool.
const std::vector<FixedField>& fixedFields() {
    // "method" and "text" have no label or hint here because fieldLabel() and fieldHint() word
    // them by tool. "text" has to stay last, since fixedField() falls back to the last entry.
    static const std::vector<FixedField> fields = {
        {"research_question", "Research question (required)", "What difference or association are you testing?", ""},
        {"dependent", "Dependent variable", "", ""},
        {"independent", "Independent / grouping variable", "", ""},
        {"independents", "Independent variables (comma-separated)", "", ""},
        {"columns", "Columns (optional, comma-separated)", "", ""},
        {"study_design", "Study design (required)", "e.g. independent groups, paired, observational", ""},
        {"dependent_type", "Dependent variable type", "continuous / ordinal / binary", ""},
        {"independent_types", "Independent variable types", "comma-separated", ""},
        {"group_structure", "Group structure", "e.g. two groups, ≥3 groups, paired", ""},
        {"assumptions_notes", "Assumption notes", "", ""},
        {"test", "Test id", "welch_ttest | student_ttest | mannwhitney | pearson | spearman", "welch_ttest"},
        {"method", "", "", "iqr"},
        {"alpha", "Alpha", "", "0.05"},
        {"chart", "Chart type", "histogram | boxplot | scatter", "histogram"},
        {"x", "X column", "", ""},
        {"y", "Y column (scatter / box by group)", "", ""},
        {"text", "", "", ""},
    };
    return fields;
}

const FixedField& fixedField(const QString& key) {
    for (const FixedField& field : fixedFields()) {
        if (key == QLatin1String(field.key)) return field;
    }
    // An unknown key gets the "text" entry, whose label, hint and initial value are empty, so
    // callers have a valid reference and need no null check.
    return fixedFields().back();
}

std::vector<MiniAppOption> statsOptions() {
    std::vector<MiniAppOption> options;
    for (const StatsTool& tool : statsTools()) {
        options.push_back(
            {.id = tool.id, .label = tool.name, .description = tool.description, .icon = Icon::queryStatsOutlined});
    }
    return options;
}

// A string comes out without JSON quotes, so "age" reads as age; dump() alone would keep the
// quotes. The number 3 gives "3", and null gives an empty string, which chipLabel() treats like a
// missing value.
QString jsonText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// Elements that are not objects are dropped, so the code reading column and preview entries by key
// can rely on getting objects: [{"name": "age"}, 3] yields one element. The caller checks first
// that the list is an array.
std::vector<Json> objectsOf(const Json& list) {
    std::vector<Json> objects;
    for (const Json& element : list) {
        if (element.is_object()) objects.push_back(element);
    }
    return objects;
}

}  // namespace

const QStringList& StatisticsWorkspace::inputKeys() {
    // These strings are both the keys of _fields and the names under which the values go into the
    // request, so renaming one changes what the backend receives. Their order does not affect the
    // display, which follows displayOrder().
    static const QStringList keys = {
        "text",
        "research_question",
        "dependent",
        "independent",
        "independents",
        "columns",
        "study_design",
        "dependent_type",
        "independent_types",
        "group_structure",
        "assumptions_notes",
        "test",
        "method",
        "alpha",
        "chart",
        "x",
        "y",
    };
    return keys;
}

// Yields the decoded PNG bytes, or nothing when a step fails: base64, format, size limit, then a
// full decode. The bytes returned are those that arrived, not a re-encoded image, so the chart
// download writes the file exactly as the backend sent it.
std::optional<QByteArray> StatisticsWorkspace::decodeChartPng(const QString& base64) {
    // Without the abort option Qt skips characters that are not base64 and returns whatever is
    // left; with it, damaged text is reported as an error.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
    QByteArray bytes = decoded.decoded;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer, "png");
    // Keeps the reader to the PNG handler named above; otherwise it could look at the content and
    // choose another image format.
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead() || reader.format() != "png") return std::nullopt;
    // The header's size is checked before any pixel is decoded: a small file may
    // claim a huge image.
    const QSize size = reader.size();
    // Counts 4 bytes per pixel. The product is taken in 64 bits because an int would overflow:
    // 40000 × 40000 × 4 is 6.4 billion.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() * 4 > kMaxChartBytes) {
        return std::nullopt;
    }
    // A good header can precede truncated or damaged pixel data, so the image is decoded once
    // here, and its pixels are thrown away.
    if (reader.read().isNull()) return std::nullopt;
    return decoded.decoded;
}

// The inferred role wins over the dtype: name "age" with role "continuous" and dtype "int64" gives
// "age (continuous)", without the role "age (int64)", with neither just "age". refresh() compares
// these labels to decide whether the chips are out of date.
QString StatisticsWorkspace::chipLabel(const Json& column) {
    const QString name = column.contains("name") ? jsonText(column.at("name")) : QString();
    QString kind;
    if (column.contains("inferred_role")) kind = jsonText(column.at("inferred_role"));
    if (kind.isEmpty() && column.contains("dtype")) kind = jsonText(column.at("dtype"));
    return kind.isEmpty() ? name : name + QStringLiteral(" (") + kind + u')';
}

// Creates all the widgets once; later changes only update them through refresh(). The runner's
// callback can be set up before any widget exists because refresh() returns at once while _built
// is false. An unknown tool id in the arguments falls back to the default tool, so tool() has a
// known id to look up.
StatisticsWorkspace::StatisticsWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : WorkspaceFrame({.header = true, .help = AssistantCategory::data, .fit = BodyFit::own}, parent),
      _ref(ref),
      _arguments(std::move(arguments)),
      _runner([this] { refresh(); }) {
    _toolId = isStatsToolId(_arguments.toolId) ? _arguments.toolId : kDefaultStatsToolId;
    _resultToolId = _toolId;

    // Presses on the fields reach the window only while they are editable.
    setOnFieldTap([this] {
        if (busy() || !_arguments.onFieldTap) return;
        // Called through a local copy, so that the function object stays alive even if the handler
        // replaces the arguments or destroys this workspace.
        auto onFieldTap = _arguments.onFieldTap;
        onFieldTap();
    });
    std::vector<QWidget*> headerActions = _arguments.headerActions;
    headerActions.push_back(helpButton());
    header()->apply({.title = QStringLiteral("Statistics"),
                     .icon = Icon::queryStatsOutlined,
                     .onBack = _arguments.onBack,
                     .actions = std::move(headerActions),
                     .subtitle = QStringLiteral("CSV/XLSX → inspect → configure → library compute → export.")});

    // Configuration.
    auto* config = new QWidget(this);
    config->setObjectName(QStringLiteral("stats-config"));
    auto* configColumn = new QVBoxLayout(config);
    configColumn->setContentsMargins(0, 0, 0, 0);
    configColumn->setSpacing(kGap);
    _picker = new MiniAppPicker({.options = statsOptions(),
                                 .selectedId = _toolId,
                                 .onSelected = [this](const QString& id) { chooseTool(id); },
                                 .key = QStringLiteral("stats-tool")});
    _toolGroup = new OverlayFormGroup({.title = QStringLiteral("Analysis tool"), .children = {_picker}}, config);
    configColumn->addWidget(_toolGroup);
    configColumn->addWidget(new OverlayHint({.text = kComputeHint}, config));

    _uploadRow = new QWidget(config);
    auto* uploadLine = new QHBoxLayout(_uploadRow);
    uploadLine->setContentsMargins(0, 0, 0, 0);
    uploadLine->setSpacing(kGap);
    // Created without a text or an icon; refresh() sets both, as the wording depends on whether a
    // file has been uploaded.
    _upload = makeStyledButton(QString(), QStringLiteral("stats-upload"), ButtonStyle::tonal, _uploadRow);
    _upload->setIconSize(QSize(kIconSize, kIconSize));
    connect(_upload, &QPushButton::clicked, this, [this] { upload(); });
    uploadLine->addWidget(_upload);
    _fileLabel = new ElidedLabel(QString(), 1, _uploadRow);
    _fileLabel->setObjectName(QStringLiteral("stats-file"));
    uploadLine->addWidget(_fileLabel, 1);
    configColumn->addWidget(_uploadRow);

    _chipsLabel = new OverlaySectionLabel({.text = QStringLiteral("Variables (tap to select)")}, config);
    configColumn->addWidget(_chipsLabel);
    _chipBox = new QWidget(config);
    _chipFlow = new FlowLayout(_chipBox, kChipSpacingX, kChipSpacingY);
    _chipFlow->setContentsMargins(0, 0, 0, 0);
    configColumn->addWidget(_chipBox);
    _previewLabel = new OverlaySectionLabel({.text = QStringLiteral("Dataset preview")}, config);
    configColumn->addWidget(_previewLabel);
    _preview = new StatisticsPreviewTable(config);
    _preview->setObjectName(QStringLiteral("stats-preview"));
    configColumn->addWidget(_preview);

    buildFields(config, configColumn);

    // The busy banner, status line and error line come from the base frame but are placed in the
    // configuration column, so they scroll along with the fields.
    busyBanner()->apply({.label = QStringLiteral("Computing statistics")});
    configColumn->addWidget(busyBanner());
    statusLine()->setObjectName(QStringLiteral("stats-status"));
    configColumn->addWidget(statusLine());
    errorLine()->setObjectName(QStringLiteral("stats-error"));
    configColumn->addWidget(errorLine());

    // Results.
    auto* results = new QWidget(this);
    results->setObjectName(QStringLiteral("stats-results"));
    auto* resultsColumn = new QVBoxLayout(results);
    resultsColumn->setContentsMargins(0, 0, 0, 0);
    resultsColumn->setSpacing(kGap);
    _warningsLabel = new OverlaySectionLabel({.text = QStringLiteral("Warnings / assumptions")}, results);
    resultsColumn->addWidget(_warningsLabel);
    _warningsText = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, results);
    _warningsText->setObjectName(QStringLiteral("stats-warnings"));
    _warningsText->setTextRole(&TextStyles::bodySmall);
    resultsColumn->addWidget(_warningsText);
    _figureLabel = new OverlaySectionLabel({.text = QStringLiteral("Figure")}, results);
    resultsColumn->addWidget(_figureLabel);
    _chartImage = new ChartLabel(results);
    _chartImage->setObjectName(QStringLiteral("stats-chart"));
    resultsColumn->addWidget(_chartImage);
    _figureDownload =
        makeStyledButton(QStringLiteral("Download PNG"), QStringLiteral("stats-figure-png"), ButtonStyle::text,
                         results);
    connect(_figureDownload, &QPushButton::clicked, this, [this] { downloadChart(); });
    resultsColumn->addWidget(_figureDownload, 0, Qt::AlignRight);
    resultsColumn->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Results")}, results));
    _resultView = new FormattedOutputView(
        {.maxHeight = kResultsMaxHeight, .padding = QMargins(10, 10, 10, 10), .framed = true}, results);
    _resultView->setObjectName(QStringLiteral("stats-output"));
    resultsColumn->addWidget(_resultView);
    _placeholder = new ElidedLabel(QString::fromUtf8(kStatsResultsPlaceholder), ElidedLabel::kUnlimitedLines, results);
    _placeholder->setObjectName(QStringLiteral("stats-placeholder"));
    _placeholder->setTextRole(&TextStyles::bodySmall);
    _placeholder->setColorRole(&ColorScheme::onSurfaceVariant);
    resultsColumn->addWidget(_placeholder);

    // The split moves both sections into its own scroll areas, so `this` is only their parent
    // until then.
    _split = new StatisticsSplit(config, results, this);
    placeBody(_split);

    _run = new OverlayPrimaryAction({.label = QStringLiteral("Run analysis"),
                                     .busyLabel = QStringLiteral("Running…"),
                                     .key = QStringLiteral("stats-run")},
                                    this);
    _copy = makeStyledButton(QStringLiteral("Copy"), QStringLiteral("stats-copy"), ButtonStyle::outlined, this);
    _download = makeStyledButton(QStringLiteral("Download"), QStringLiteral("stats-download"), ButtonStyle::outlined,
                                 this);
    _png = makeStyledButton(QStringLiteral("PNG"), QStringLiteral("stats-png"), ButtonStyle::outlined, this);
    // One button serves both purposes: cancelOrClose() cancels while an operation runs and goes
    // back otherwise, and refresh() changes the caption to match.
    _close = makeStyledButton(QStringLiteral("Close"), QStringLiteral("stats-close"), ButtonStyle::text, this);
    connect(_copy, &QPushButton::clicked, this, [this] { copy(); });
    connect(_download, &QPushButton::clicked, this, [this] { downloadText(); });
    connect(_png, &QPushButton::clicked, this, [this] { downloadChart(); });
    connect(_close, &QPushButton::clicked, this, [this] { cancelOrClose(); });

    // May be set only once all the widgets above exist, because refresh() uses them without null
    // checks. The call that follows gives them their first texts and visibility.
    _built = true;
    refresh();
}

// The running task holds a copy of this token, so the request is told to stop when the panel goes
// away.
StatisticsWorkspace::~StatisticsWorkspace() { _request.cancel(); }

// Builds an editor for each key, including those the selected tool does not use. Switching tools
// then only changes visibility, and what the user typed in a hidden field is still there on
// return.
void StatisticsWorkspace::buildFields(QWidget* parent, QVBoxLayout* column) {
    for (const QString& key : displayOrder()) {
        const FixedField& fixed = fixedField(key);
        FieldView view;
        view.block = new QWidget(parent);
        auto* layout = new QVBoxLayout(view.block);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kLabelGap);
        view.label = new OverlaySectionLabel({.text = QString::fromUtf8(fixed.label)}, view.block);
        layout->addWidget(view.label);
        QWidget* editor = nullptr;
        // Exactly one of view.line and view.box is created per field; field(), fieldText() and
        // setFieldText() take `line` when it is set and assume `box` otherwise.
        if (key == QLatin1String("text") || key == QLatin1String("assumptions_notes")) {
            const bool notes = key == QLatin1String("assumptions_notes");
            // The notes grow from 2 to 3 lines. The 4 lines of "text" are only a start, as
            // refresh() sets its range again by tool.
            view.box = new GrowingTextField(notes ? 2 : 4, notes ? 3 : 4, view.block);
            // Tab moves on to the next field, as in the single-line editors, rather than inserting
            // a tab character.
            view.box->setTabChangesFocus(true);
            view.box->setOnTap([this] { fieldTapped(); });
            editor = view.box;
        } else {
            view.line = new QLineEdit(view.block);
            view.line->setText(QString::fromUtf8(fixed.initial));
            watchTaps(view.line);
            editor = view.line;
        }
        editor->setObjectName(QStringLiteral("stats-field-") + key);
        layout->addWidget(editor);
        column->addWidget(view.block);
        _fields.insert(key, view);
    }
}

QWidget* StatisticsWorkspace::field(const QString& key) const {
    const auto it = _fields.find(key);
    if (it == _fields.end()) return nullptr;
    // The two editor types have no common pointer type for the conditional operator, hence the
    // cast of one side to QWidget*.
    return it->line ? static_cast<QWidget*>(it->line) : it->box;
}

// An unknown key reads as empty text, so runCheck() sees it as not filled in and runInputs()
// leaves it out.
QString StatisticsWorkspace::fieldText(const QString& key) const {
    const auto it = _fields.find(key);
    if (it == _fields.end()) return {};
    return it->line ? it->line->text() : it->box->toPlainText();
}

void StatisticsWorkspace::setFieldText(const QString& key, const QString& text) {
    const auto it = _fields.find(key);
    if (it == _fields.end()) return;
    if (it->line) {
        it->line->setText(text);
    } else {
        it->box->setPlainText(text);
    }
}

// Only two labels depend on the selected tool. "text" is the required pasted results for a tool
// that reads them and optional notes for the others; "method" is an outlier method for the outlier
// detector and a script method otherwise. The rest come from fixedFields().
QString StatisticsWorkspace::fieldLabel(const QString& key) const {
    const StatsTool& selected = tool();
    if (key == QLatin1String("text")) {
        return selected.needsResultsText ? QStringLiteral("Pasted statistical results")
                                         : QStringLiteral("Notes (optional)");
    }
    if (key == QLatin1String("method")) {
        return selected.id == QLatin1String(kOutlierDetectorId) ? QStringLiteral("Outlier method")
                                                                : QStringLiteral("Script method");
    }
    return QString::fromUtf8(fixedField(key).label);
}

// Follows the same cases as fieldLabel(), so the suggested method ids fit the label: "iqr |
// zscore" for the outlier detector, model and test names for the others.
QString StatisticsWorkspace::fieldHint(const QString& key) const {
    const StatsTool& selected = tool();
    if (key == QLatin1String("text")) {
        return selected.needsResultsText ? QStringLiteral("Only numbers present here will be discussed.") : QString();
    }
    if (key == QLatin1String("method")) {
        return selected.id == QLatin1String(kOutlierDetectorId) ? QStringLiteral("iqr | zscore")
                                                                : QStringLiteral("welch_ttest | ols | anova");
    }
    return QString::fromUtf8(fixedField(key).hint);
}

bool StatisticsWorkspace::fieldShown(const QString& key) const {
    const StatsTool& t = tool();
    // The variable fields are hidden only for a tool that works from pasted results and asks for
    // no design fields. A tool with both flags still shows them.
    const bool variables = !t.needsResultsText || t.needsDesignFields;
    if (key == QLatin1String("text")) return true;
    if (key == QLatin1String("dependent") || key == QLatin1String("columns")) return variables;
    if (key == QLatin1String("independent")) return variables && !t.multipleIndependents;
    if (key == QLatin1String("independents")) return variables && t.multipleIndependents;
    if (key == QLatin1String("test") || key == QLatin1String("alpha")) return t.needsTestId;
    if (key == QLatin1String("method")) return t.needsMethodId;
    if (key == QLatin1String("chart") || key == QLatin1String("x") || key == QLatin1String("y")) {
        return t.needsChartFields;
    }
    // Reached by the research question, study design, variable types, group structure and notes. A
    // new key without a case of its own above would also land here and show only for tools with
    // design fields.
    return t.needsDesignFields;
}

QStringList StatisticsWorkspace::shownFieldKeys() const {
    QStringList keys;
    for (const QString& key : displayOrder()) {
        if (fieldShown(key)) keys.push_back(key);
    }
    return keys;
}

// Gives the message for the first unmet requirement, or nothing when the run may start. Dataset
// comes before pasted text, then design fields, test id and method. Text of blanks only counts as
// empty, which matches the trimming in runInputs().
std::optional<QString> StatisticsWorkspace::runCheck() const {
    const StatsTool& t = tool();
    auto empty = [this](const char* key) { return fieldText(QString::fromLatin1(key)).trimmed().isEmpty(); };
    if (t.needsDataset && _fileId.value_or(QString()).isEmpty()) return QString::fromUtf8(kStatsNeedDataset);
    if (t.needsResultsText && empty("text")) return QString::fromUtf8(kStatsNeedResultsText);
    // Design fields are gathered into one message instead of being reported one by one: with the
    // question and the design blank it ends in "research question, study design.". Either of the
    // two independent-variable fields is enough.
    if (t.needsDesignFields) {
        QStringList missing;
        if (empty("research_question")) missing.push_back(QStringLiteral("research question"));
        if (empty("dependent")) missing.push_back(QStringLiteral("dependent variable"));
        if (empty("independent") && empty("independents")) missing.push_back(QStringLiteral("independent variable(s)"));
        if (empty("study_design")) missing.push_back(QStringLiteral("study design"));
        if (!missing.isEmpty()) {
            return QStringLiteral("Advisor needs confirmed fields (not invented): ") +
                   missing.join(QStringLiteral(", ")) + u'.';
        }
    }
    if (t.needsTestId && empty("test")) return QString::fromUtf8(kStatsNeedTestId);
    if (t.needsMethodId && empty("method")) return QString::fromUtf8(kStatsNeedMethod);
    return std::nullopt;
}

// Values are trimmed, and blank ones are left out rather than sent as empty strings: " 0.05 " goes
// as "0.05". The file id is added only for a tool that reads a dataset, even though the uploaded
// file is remembered across tools.
ToolInputs StatisticsWorkspace::runInputs() const {
    ToolInputs inputs;
    if (tool().needsDataset && _fileId) inputs["file_id"] = _fileId->toStdString();
    // Hidden fields go too: the backend ignores what a tool does not read, and
    // the defaults (test, method, alpha, chart) are what a user who switched
    // tools would expect to be kept.
    for (const QString& key : inputKeys()) {
        const QString value = fieldText(key).trimmed();
        if (!value.isEmpty()) inputs[key.toStdString()] = value.toStdString();
    }
    return inputs;
}

void StatisticsWorkspace::chooseTool(const QString& id) {
    // Refused while busy, so the selection cannot change under a running operation. Results
    // already on screen stay after a switch; _resultToolId still names the tool they came from,
    // and the exports use that id.
    if (busy() || !isStatsToolId(id) || id == _toolId) return;
    _toolId = id;
    refresh();
}

// Replaces the server's message when the error code says that no language model is configured. It
// does not repaint itself but relies on the callback given to _runner, which calls refresh().
void StatisticsWorkspace::failed(const OperationRunner::Failure& failure) {
    _error = failure.code == kLlmNotConfiguredCode ? QString::fromUtf8(kStatsLlmUnavailable) : failure.message;
    // "Running …" or "Uploading…" would say the work goes on.
    _status.clear();
}

void StatisticsWorkspace::upload() {
    if (busy()) return;
    // The file dialog is awaited outside _runner.start(), so choosing a file does not in itself
    // make the workspace busy. The watch only tells pickTask() whether it may still use the
    // workspace afterwards.
    runDetached(pickTask(_runner.watch()));
}

QCoro::Task<> StatisticsWorkspace::pickTask(OperationRunner::Operation watch) {
    const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
    std::vector<FileTypeGroup> groups;
    FileTypeGroup datasets;
    datasets.label = QStringLiteral("Datasets");
    datasets.extensions = QStringList{QStringLiteral("csv"), QStringLiteral("xlsx")};
    groups.push_back(std::move(datasets));
    const std::optional<QString> path = co_await dialogs->openFile(std::move(groups));
    // A run started while the dialog was open goes on; the pick is dropped.
    if (!watch.live() || !path || path->isEmpty() || busy()) co_return;
    _error.reset();
    _status = QString::fromUtf8(kStatsUploading);
    const QString picked = *path;
    // Stops any earlier request before the upload starts. The path and the token are handed to
    // uploadTask() as value parameters, which live in the coroutine's frame, whereas the captures
    // of the lambda last only as long as the lambda.
    StreamCancellation cancel = nextRequest();
    _runner.start([this, picked, cancel](OperationRunner::Operation op) { return uploadTask(op, picked, cancel); },
                  [this](const OperationRunner::Failure& failure) { failed(failure); });
}

// Uploads the file and then runs the default tool on it to get its columns and preview. Only the
// upload has to succeed: once it has, the new file id is kept whatever happens to the inspection.
QCoro::Task<> StatisticsWorkspace::uploadTask(OperationRunner::Operation op, QString path, StreamCancellation cancel) {
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    const QString name = uploadNameOf(path);
    const StoredUpload stored =
        co_await api->importAnalysis(UploadSource::fromFile(path), name.toStdString(), "sheets");
    // Checked before the first member is written, since the operation may have been cancelled or
    // the workspace closed during the upload.
    if (!op.live()) co_return;
    const QString fileId = QString::fromStdString(stored.id());
    _fileId = fileId;
    _fileName = name;
    _status = QStringLiteral("Uploaded ") + name + QStringLiteral(". Inspect before analysing.");
    // The old dataset's columns and rows would pass for this one's if its
    // inspection fails.
    _columns.clear();
    _previewRows.clear();
    // Shows the new file name and removes the old chips and preview right away, while the
    // inspection is still under way.
    refresh();

    // Optional because the call may fail inside the try block. Only ApiException is swallowed
    // here; other exceptions leave the task.
    std::optional<AppExecutionResult> inspection;
    try {
        ToolInputs inputs;
        inputs["file_id"] = fileId.toStdString();
        inspection.emplace(co_await api->executeApp(kDefaultStatsToolId.toStdString(), std::move(inputs), cancel));
    } catch (const ApiException&) {
        // The upload stands; its status line says what to do next.
    }
    if (!op.live() || !inspection) co_return;
    applyContent(inspection->content());
    // applyContent() has just set or cleared the chart, so a chart present now belongs to the
    // inspection and its file name should say so.
    if (_chartPng) _resultToolId = kDefaultStatsToolId;
    // The inspection's text takes over the results only while the default tool is selected. With
    // another tool selected, the earlier results and the status asking for inspection stay in
    // place.
    if (_toolId == kDefaultStatsToolId) {
        _resultText = QString::fromStdString(inspection->text());
        _resultToolId = kDefaultStatsToolId;
        _status = QString::fromUtf8(kStatsInspected);
    }
}

// The old token is cancelled before it is replaced, so at most one request is wanted at a time.
// The task gets the copy returned here, and _request stays behind as the handle for
// cancelOrClose() and the destructor.
StreamCancellation StatisticsWorkspace::nextRequest() {
    _request.cancel();
    _request = StreamCancellation();
    return _request;
}

// Takes over the structured part of a reply. Columns and preview change only if the reply has
// them, so a test run without them leaves the chips alone; warnings and chart are cleared first,
// because they describe a single reply. Content that is missing or not an object changes nothing.
void StatisticsWorkspace::applyContent(const std::optional<Json>& content) {
    if (!content || !content->is_object()) return;
    const Json& c = *content;
    if (const auto it = c.find("columns"); it != c.end() && it->is_array()) _columns = objectsOf(*it);
    if (const auto it = c.find("preview"); it != c.end() && it->is_array()) _previewRows = objectsOf(*it);
    auto warnings = c.find("warnings");
    // The second name is tried only when "warnings" is absent; an empty "warnings" list counts as
    // an answer and means there are none.
    if (warnings == c.end()) warnings = c.find("assumption_warnings");
    _warnings.clear();
    if (warnings != c.end() && warnings->is_array()) {
        for (const Json& warning : *warnings) _warnings.push_back(jsonText(warning));
    }
    _chartPng.reset();
    if (const auto it = c.find("image_png_base64");
        it != c.end() && it->is_string() && !it->get<std::string>().empty()) {
        _chartPng = decodeChartPng(QString::fromStdString(it->get<std::string>()));
    }
}

// Checks the inputs, clears what the last run left and starts the task. A failed check only sets
// the error, so earlier results remain visible beside it.
void StatisticsWorkspace::run() {
    if (busy()) return;
    if (std::optional<QString> message = runCheck()) {
        _error = std::move(message);
        refresh();
        return;
    }
    // The tool and the inputs are copied at this moment, so the request does not depend on what
    // the fields or the selection hold later.
    const StatsTool selected = tool();
    const ToolInputs inputs = runInputs();
    _error.reset();
    // Cleared before the start, so a failing run cannot leave the previous text and chart looking
    // like its own.
    _resultText.reset();
    _chartPng.reset();
    _status = QStringLiteral("Running ") + selected.name + QStringLiteral(" (library compute)…");
    const QString id = selected.id;
    StreamCancellation cancel = nextRequest();
    _runner.start([this, id, inputs, cancel](OperationRunner::Operation op) { return runTask(op, id, inputs, cancel); },
                  [this](const OperationRunner::Failure& failure) { failed(failure); });
}

QCoro::Task<> StatisticsWorkspace::runTask(OperationRunner::Operation op, QString toolId, ToolInputs inputs,
                                           StreamCancellation cancel) {
    // Held for the call, so a container torn down meanwhile cannot free the
    // client under it.
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    const AppExecutionResult result = co_await api->executeApp(toolId.toStdString(), std::move(inputs), cancel);
    if (!op.live()) co_return;
    applyContent(result.content());
    _resultText = QString::fromStdString(result.text());
    // Set together with the text, from the id this run was started with, so that export names and
    // titles match the results.
    _resultToolId = toolId;
    const std::optional<Json>& content = result.content();
    // A reply can arrive without a computed analysis because the tool wants more input. Its text
    // is still shown, and only the status line differs. A "status" that is not a string compares
    // unequal and counts as done.
    const bool needInformation =
        content && content->is_object() && content->contains("status") && content->at("status") == "need_information";
    _status = QString::fromUtf8(needInformation ? kStatsNeedInformation : kStatsDone);
}

// Puts a tapped column into the field that most likely wants it next, judged by the tool's flags
// and by which fields are still blank.
void StatisticsWorkspace::pickColumn(const QString& name) {
    const StatsTool& t = tool();
    auto filled = [this](const char* key) { return !fieldText(QString::fromLatin1(key)).trimmed().isEmpty(); };
    if (t.needsChartFields) {
        // The first tap fills x and the second y. With both filled, or with only y filled, the tap
        // sets x.
        setFieldText(filled("x") && !filled("y") ? QStringLiteral("y") : QStringLiteral("x"), name);
    } else if (t.multipleIndependents) {
        if (!filled("dependent")) {
            setFieldText(QStringLiteral("dependent"), name);
        } else {
            // The list is rebuilt rather than appended to, which drops blanks and repeats: "age,
            // ,age , sex" plus a tap on "bmi" becomes "age, sex, bmi". Tapping a name already in
            // the list adds nothing.
            QStringList names;
            for (const QString& part : fieldText(QStringLiteral("independents")).split(u',')) {
                const QString trimmed = part.trimmed();
                if (!trimmed.isEmpty() && !names.contains(trimmed)) names.push_back(trimmed);
            }
            if (!names.contains(name)) names.push_back(name);
            setFieldText(QStringLiteral("independents"), names.join(QStringLiteral(", ")));
        }
    } else if (!filled("dependent")) {
        setFieldText(QStringLiteral("dependent"), name);
    } else if (!filled("independent")) {
        setFieldText(QStringLiteral("independent"), name);
    } else {
        // With both variables set, the tap replaces the whole content of "columns"; it does not
        // extend a list there.
        setFieldText(QStringLiteral("columns"), name);
    }
    refresh();
}

void StatisticsWorkspace::copy() {
    if (busy() || !_resultText || _resultText->isEmpty()) return;
    QGuiApplication::clipboard()->setText(*_resultText);
    _status = QString::fromUtf8(kStatsCopied);
    refresh();
}

void StatisticsWorkspace::downloadText() {
    // _exporting is separate from busy() because the export runs outside the runner. It blocks a
    // second export while the first one, with its dialog, is open.
    if (busy() || _exporting || !_resultText || _resultText->isEmpty()) return;
    _exporting = true;
    refresh();
    // The name and title come from the tool that produced the text, not the one selected now:
    // results of qx_outlier_detector are saved under the stem "qx_outlier_detector_results". The
    // text is copied, so a new run may clear _resultText meanwhile.
    runDetached(
        exportTask(_resultToolId + QStringLiteral("_results"), *_resultText, statsToolById(_resultToolId).name));
}

// Runs detached, so no runner guards it: `self` tells after the await whether the workspace still
// exists.
QCoro::Task<> StatisticsWorkspace::exportTask(QString stem, QString text, QString title) {
    const QPointer<StatisticsWorkspace> self(this);
    std::optional<FormattedExportOutcome> outcome;
    try {
        outcome = co_await exportFormattedDocument(this, _ref, std::move(stem), std::move(text), std::move(title));
    } catch (...) {
        outcome = FormattedExportOutcome{.message = QString::fromLatin1(kExportFailedMessage), .failed = true};
    }
    if (!self) co_return;
    _exporting = false;
    // An export that ends without an outcome leaves the status line as it was.
    if (outcome) _status = outcome->message;
    refresh();
}

// Passes copies of the bytes and the tool id, so a run that starts while the dialog is open may
// drop _chartPng without affecting the file being saved.
void StatisticsWorkspace::downloadChart() {
    if (!_chartPng) return;
    runDetached(chartTask(*_chartPng, _resultToolId));
}

QCoro::Task<> StatisticsWorkspace::chartTask(QByteArray bytes, QString toolId) {
    const QPointer<StatisticsWorkspace> self(this);
    const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
    FileTypeGroup group;
    group.label = QStringLiteral("PNG");
    group.extensions = QStringList{QStringLiteral("png")};
    const std::optional<QString> path = co_await dialogs->saveLocation(toolId + QStringLiteral("_chart.png"), group);
    // `self` comes first because the members below may be gone. No path or an empty one means
    // nothing was chosen, and the status stays unchanged.
    if (!self || !path || path->isEmpty()) co_return;
    const SaveBytesResult saved = saveBytes(*path, bytes);
    _status = saved ? QString::fromUtf8(kStatsChartSaved) : QStringLiteral("Could not save ") + *path + u'.';
    refresh();
}

void StatisticsWorkspace::cancelOrClose() {
    if (busy()) {
        // Cancelling takes two steps: the token goes to the request in flight, and the runner
        // gives up the operation, so a late reply fails its live() check and is not applied.
        _status = QString::fromUtf8(kStatsCancelled);
        _request.cancel();
        _runner.cancel();
        refresh();
        return;
    }
    if (_arguments.onBack) {
        // Copied before the call, since going back may destroy this workspace and with it the
        // stored function.
        auto onBack = _arguments.onBack;
        onBack();
    }
}

void StatisticsWorkspace::refreshChips() {
    for (Chip* chip : _chips) {
        _chipFlow->removeWidget(chip);
        // Deletion waits for the event loop, so a chip that is still inside its own event handler
        // is not destroyed under it. Taking it out of the layout first lets the new chips start at
        // the front.
        chip->deleteLater();
    }
    _chips.clear();
    TextStyle style = Theme::current().text().labelLarge;
    style.size = kChipFontSize;
    for (const Json& column : _columns) {
        const QString name = column.contains("name") ? jsonText(column.at("name")) : QString();
        // The name is captured by value, so a press does not depend on _columns, which a later
        // reply replaces.
        auto* chip =
            new Chip(Chip::Kind::action,
                     {.label = chipLabel(column), .onPressed = [this, name] { pickColumn(name); }, .labelStyle = style},
                     _chipBox);
        chip->setObjectName(QStringLiteral("stats-column-") + name);
        _chipFlow->addWidget(chip);
        _chips.push_back(chip);
    }
}

void StatisticsWorkspace::refreshResults() {
    _warningsLabel->setVisible(!_warnings.isEmpty());
    _warningsText->setVisible(!_warnings.isEmpty());
    QStringList lines;
    for (const QString& warning : _warnings) lines.push_back(QStringLiteral("• ") + warning);
    _warningsText->setText(lines.join(u'\n'));

    const bool chart = _chartPng.has_value();
    _figureLabel->setVisible(chart);
    _chartImage->setVisible(chart);
    _figureDownload->setVisible(chart);
    _figureDownload->setIcon(Icons::icon(Icon::imageOutlined, Theme::current().colors().primary, kIconSize));
    // Without a chart an empty array is passed, so the label does not hold on to the previous
    // image.
    _chartImage->setChart(_chartPng.value_or(QByteArray()));

    const bool hasText = _resultText && !_resultText->isEmpty();
    _resultView->setVisible(hasText);
    // refresh() runs on every state change, so the view is given text only when it differs, and an
    // unchanged result is not laid out again.
    if (hasText && _resultView->text() != *_resultText) _resultView->setText(*_resultText);
    _placeholder->setVisible(!hasText);
}

// Brings all widgets in line with the current state and can be called at any time; the handlers
// change members first and then call it. Each pass covers everything, so no handler has to know
// which widgets its change affects.
void StatisticsWorkspace::refresh() {
    if (!_built) return;
    const bool idle = !busy();
    const StatsTool& t = tool();
    const Theme& theme = Theme::current();

    _picker->apply({.options = statsOptions(),
                    .selectedId = _toolId,
                    .onSelected = [this](const QString& id) { chooseTool(id); },
                    .enabled = idle});
    _uploadRow->setVisible(t.needsDataset);
    _upload->setText(_fileName ? QStringLiteral("Replace file") : QStringLiteral("Upload CSV/XLSX"));
    _upload->setIcon(Icons::icon(Icon::upload, theme.colors().onSecondaryContainer, kIconSize));
    _upload->setEnabled(idle);
    _fileLabel->setText(_fileName.value_or(QStringLiteral("No dataset uploaded")));

    // Chips are rebuilt only when their labels no longer match the columns. The sizes must be
    // compared first, because std::equal reads as many columns as there are chips and would run
    // past the end of a shorter list.
    if (static_cast<std::size_t>(_chips.size()) != _columns.size() ||
        !std::equal(_chips.begin(), _chips.end(), _columns.begin(),
                    [](Chip* chip, const Json& column) { return chip->fields().label == chipLabel(column); })) {
        refreshChips();
    }
    // Columns and preview rows are kept while a tool without a dataset is selected and only
    // hidden, so they reappear when the user switches back.
    const bool chipsShown = t.needsDataset && !_columns.empty();
    _chipsLabel->setVisible(chipsShown);
    _chipBox->setVisible(chipsShown);
    _preview->apply(_previewRows);
    const bool previewShown = t.needsDataset && !_previewRows.empty();
    _previewLabel->setVisible(previewShown);
    _preview->setVisible(previewShown);

    // Hidden fields are updated as well, so their label and hint are already right when a tool
    // switch shows them.
    for (auto it = _fields.begin(); it != _fields.end(); ++it) {
        const QString& key = it.key();
        FieldView& view = it.value();
        view.block->setVisible(fieldShown(key));
        view.label->apply({.text = fieldLabel(key)});
        QWidget* editor = field(key);
        editor->setEnabled(idle);
        editor->setAccessibleName(fieldLabel(key));
        if (view.line) view.line->setPlaceholderText(fieldHint(key));
        if (view.box) view.box->setPlaceholderText(fieldHint(key));
    }
    // Pasted results get 8 lines and optional notes 4. The same value serves as minimum and
    // maximum, so this box keeps a fixed height.
    const int textLines = t.needsResultsText ? 8 : 4;
    _fields[QStringLiteral("text")].box->setLineRange(textLines, textLines);

    const bool hasText = _resultText && !_resultText->isEmpty();
    WorkspaceFrame::apply({.busy = !idle,
                           .busyLabel = QStringLiteral("Computing statistics"),
                           .status = _status,
                           .error = _error,
                           .buttons = {{.view = _copy, .enabled = hasText},
                                       {.view = _download, .enabled = hasText && !_exporting},
                                       {.view = _png}}});

    refreshResults();

    // While an operation runs the press handler is an empty function, which together with the busy
    // label keeps a second run from being started here.
    _run->apply({.label = QStringLiteral("Run analysis"),
                 .busyLabel = QStringLiteral("Running…"),
                 .onPressed = idle ? std::function<void()>([this] { run(); }) : std::function<void()>(),
                 .busy = !idle});
    _png->setVisible(_chartPng.has_value());
    _close->setText(idle ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    // PNG joins the row only when there is a chart, placed before Close: Copy, Download, PNG,
    // Close.
    std::vector<QWidget*> actions = {_copy, _download};
    if (_chartPng) actions.push_back(_png);
    actions.push_back(_close);
    actionBar()->apply({.actions = std::move(actions), .primary = _run});
}

}  // namespace quillon
