// ResearchWorkspaceFrame: the one frame of the research workspaces (design, literature, grants,
// review, comms). A member derives from it, describes itself once (Member) and fills in the
// hooks; the frame owns the common state (tool, busy, status, error, output), the screen and the
// common operations (pick, run, upload of one file, copy, download, close or cancel).
//
// Screen, top to bottom, on the workspace frame: the header (title, icon, Back, the
// category's help button, subtitle), unless the member sits under a panel's own header; the
// picker group ("<prefix>-tool"); the member's input
// views; the status line; the error line; the busy banner; the output section (section label
// and the formatted output, boxed when the member asks); the member's extra result views; the
// fixed hint. Action row: the run button ("<prefix>-run"), "Copy", "Download", "Close"/"Cancel".
//
// One operation at a time through an OperationRunner: Cancel or a newer start voids the older
// operation, whose late result, status and error are then dropped; a failure shows its message
// (the member's text for "llm_not_configured") and clears the in-progress status it set. A
// download does not make the frame busy: it disables Download while it runs, and its outcome is
// shown only when no newer operation started meanwhile: "Saved …" and the other quiet messages in
// the status line, a failure in the error line; a later download's outcome replaces it.
//
// Hooks a member fills in:
//   toolLabel     the label of a tool id of its catalog
//   inputViews    its inputs, between the picker and the status line (register text fields with
//                 addField so they follow the busy flag and report taps while idle)
//   guard         the message of the first failing guard, or none
//   inputs        the run's inputs, read at run time (non-empty trimmed values only)
//   applyInputs   brings its own input views up to the state (called on every refresh)
//   takeResult    extra parts of a successful result; clearResult clears them at a run's start
//   resultViews   views after the output section
//   fileStem      the download's file stem; downloadTitle its title (the current tool's label)
//   doneStatus    the status of a successful run (the member's fixed text unless it varies)
//   arrange       the body's order, for a member whose order differs from the frame's
//   hasExportFile/saveExportFile  a backend export file that the download saves instead
//   cancelling    extra work of Cancel (the member's backend job), told the run's inputs
//
// Owned by its parent widget (the panel frame); the provider container outlives it. UI thread.
#pragma once

#include "app/core/api/brindlex_api.h"
#include "app/core/kit/operation_runner.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/floating_ui/models/assistant_category.h"
#include "app/features/floating_ui/widgets/base/workspace_frame.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_export_file.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;

namespace quillon {

class FormattedOutputView;
class OverlayChildList;
class OverlayFormGroup;
class OverlayHint;
class OverlayPrimaryAction;
class OverlaySectionLabel;
class ProviderContainer;
class ResearchOutputBox;

inline constexpr char kCancelledStatus[] = "Cancelled.";
inline constexpr char kUploadingStatus[] = "Uploading…";

// The name of a picked file as the backend is told it: the last segment after the final "\" or
// "/" (dialogs give either on Windows).
QString uploadNameOf(const QString& path);

class ResearchWorkspaceFrame : public WorkspaceFrame {
    Q_OBJECT

public:
    // What the assistant window passes to every research workspace.
    struct Arguments {
        std::function<void()> onBack = {};
        std::function<void()> onFieldTap = {};
        QString toolId = {};
        // The selection's text; empty when there is none.
        QString initialText = {};
    };

    // What a member is, fixed for its life.
    struct Member {
        QString title;
        QString subtitle;
        Icon icon = Icon::biotechOutlined;
        AssistantCategory category = AssistantCategory::researchDesign;
        // "design": the picker is "design-tool", the run button "design-run".
        QString keyPrefix;
        QString pickerTitle;
        std::vector<MiniAppOption> options;
        // Opens on this tool when the given id is not an option.
        QString defaultToolId;
        // The run button shows the tool's label; otherwise "Run" ("Running…" while busy).
        bool runLabelIsToolLabel = true;
        QString busyBanner;
        QString outputLabel;
        double outputMaxHeight = 260;
        // The output in a thin divider-coloured box (radius 8, padding 10).
        bool outputBoxed = false;
        QString fixedHint;
        QString doneStatus;
        QString copiedStatus;
        QString llmUnavailable;
        // False for a member shown under the header of the panel that hosts it.
        bool showHeader = true;
    };

    static constexpr int kGap = 10;
    static constexpr int kLabelGap = 4;

    ~ResearchWorkspaceFrame() override;

    const QString& toolId() const { return _toolId; }
    bool busy() const { return _runner.busy(); }
    bool exporting() const { return _exporting; }
    const QString& status() const { return _status; }
    const std::optional<QString>& error() const { return _error; }
    const std::optional<QString>& output() const { return _output; }
    const Member& member() const { return _member; }

    // The user's actions, as the buttons call them.
    void selectTool(const QString& id);
    void run();
    void copy();
    void download();
    // "Close" while idle, "Cancel" while busy.
    void closeOrCancel();

    // The body's views in screen order, as arrange() placed them.
    std::vector<QWidget*> bodyViews() const;
    MiniAppPicker* picker() const { return _picker; }
    OverlaySectionLabel* outputLabelView() const { return _outputLabel; }
    FormattedOutputView* outputView() const { return _outputView; }
    ResearchOutputBox* outputBox() const { return _outputBox; }
    OverlayHint* fixedHintView() const { return _fixedHint; }
    OverlayPrimaryAction* runButton() const { return _runButton; }
    QPushButton* copyButton() const { return _copyButton; }
    QPushButton* downloadButton() const { return _downloadButton; }
    QPushButton* closeButton() const { return _closeButton; }

protected:
    ResearchWorkspaceFrame(ProviderContainer& ref, Member member, Arguments arguments, QWidget* parent);

