// DocumentReviewWorkspace: the Document Review panel. The user picks one of the sixteen review tools
// (manuscripts and peer review, theses), gives the document as pasted text or as one or several uploaded
// files, adds reviewer or supervisor comments, journal guidelines, a section focus or revision evidence as
// the tool asks, runs it on the backend and reads the critique, which can be copied or saved as Word or PDF.
// Built on ResearchWorkspaceFrame, which owns the run state and the screen.
//
// Three particulars beyond the frame:
//   - uploads are a list that only grows; a multi-file tool sends them all as "file_ids", a
//     single-file tool the active one as "file_id": the latest upload, or the one whose chip the
//     user tapped (with two or more uploads the chips of a single-file tool are a choice, the
//     active one checked);
//   - the board tools keep a board on the backend: each board tool remembers its own board id
//     (its first run creates the board, later runs ask for its status), and the other tools
//     send the most recent board id as "board_id";
//   - the sections a result names come back as chips above the section focus; a tap puts the
//     name into the field, also while a run is under way.
// What each run sends is listed at inputs(). Export names the file and the document after the tool whose
// critique is shown, not the one picked since.
//
// The assistant window builds it for the category documentReview, keyed "review-" + the shell's context tool
// id, with the shell controller's expand as onBack and the window host's focusForTextInput as onFieldTap, and
// true as a last argument that is not read. Owned by its parent widget; the provider container outlives it.
// UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_frame.h"

#include <QStringList>

#include <map>
#include <optional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quillon {

class Chip;
class FlowLayout;
class OverlayHint;
struct ReviewTool;

inline constexpr char kReviewNoInputMessage[] = "Paste a document, upload a file, or provide comments.";
inline constexpr char kReviewDoneStatus[] =
    "Done. Advisory only — not a substitute for peer review, supervision, or "
    "examination.";
inline constexpr char kReviewLlmUnavailable[] =
    "AI provider unavailable. Deterministic critique engines still run "
    "locally.";
inline constexpr char kReviewCopiedStatus[] = "Report copied.";
inline constexpr char kReviewReadySuffix[] = " file(s) ready (owner-scoped; not shared).";
inline constexpr char kReviewFixedHint[] =
    "Uploads stay on this install. AI review does not replace peer review, "
    "supervision, or examination. "
    "Corrections complete only with your confirmation + evidence.";

class DocumentReviewWorkspace : public ResearchWorkspaceFrame {
    Q_OBJECT

public:
    // One uploaded file: the stored upload's id and the picked file's name.
    struct Upload {
        QString fileId;
        QString name;

        bool operator==(const Upload&) const = default;
    };

    static constexpr int kTextMinLines = 3;
    static constexpr int kTextMaxLines = 8;
    static constexpr int kCommentsMinLines = 2;
    static constexpr int kCommentsMaxLines = 5;
    static constexpr int kShortMinLines = 2;
    static constexpr int kShortMaxLines = 3;
    static constexpr int kChipMaxWidth = 220;
    static constexpr double kSectionChipFontSize = 12;

    // The boolean is the assistant window's and is not read.
    DocumentReviewWorkspace(ProviderContainer& ref, Arguments arguments, bool unused, QWidget* parent = nullptr);

    const std::vector<Upload>& uploads() const { return _uploads; }
    // The upload a single-file tool sends; none before the first upload.
    std::optional<Upload> activeUpload() const;
    const QStringList& sections() const { return _sections; }
    // The board id the next run of this tool sends; none when it sends none.
    std::optional<QString> boardIdFor(const QString& toolId) const;
    // The id the "Board: " hint shows for the selected tool; none hides the hint.
    std::optional<QString> shownBoardId() const;

    // "Upload DOCX/PDF" / "Upload chapters", and a section chip.
    void addFiles();
    void chooseSection(const QString& name);
    // A tap on an upload's chip: the upload a single-file tool sends from now on.
    void chooseUpload(std::size_t index);

    QLineEdit* sectionField() const { return _section; }
    QPlainTextEdit* textField() const { return _text; }
    QPlainTextEdit* commentsField() const { return _comments; }
    QPlainTextEdit* guidelinesField() const { return _guidelines; }
    QPlainTextEdit* evidenceField() const { return _evidence; }
    QPushButton* uploadButton() const { return _upload; }
    OverlayHint* boardHint() const { return _boardHint; }
    // One chip per upload, in upload order; one per detected section, in result order.
    const std::vector<Chip*>& uploadChips() const { return _uploadChips; }
    const std::vector<Chip*>& sectionChips() const { return _sectionChips; }
    // Whether each optional field's block is on screen for the selected tool.
    bool commentsShown() const;
    bool guidelinesShown() const;
    bool evidenceShown() const;

protected:
    QString toolLabel(const QString& id) const override;
    std::vector<QWidget*> inputViews() override;
    std::optional<QString> guard() const override;
    ToolInputs inputs() const override;
    void applyInputs() override;
    void takeResult(const AppExecutionResult& result) override;
    void clearResult() override;
    QString fileStem() const override;
    QString downloadTitle() const override;
    std::vector<QWidget*> arrange(BodyViews views) const override;

private:
    const ReviewTool& tool() const;
    void applyUploadChips();
    void applySectionChips();
    void takeBoard(const Json& board);

    std::vector<Upload> _uploads;
    std::size_t _activeUpload = 0;
    // Each board tool's own board; the most recent board of any tool, for the other tools.
    std::map<QString, QString> _boards;
    std::optional<QString> _recentBoardId;
    QStringList _sections;
    // The tool of the run under way, and of the critique on screen.
    QString _runToolId;
    std::optional<QString> _resultToolId;
    // Set when a run starts, so the next refresh gives it the review's running line.
    bool _runStarting = false;

    QWidget* _sectionsBlock = nullptr;
    QWidget* _sectionChipWrap = nullptr;
    FlowLayout* _sectionChipLayout = nullptr;
    std::vector<Chip*> _sectionChips;
    QLineEdit* _section = nullptr;
    QWidget* _sectionBlock = nullptr;
    QPlainTextEdit* _text = nullptr;
    QWidget* _textBlock = nullptr;
    QPlainTextEdit* _comments = nullptr;
    QWidget* _commentsBlock = nullptr;
    QPlainTextEdit* _guidelines = nullptr;
    QWidget* _guidelinesBlock = nullptr;
    QPlainTextEdit* _evidence = nullptr;
    QWidget* _evidenceBlock = nullptr;
    QWidget* _uploadRow = nullptr;
    FlowLayout* _uploadLayout = nullptr;
    QPushButton* _upload = nullptr;
    std::vector<Chip*> _uploadChips;
    OverlayHint* _boardHint = nullptr;
};

}  // namespace quillon
