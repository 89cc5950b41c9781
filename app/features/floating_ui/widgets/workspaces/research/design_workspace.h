// DesignWorkspace: the Research Design panel. The user picks one of the ten design tools, gives a
// proposal (typed, taken from the selection, or uploaded as PDF, DOCX or TXT) and an optional
// discipline, runs the tool on the backend and reads the advisory review, which can be copied or
// saved as Word or PDF. Built on ResearchWorkspaceFrame, which owns the run state and the screen.
//
// Inputs at run time: "text" (the trimmed proposal) when not empty, otherwise "file_id" (the
// uploaded document); "discipline" trimmed, when not empty. The Sample Size Planner computes from
// pasted parameters, so it refuses a document alone.
//
// The assistant window builds it for the category researchDesign, keyed "design-" + the shell's
// context tool id, with the shell controller's expand as onBack and the window host's
// focusForTextInput as onFieldTap. Owned by its parent widget; the provider container outlives
// it. UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_frame.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quillon {

class Chip;
class OverlayHint;

inline constexpr char kDesignNoInputMessage[] = "Paste a proposal or upload a document first.";
inline constexpr char kDesignNeedsParametersMessage[] =
    "Sample Size Planner needs pasted parameters, e.g. alpha=0.05 power=0.80 effect_size=0.5";
inline constexpr char kDesignDoneStatus[] = "Done. Advisory review only — not ethics or statistical sign-off.";
inline constexpr char kDesignLlmUnavailable[] =
    "AI provider unavailable. Deterministic engines (sample size, alignment) still run locally.";

class DesignWorkspace : public ResearchWorkspaceFrame {
    Q_OBJECT

public:
    static constexpr int kMinTextLines = 4;
    static constexpr int kMaxTextLines = 10;
    static constexpr int kFileChipMaxWidth = 220;

    DesignWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);

    const std::optional<QString>& fileId() const { return _fileId; }
    const std::optional<QString>& fileName() const { return _fileName; }

    void upload();

    QPlainTextEdit* textField() const { return _text; }
    QLineEdit* disciplineField() const { return _discipline; }
    OverlaySectionLabel* textLabel() const { return _textLabel; }
    QPushButton* uploadButton() const { return _upload; }
    Chip* fileChip() const { return _fileChip; }

protected:
    QString toolLabel(const QString& id) const override;
    std::vector<QWidget*> inputViews() override;
    std::optional<QString> guard() const override;
    ToolInputs inputs() const override;
    void applyInputs() override;
    QString fileStem() const override;

private:

    std::optional<QString> _fileId;
    std::optional<QString> _fileName;

    OverlayHint* _introHint = nullptr;
    QLineEdit* _discipline = nullptr;
    QWidget* _disciplineBlock = nullptr;
    QPlainTextEdit* _text = nullptr;
    OverlaySectionLabel* _textLabel = nullptr;
    QWidget* _textBlock = nullptr;
    QWidget* _uploadRow = nullptr;
    QPushButton* _upload = nullptr;
    Chip* _fileChip = nullptr;
};

}  // namespace quillon
