// StatisticsWorkspace: the Stats side of the data workspace. The user uploads a
// CSV or XLSX dataset (stored and inspected by the backend at once), picks one
// of the ten statistics tools, fills the fields that tool shows and runs it;
// the reply's result text, warnings, column chips, preview rows and chart are
// shown, the text can be copied or exported as Word or PDF and the chart saved
// as PNG. On tall panels configuration and results share the height
// (StatisticsSplit).
//
// One operation at a time through an OperationRunner (an upload with its
// inspection, or a run): Cancel, or a newer start, voids the older one, so a
// late reply, its status, its error and its end of busy are never applied. No
// failure leaves it busy: the backend's refusal shows its message (a fixed text
// for an unconfigured AI provider), anything else kUnreadableReplyMessage;
// inputs, the dataset and earlier warnings, columns and preview stay. A chart
// is kept only when it is strict base64 of a PNG that decodes within
// kMaxChartBytes, so a crafted image cannot exhaust memory. Download and PNG
// name and title their file after the tool that produced the result, not the
// one selected since.
//
// Built by the data workspace under the key "stats-" + the context tool id.
// Owned by its parent widget; the provider container (backend client, file
// dialogs) outlives it. UI thread only.
#pragma once

#include "app/core/api/brindlex_api.h"
#include "app/core/kit/json.h"
#include "app/core/kit/operation_runner.h"
#include "app/features/floating_ui/widgets/base/workspace_frame.h"
#include "app/features/floating_ui/widgets/workspaces/studios/statistics_chart_label.h"
#include "app/features/statistics/stats_tools.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quillon {

class Chip;
class ElidedLabel;
class FlowLayout;
class FormattedOutputView;
class MiniAppPicker;
class OverlayFormGroup;
class OverlayPrimaryAction;
class OverlaySectionLabel;
class ProviderContainer;
class StatisticsPreviewTable;
class StatisticsSplit;
class GrowingTextField;

inline constexpr char kStatsNeedDataset[] = "Upload a CSV or XLSX dataset first.";
inline constexpr char kStatsNeedResultsText[] = "Paste statistical results text to interpret.";
inline constexpr char kStatsNeedTestId[] = "Select an allowlisted test id.";
inline constexpr char kStatsNeedMethod[] = "Provide a method / script template id.";
inline constexpr char kStatsLlmUnavailable[] =
    "AI provider unavailable. Deterministic compute tools still run without "
    "LLM.";
inline constexpr char kStatsNeedInformation[] = "More design information required before recommending a test.";
inline constexpr char kStatsDone[] =
    "Done. Numerical values come from pandas/NumPy/SciPy/statsmodels — not the "
    "LLM.";
inline constexpr char kStatsInspected[] = "Dataset inspected. Select variables, then run an analysis.";
inline constexpr char kStatsUploading[] = "Uploading dataset…";
inline constexpr char kStatsCancelled[] = "Cancelled.";
inline constexpr char kStatsCopied[] = "Results copied to clipboard.";
inline constexpr char kStatsChartSaved[] = "Saved chart PNG.";
inline constexpr char kStatsResultsPlaceholder[] =
    "Run an analysis to see tables, diagnostics, and interpretation notes.";

class StatisticsWorkspace : public WorkspaceFrame {
    Q_OBJECT

public:
    struct Arguments {
        std::function<void()> onBack = {};
        std::function<void()> onFieldTap = {};
        // The tool to open on; the dataset inspector when it is no statistics tool.
        QString toolId = {};
        // Placed in the header before the help button (the data workspace's mode
        // switch).
        std::vector<QWidget*> headerActions = {};
    };

    static constexpr int kResultsMaxHeight = 320;
    static constexpr int kChipFontSize = 11;
    // The decoded chart may hold at most this many pixel bytes (4 a pixel).
    static constexpr qint64 kMaxChartBytes = qint64(64) * 1024 * 1024;

    // The seventeen input keys, in the order they are sent.
    static const QStringList& inputKeys();
    // The PNG bytes of `base64`, or none when it is not strict base64 of a
    // readable PNG within kMaxChartBytes.
    static std::optional<QByteArray> decodeChartPng(const QString& base64);

    StatisticsWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);
    ~StatisticsWorkspace() override;

    // State, as the view shows it.
    const QString& toolId() const { return _toolId; }
    const StatsTool& tool() const { return statsToolById(_toolId); }
    QString fieldText(const QString& key) const;
    QString fieldLabel(const QString& key) const;
    QString fieldHint(const QString& key) const;
    // The keys of the fields shown for the selected tool, top to bottom.
    QStringList shownFieldKeys() const;
    const std::optional<QString>& fileId() const { return _fileId; }
    const std::optional<QString>& fileName() const { return _fileName; }
    const QString& status() const { return _status; }
    const std::optional<QString>& resultText() const { return _resultText; }
    const std::optional<QString>& error() const { return _error; }
    const QStringList& warnings() const { return _warnings; }
    const std::vector<Json>& columns() const { return _columns; }
    const std::vector<Json>& previewRows() const { return _previewRows; }
    const std::optional<QByteArray>& chartPng() const { return _chartPng; }
    // The tool whose run produced the shown result and chart.
    const QString& resultToolId() const { return _resultToolId; }
    bool busy() const { return _runner.busy(); }
    // The inputs a run would send now.
    ToolInputs runInputs() const;
    // The message a run would be refused with now.
    std::optional<QString> runCheck() const;
    // "name (role)", "name (dtype)" or the name alone.
    static QString chipLabel(const Json& column);

    // The user's actions, as the controls call them.
    void chooseTool(const QString& id);
    void setFieldText(const QString& key, const QString& text);
    void upload();
    void run();
    void pickColumn(const QString& name);
    void copy();
    void downloadText();
    void downloadChart();
    // Cancel while busy, else Close.
    void cancelOrClose();

    MiniAppPicker* picker() const { return _picker; }
    QWidget* field(const QString& key) const;
    QWidget* uploadRow() const { return _uploadRow; }
    QPushButton* uploadButton() const { return _upload; }
    ElidedLabel* fileLabel() const { return _fileLabel; }
    const std::vector<Chip*>& columnChips() const { return _chips; }
    StatisticsPreviewTable* previewTable() const { return _preview; }
    StatisticsSplit* split() const { return _split; }
    ElidedLabel* warningsText() const { return _warningsText; }
    ChartLabel* chartImage() const { return _chartImage; }
    QPushButton* figureDownloadButton() const { return _figureDownload; }
    FormattedOutputView* resultView() const { return _resultView; }
    ElidedLabel* resultsPlaceholder() const { return _placeholder; }
    OverlayPrimaryAction* runButton() const { return _run; }
    QPushButton* copyButton() const { return _copy; }
    QPushButton* downloadButton() const { return _download; }
    QPushButton* pngButton() const { return _png; }
    QPushButton* closeButton() const { return _close; }

private:
    struct FieldView {
        QWidget* block = nullptr;
        OverlaySectionLabel* label = nullptr;
        QLineEdit* line = nullptr;
        GrowingTextField* box = nullptr;
    };

    void buildFields(QWidget* parent, QVBoxLayout* column);
    bool fieldShown(const QString& key) const;
    void applyContent(const std::optional<Json>& content);
    void failed(const OperationRunner::Failure& failure);

    QCoro::Task<> pickTask(OperationRunner::Operation watch);
    QCoro::Task<> uploadTask(OperationRunner::Operation op, QString path, StreamCancellation cancel);
    // Aborts the request of the operation before, and gives the token of the next
    // one.
    StreamCancellation nextRequest();
    QCoro::Task<> runTask(OperationRunner::Operation op, QString toolId, ToolInputs inputs, StreamCancellation cancel);
    QCoro::Task<> exportTask(QString stem, QString text, QString title);
    QCoro::Task<> chartTask(QByteArray bytes, QString toolId);

    void refresh();
    void refreshChips();
    void refreshResults();

    ProviderContainer& _ref;
    const Arguments _arguments;
    OperationRunner _runner;
    // The tool-run request in flight: a voided run stops waiting on the backend,
    // too.
    StreamCancellation _request;

    QString _toolId;
    std::optional<QString> _fileId;
    std::optional<QString> _fileName;
    QString _status;
    std::optional<QString> _resultText;
    std::optional<QString> _error;
    QStringList _warnings;
    std::vector<Json> _previewRows;
    std::vector<Json> _columns;
    std::optional<QByteArray> _chartPng;
    QString _resultToolId;
    bool _exporting = false;
    bool _built = false;

    QMap<QString, FieldView> _fields;
    MiniAppPicker* _picker = nullptr;
    OverlayFormGroup* _toolGroup = nullptr;
    QWidget* _uploadRow = nullptr;
    QPushButton* _upload = nullptr;
    ElidedLabel* _fileLabel = nullptr;
    OverlaySectionLabel* _chipsLabel = nullptr;
    QWidget* _chipBox = nullptr;
    FlowLayout* _chipFlow = nullptr;
    std::vector<Chip*> _chips;
    OverlaySectionLabel* _previewLabel = nullptr;
    StatisticsPreviewTable* _preview = nullptr;
    OverlaySectionLabel* _warningsLabel = nullptr;
    ElidedLabel* _warningsText = nullptr;
    OverlaySectionLabel* _figureLabel = nullptr;
    ChartLabel* _chartImage = nullptr;
    QPushButton* _figureDownload = nullptr;
    FormattedOutputView* _resultView = nullptr;
    ElidedLabel* _placeholder = nullptr;
    StatisticsSplit* _split = nullptr;
    OverlayPrimaryAction* _run = nullptr;
    QPushButton* _copy = nullptr;
    QPushButton* _download = nullptr;
    QPushButton* _png = nullptr;
    QPushButton* _close = nullptr;
};

}  // namespace quillon
