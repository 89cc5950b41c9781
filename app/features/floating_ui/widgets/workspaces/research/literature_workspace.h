// LiteratureWorkspace: the literature tools over a collection of papers. The user uploads
// several PDF, DOCX or TXT papers, may paste text or citations, may index the uploads and the
// pasted text as one corpus on the backend, adds optional analysis notes and runs one of the
// nine literature tools; the findings can be copied or saved as Word or PDF. Built on
// ResearchWorkspaceFrame, which owns the run state and the screen; it shows no header of its
// own (the documents panel above it has one) and fills the height it is given.
//
// Uploads only grow and live as long as the view. Indexing replaces the corpus id each time the
// backend answers with an object; papers added afterwards reach the runs only through their file
// references until the user indexes again. What each tool receives is literatureRunInputs.
//
// Cancel voids the operation under way at once (its late answer is never shown). Only a run that
// carried the corpus has a backend job to stop, so only then is the corpus's cancel posted; an
// indexing cancelled before it answered leaves the previous corpus in use, and the corpus it
// created is cancelled when its answer arrives, since nobody will run on it.
//
// The documents panel builds it in its Literature segment with its own Back and field-tap
// actions, its literature tool id and false, which is not read. Owned by its parent widget; the
// provider container outlives it. UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_frame.h"

#include <QCoroTask>

#include <optional>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace quillon {

class Chip;
class FlowLayout;
class OverlayHint;
class OverlaySectionLabel;

inline constexpr char kLiteratureNoInputMessage[] = "Upload papers or paste text first.";
inline constexpr char kLiteratureDoneStatus[] = "Done. Claims are limited to the supplied sources.";
inline constexpr char kLiteratureLlmUnavailable[] =
    "AI provider unavailable. Local source-bound tables may still work for Evidence Table.";
inline constexpr char kLiteratureIndexingStatus[] = "Indexing corpus…";
inline constexpr char kLiteratureNoPapersHint[] = "No papers yet.";

class LiteratureWorkspace : public ResearchWorkspaceFrame {
    Q_OBJECT

public:
    // One uploaded paper: the stored upload's id and the picked file's name.
    struct Upload {
        QString fileId;
        QString name;

        bool operator==(const Upload&) const = default;
    };

    static constexpr int kPasteMinLines = 2;
    static constexpr int kPasteMaxLines = 5;
    static constexpr int kNotesMinLines = 2;
    static constexpr int kNotesMaxLines = 3;
    static constexpr int kChipMaxWidth = 220;

    // `arguments.initialText` is not read: the workspace starts empty. The boolean is the
    // documents panel's and is not read either.
    LiteratureWorkspace(ProviderContainer& ref, Arguments arguments, bool unused, QWidget* parent = nullptr);

    const std::vector<Upload>& uploads() const { return _uploads; }
    const std::optional<QString>& corpusId() const { return _corpusId; }

    // "Upload PDF/DOCX" and "Index session".
    void addFiles();
    void buildCorpus();

    QPlainTextEdit* pasteField() const { return _paste; }
    QPlainTextEdit* notesField() const { return _notes; }
    QPushButton* uploadButton() const { return _upload; }
    QPushButton* indexButton() const { return _index; }
    OverlayHint* noPapersHint() const { return _noPapers; }
    // One chip per upload, in upload order.
    const std::vector<Chip*>& chips() const { return _chips; }

protected:
    QString toolLabel(const QString& id) const override;
    std::vector<QWidget*> inputViews() override;
    ToolInputs inputs() const override;
    void applyInputs() override;
    QString fileStem() const override;
    void cancelling(const std::optional<ToolInputs>& runInputs) override;

private:
    QCoro::Task<> indexTask(OperationRunner::Operation op, std::vector<QString> uploadIds, QString pasted);
    void cancelCorpus(const QString& id);

    std::vector<Upload> _uploads;
    std::optional<QString> _corpusId;

    QWidget* _papersBlock = nullptr;
    OverlaySectionLabel* _papersLabel = nullptr;
    QWidget* _chipWrap = nullptr;
    FlowLayout* _chipLayout = nullptr;
    std::vector<Chip*> _chips;
    OverlayHint* _noPapers = nullptr;
    QWidget* _buttonRow = nullptr;
    QPushButton* _upload = nullptr;
    QPushButton* _index = nullptr;
    QPlainTextEdit* _paste = nullptr;
    QWidget* _pasteBlock = nullptr;
    QPlainTextEdit* _notes = nullptr;
    QWidget* _notesBlock = nullptr;
};

}  // namespace quillon
