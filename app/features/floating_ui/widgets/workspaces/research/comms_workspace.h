// CommsWorkspace: the Research Communication panel. The user picks one of the seven communication
// tools (abstracts, posters, presentations, graphical abstracts, impact summaries, public
// engagement texts, seminars), gives the research content (typed, captured from the foreground
// application, or uploaded), runs the tool on the backend and reads the preview. The presentation
// tool also takes a slide look. Download saves the Word or PowerPoint file the backend generated
// for the result, or else exports the formatted text as Word or PDF. Built on
// ResearchWorkspaceFrame, which owns the run state and the screen.
//
// Inputs at run time, in this order: "text" (the trimmed content) or else "file_id"; "conference",
// "audience" and "title" when not empty, whether their fields are shown or not; "theme" for the
// presentation tool; "export" (the tool's format) while the switch is on.
//
// A capture does not make the workspace busy: one at a time, its text is taken only when the
// shell's session says captured (a failed capture never brings back an earlier text), and Clear
// during a capture discards what it brings.
//
// The assistant window builds it for the category researchComms, keyed "comms-" + the shell's
// context tool id. Owned by its parent widget; the provider container outlives it. UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/workspaces/research/research_export_file.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_frame.h"
#include "app/features/text_capture/capture_messages.h"

#include <QCoroTask>

#include <cstdint>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quillon {

class CaptureSelectionButton;
class ElidedLabel;
class OverlayExportToggle;
class PresentationTemplatePicker;

inline constexpr char kCommsNoInputMessage[] = "Paste research content or upload a document.";
inline constexpr char kCommsPlannerDoneStatus[] = "Content planner only — not a finished visual design.";
inline constexpr char kCommsDoneStatus[] = "Done. Claims stay grounded in your source text.";
inline constexpr char kCommsExportDoneStatus[] = "Done. Editable export attached (tested generation).";
inline constexpr char kCommsLlmUnavailable[] =
    "AI provider unavailable. Deterministic planners and PPTX outline export "
    "still run.";
inline constexpr char kCommsPlannerHint[] =
    "CONTENT PLANNER: structure and text blocks only. No finished editable "
    "visual poster/graphical-abstract artwork.";
inline constexpr char kCommsHint[] =
    "Results and numbers must appear in your source. Exports are offered only "
    "when generated.";
inline constexpr char kCommsDefaultTheme[] = "ocean";
inline constexpr char kCommsDefaultAudience[] = "stakeholders";

class CommsWorkspace : public ResearchWorkspaceFrame {
    Q_OBJECT

public:
    static constexpr int kContentLines[2] = {3, 8};
    static constexpr double kOutputMaxHeight = 260;

    CommsWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);

    // "Upload" / "Replace", "Capture selection" and "Clear".
    void upload();
    void capture();
    void clearSource();

    const std::optional<QString>& fileId() const { return _fileId; }
    const std::optional<QString>& fileName() const { return _fileName; }
    const QString& theme() const { return _theme; }
    bool generateExport() const { return _generateExport; }
    bool capturing() const { return _capturing; }
    const std::optional<ResearchExportFile>& exportFile() const { return _export; }

    QPlainTextEdit* contentField() const { return _content; }
    QLineEdit* conferenceField() const { return _conference; }
    QLineEdit* audienceField() const { return _audience; }
    QLineEdit* deckTitleField() const { return _deckTitle; }
    QPushButton* uploadButton() const { return _upload; }
    ElidedLabel* fileLine() const { return _fileLine; }
    CaptureSelectionButton* captureButton() const { return _capture; }
    QPushButton* clearButton() const { return _clear; }
    PresentationTemplatePicker* lookPicker() const { return _looks; }
    OverlayExportToggle* exportToggle() const { return _exportToggle; }
    QWidget* conferenceBlock() const { return _conferenceBlock; }
    QWidget* audienceBlock() const { return _audienceBlock; }
    QWidget* deckTitleBlock() const { return _deckTitleBlock; }
    QWidget* looksGroup() const { return _looksGroup; }

protected:
    QString toolLabel(const QString& id) const override;
    std::vector<QWidget*> inputViews() override;
    std::optional<QString> guard() const override;
    ToolInputs inputs() const override;
    void applyInputs() override;
    void takeResult(const AppExecutionResult& result) override;
    void clearResult() override;
    std::vector<QWidget*> arrange(BodyViews views) const override;
    QString doneStatus() const override;
    QString fileStem() const override;
    QString downloadTitle() const override;
    bool hasExportFile() const override { return _export.has_value(); }
    QCoro::Task<std::optional<DownloadOutcome>> saveExportFile() override;

private:
    QCoro::Task<> captureTask(std::uint64_t ticket);
    void showClear();

    std::optional<QString> _fileId;
    std::optional<QString> _fileName;
    QString _theme = QString::fromLatin1(kCommsDefaultTheme);
    bool _generateExport = true;
    std::optional<ResearchExportFile> _export;
    QString _resultToolId;
    bool _capturing = false;
    // Each capture and each Clear takes a new ticket; a capture applies its text only while its own
    // ticket is the newest.
    std::uint64_t _captureTicket = 0;

    QWidget* _uploadRow = nullptr;
    QPushButton* _upload = nullptr;
    ElidedLabel* _fileLine = nullptr;
    QPlainTextEdit* _content = nullptr;
    QWidget* _contentBlock = nullptr;
    QWidget* _sourceRow = nullptr;
    CaptureSelectionButton* _capture = nullptr;
    QPushButton* _clear = nullptr;
    QLineEdit* _conference = nullptr;
    QWidget* _conferenceBlock = nullptr;
    QLineEdit* _audience = nullptr;
    QWidget* _audienceBlock = nullptr;
    QLineEdit* _deckTitle = nullptr;
    QWidget* _deckTitleBlock = nullptr;
    PresentationTemplatePicker* _looks = nullptr;
    QWidget* _looksGroup = nullptr;
    OverlayExportToggle* _exportToggle = nullptr;
};

}  // namespace quillon