    // Builds the screen; the member calls it at the end of its constructor, once its own views
    // exist, and puts the trimmed initial text into its main field.
    void build();
    // Applies the state to every view.
    void refresh();

    virtual QString toolLabel(const QString& id) const = 0;
    virtual std::vector<QWidget*> inputViews() = 0;
    virtual std::optional<QString> guard() const { return std::nullopt; }
    virtual ToolInputs inputs() const = 0;
    virtual void applyInputs() {}
    virtual void takeResult(const AppExecutionResult&) {}
    virtual void clearResult() {}
    virtual std::vector<QWidget*> resultViews() { return {}; }
    virtual QString fileStem() const = 0;
    // The title of a formatted download; a member whose result outlives a tool switch names the
    // tool that made it.
    virtual QString downloadTitle() const { return toolLabel(_toolId); }
    // The status of a run that succeeded, read once takeResult has taken the result.
    virtual QString doneStatus() const { return _member.doneStatus; }

    // The body's views, for a member that orders them its own way.
    struct BodyViews {
        QWidget* picker = nullptr;
        std::vector<QWidget*> inputs;
        QWidget* status = nullptr;
        QWidget* error = nullptr;
        QWidget* busyBanner = nullptr;
        // The section label and the output; empty while there is no output.
        std::vector<QWidget*> output;
        std::vector<QWidget*> results;
        QWidget* fixedHint = nullptr;
    };
    // The frame's order: picker, inputs, status, error, busy banner, output, results, fixed hint.
    virtual std::vector<QWidget*> arrange(BodyViews views) const;
    virtual bool hasExportFile() const { return false; }
    // Saves the export file; answers how it ended, or none.
    virtual QCoro::Task<std::optional<DownloadOutcome>> saveExportFile() { co_return std::nullopt; }
    // Cancel was pressed while busy, before the operation under way is voided. `runInputs` holds
    // the inputs of that operation when it is a run, and none for any other operation.
    virtual void cancelling(const std::optional<ToolInputs>& /*runInputs*/) {}

    // A text field of the member: enabled only while idle; a press calls onFieldTap.
    void addField(QWidget* field);
    // A label above a field, as the workspace's fields carry them.
    // `labelView` receives the label, for members whose label follows the tool.
    QWidget* labelledField(const QString& label, QWidget* field, OverlaySectionLabel** labelView = nullptr);

    // One file: the open dialog with `group`, then the upload (status "Uploading…"); `onUploaded`
    // gets the stored upload and the file's name while the operation is still current.
    using UploadDone = std::function<void(const StoredUpload& upload, const QString& name)>;
    void uploadOneFile(FileTypeGroup group, UploadDone onUploaded,
                       QString uploadingStatus = QString::fromUtf8(kUploadingStatus));
    // Several files: the multi-file dialog with `group`, then one upload after the other in the
    // dialog's order (status "Uploading…"); `onUploaded` gets each stored upload at once, so a
    // failure part-way keeps the earlier ones, and the files after a failure are not sent.
    // `onEnded` runs after the last file and after a failure (once its error is set), while
    // the operation is still current.
    void uploadFiles(FileTypeGroup group, UploadDone onUploaded, std::function<void()> onEnded);
    // Starts a member's own backend operation as the one under way (busy, Cancel voids it); a
    // failure shows as a run's does, then `afterFailure` runs.
    void startOperation(OperationRunner::Body body, std::function<void()> afterFailure = {});

    ProviderContainer& ref() const { return _ref; }
    const Arguments& arguments() const { return _arguments; }
    void setStatus(QString status) { _status = std::move(status); }
    void setError(std::optional<QString> error) { _error = std::move(error); }

private:
    QCoro::Task<> runTask(OperationRunner::Operation op, QString toolId, ToolInputs inputs);
    QCoro::Task<> pickTask(OperationRunner::Operation watch, FileTypeGroup group, UploadDone onUploaded,
                           QString uploadingStatus);
    QCoro::Task<> uploadTask(OperationRunner::Operation op, QString path, UploadDone onUploaded);
    QCoro::Task<> pickFilesTask(OperationRunner::Operation watch, FileTypeGroup group, UploadDone onUploaded,
                                std::function<void()> onEnded);
    QCoro::Task<> uploadFilesTask(OperationRunner::Operation op, QStringList paths, UploadDone onUploaded,
                                  std::function<void()> onEnded);
    QCoro::Task<> exportTask(OperationRunner::Operation watch, bool exportFile, QString stem, QString text,
                             QString title);
    void putMemberViewsFirstInTabOrder();
    void failed(const OperationRunner::Failure& failure);
    void showDownloadOutcome(const DownloadOutcome& outcome);

    ProviderContainer& _ref;
    const Member _member;
    const Arguments _arguments;
    OperationRunner _runner;

    QString _toolId;
    QString _status;
    std::optional<QString> _error;
    std::optional<QString> _output;
    // The inputs of the run under way; none while idle or during another operation.
    std::optional<ToolInputs> _runInputs;
    bool _exporting = false;
    // What the last download said, in the status or the error line.
    std::optional<QString> _downloadMessage;
    bool _built = false;

    std::vector<QWidget*> _fields;
    std::unique_ptr<OverlayChildList> _bodyViews;
    OverlayFormGroup* _pickerGroup = nullptr;
    MiniAppPicker* _picker = nullptr;
    OverlaySectionLabel* _outputLabel = nullptr;
    FormattedOutputView* _outputView = nullptr;
    ResearchOutputBox* _outputBox = nullptr;
    OverlayHint* _fixedHint = nullptr;
    OverlayPrimaryAction* _runButton = nullptr;
    QPushButton* _copyButton = nullptr;
    QPushButton* _downloadButton = nullptr;
    QPushButton* _closeButton = nullptr;
};

}  // namespace quillon
