// GrantsWorkspace: the Grants & Funding panel. The user picks one of the nine grant tools, gives a
// funding call (typed or uploaded), optional applicant facts and the project or proposal text
// (typed, taken from the selection, or uploaded), runs the tool on the backend and reads the
// answer: the formatted text and, when the tool finds them, the call's requirements, the work
// packages, the milestones and the review issues. Download saves the Word or Excel file the backend
// generated for the result, or else exports the formatted text as Word or PDF. Built on
// ResearchWorkspaceFrame, which owns the run state and the screen.
//
// Inputs at run time, in this order: "call_text" (the trimmed call) or else "call_file_id"; "text"
// (the trimmed project) or else "file_id"; "applicant_facts" and "duration_months" when not empty,
// whether their fields are shown or not; "export" (the tool's format) while the switch is on. The
// selection lands in the project field, which the call analyser does not show.
//
// A result, its export file and its structured parts belong to the tool that made it: Download
// names and titles by that tool even after the picker moved on. Backend text is shown as plain text
// everywhere but the formatted output.
//
// The assistant window builds it for the category grants, keyed "grants-" + the shell's context
// tool id. Owned by its parent widget; the provider container outlives it. UI thread only.
#pragma once

#include "app/core/kit/json.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_export_file.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_frame.h"

#include <optional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quillon {

class ElidedLabel;
class OverlayExportToggle;
class OverlayHint;
class OverlaySectionLabel;
class SimpleTable;

inline constexpr char kGrantsNeedsCallMessage[] = "Paste or upload a funding call first.";
inline constexpr char kGrantsNeedsProjectMessage[] = "Paste or upload project / proposal text.";
inline constexpr char kGrantsNeedsFactsMessage[] = "Provide applicant facts for eligibility checking.";
inline constexpr char kGrantsDoneStatus[] =
    "Done. Never invents funding rules or budget figures. Totals are "
    "engine-computed when shown.";
inline constexpr char kGrantsLlmUnavailable[] =
    "AI provider unavailable. Deterministic call extraction and budget totals "
    "still run.";
inline constexpr char kGrantsFixedHint[] =
    "Never invents funding opportunities, deadlines, eligibility, or budget "
    "figures. Budget totals use "
    "deterministic decimal arithmetic.";
inline constexpr char kGrantsUploadingCallStatus[] = "Uploading funding call…";
inline constexpr char kGrantsSavedSuffix[] = " (tested export).";
inline constexpr char kGrantsMissingDepends[] = "—";

class GrantsWorkspace : public ResearchWorkspaceFrame {
    Q_OBJECT

public:
    // One line of the requirements overview.
    struct Requirement {
        // The content key with "_" as spaces ("funding amount").
        QString field;
        QString status;
        QString value;

        bool operator==(const Requirement&) const = default;
    };

    static constexpr int kCallLines[2] = {2, 5};
    static constexpr int kFactsLines[2] = {2, 3};
    static constexpr int kProjectLines[2] = {3, 6};
    static constexpr double kOutputMaxHeight = 240;

    GrantsWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);

    // "Upload call" / "Replace call", and "Upload proposal" / "Replace".
    void uploadCall();
    void uploadProject();

    const std::optional<QString>& callFileId() const { return _callFileId; }
    const std::optional<QString>& callFileName() const { return _callFileName; }
    const std::optional<QString>& projectFileId() const { return _projectFileId; }
    const std::optional<QString>& projectFileName() const { return _projectFileName; }
    bool requestExport() const { return _requestExport; }
    const std::vector<Requirement>& requirements() const { return _requirements; }
    const std::vector<Json>& workPackages() const { return _workPackages; }
    const std::vector<Json>& milestones() const { return _milestones; }
    const std::vector<Json>& issues() const { return _issues; }
    const std::optional<ResearchExportFile>& exportFile() const { return _export; }

    QPlainTextEdit* callField() const { return _call; }
    QPlainTextEdit* factsField() const { return _facts; }
    QPlainTextEdit* projectField() const { return _project; }
    QLineEdit* durationField() const { return _duration; }
    QPushButton* uploadCallButton() const { return _uploadCall; }
    QPushButton* uploadProjectButton() const { return _uploadProject; }
    ElidedLabel* callFileLine() const { return _callFileLine; }
    ElidedLabel* projectFileLine() const { return _projectFileLine; }
    OverlaySectionLabel* projectLabel() const { return _projectLabel; }
    OverlayExportToggle* exportToggle() const { return _exportToggle; }
    // One line per requirement and per issue, as shown.
    const std::vector<ElidedLabel*>& requirementLines() const { return _requirementLines; }
    const std::vector<ElidedLabel*>& issueLines() const { return _issueLines; }
    SimpleTable* workPackageTable() const { return _workPackageTable; }
    SimpleTable* milestoneTable() const { return _milestoneTable; }
    QWidget* requirementsBlock() const { return _requirementsBlock; }
    QWidget* workPackagesBlock() const { return _workPackagesBlock; }
    QWidget* milestonesBlock() const { return _milestonesBlock; }
    QWidget* issuesBlock() const { return _issuesBlock; }
    QWidget* factsBlock() const { return _factsBlock; }
    QWidget* projectBlock() const { return _projectBlock; }
    QWidget* durationBlock() const { return _durationBlock; }

    // The cells of a work package and of a milestone, and the line of an issue, as shown.
    static QStringList workPackageCells(const Json& item);
    static QStringList milestoneCells(const Json& item);
    static QString issueLine(const Json& item);
    static QString requirementLine(const Requirement& requirement);

protected:
    QString toolLabel(const QString& id) const override;
    std::vector<QWidget*> inputViews() override;
    std::optional<QString> guard() const override;
    ToolInputs inputs() const override;
    void applyInputs() override;
    void takeResult(const AppExecutionResult& result) override;
    void clearResult() override;
    std::vector<QWidget*> resultViews() override;
    std::vector<QWidget*> arrange(BodyViews views) const override;
    QString fileStem() const override;
    QString downloadTitle() const override;
    bool hasExportFile() const override { return _export.has_value(); }
    QCoro::Task<std::optional<DownloadOutcome>> saveExportFile() override;

private:
    void applyStructured(const Json& content);
    void showLines(QVBoxLayout* column, std::vector<ElidedLabel*>& lines, const QStringList& texts);

    std::optional<QString> _callFileId;
    std::optional<QString> _callFileName;
    std::optional<QString> _projectFileId;
    std::optional<QString> _projectFileName;
    bool _requestExport = true;
    std::vector<Requirement> _requirements;
    std::vector<Json> _workPackages;
    std::vector<Json> _milestones;
    std::vector<Json> _issues;
    std::optional<ResearchExportFile> _export;
    // The tool of the last result; empty before the first.
    QString _resultToolId;

    QWidget* _callRow = nullptr;
    QPushButton* _uploadCall = nullptr;
    ElidedLabel* _callFileLine = nullptr;
    QPlainTextEdit* _call = nullptr;
    QWidget* _callBlock = nullptr;
    QPlainTextEdit* _facts = nullptr;
    QWidget* _factsBlock = nullptr;
    QWidget* _projectRow = nullptr;
    QPushButton* _uploadProject = nullptr;
    ElidedLabel* _projectFileLine = nullptr;
    QPlainTextEdit* _project = nullptr;
    OverlaySectionLabel* _projectLabel = nullptr;
    QWidget* _projectBlock = nullptr;
    QLineEdit* _duration = nullptr;
    QWidget* _durationBlock = nullptr;
    OverlayExportToggle* _exportToggle = nullptr;

    QWidget* _requirementsBlock = nullptr;
    QVBoxLayout* _requirementColumn = nullptr;
    std::vector<ElidedLabel*> _requirementLines;
    QWidget* _workPackagesBlock = nullptr;
    SimpleTable* _workPackageTable = nullptr;
    QWidget* _milestonesBlock = nullptr;
    SimpleTable* _milestoneTable = nullptr;
    QWidget* _issuesBlock = nullptr;
    QVBoxLayout* _issueColumn = nullptr;
    std::vector<ElidedLabel*> _issueLines;
};

}  // namespace quillon
