// WritingPreview: the Scientific Writing panel. The user picks one of the writing tools, sets its
// options, gives the Original (the captured selection, or typed or pasted text), runs the tool
// and reads the Revised text, optionally compared word by word with the Original, then writes it
// back over the selection, copies it, saves it as a document, tries again or cancels. An extra
// picker entry, "Protect text", turns the panel into the passphrase form that encrypts or
// decrypts the Original on this computer.
//
// The run lives in the shell's selection session: the view keeps no run state, applies every
// newer shell state in place (so the Original and the caret survive) and calls back into the
// shell for every action. It owns the editable Original, the text last adopted from outside, its
// error and note lines and whether the protect mode is on. It is busy while the session captures,
// transforms or replaces, and while a tool run is under way (the state's runInProgress): a
// streamed answer reaches phase `preview` with its first words, and writing back or starting
// another run then would use half an answer. While busy only Cancel and the diff switch act.
//
// Built by the root for the writing category on the workspace frame; owned by its parent widget.
// UI thread only; its own operations (capture, run, try again, manuscript upload) go through one
// operation runner and drop their results once the view is gone or Cancel has voided them. A
// download does not make the view busy; a failed one says so in the error line, its other
// outcomes in the note line.
//
// The Original may also come from an uploaded manuscript (WritingManuscript holds it, the scope
// picker shows its scopes): the Original gets the whole text or the section scope the manuscript
// opens on, and the picker's chips choose another. A loaded manuscript becomes the source: the
// session's captured selection is dropped so that a rewritten section is never written over an
// unrelated selection. A capture with text, or Clear, drops the manuscript again. The protect
// mode's blocks are WritingProtection's.
#pragma once

#include "app/core/kit/observable.h"
#include "app/core/kit/operation_runner.h"
#include "app/features/floating_ui/widgets/base/workspace_frame.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_manuscript.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_protection.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_scope_picker.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/core/api/records/document_section.h"
#include "app/features/text_capture/capture_messages.h"
#include "app/features/text_capture/selection_session.h"
#include "app/features/writing/word_diff.h"
#include "app/features/writing/writing_tools.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;

namespace quillon {

class CaptureSelectionButton;
class Chip;
class ElidedLabel;
class MiniAppPicker;
class OverlayCard;
class OverlayFormGroup;
class OverlayHint;
class OverlayPrimaryAction;
class OverlaySectionLabel;
class PanelDropDownField;
class ProviderContainer;
class SecureTextForm;
class GrowingTextField;
class ToggleSwitch;
class WritingPane;

inline constexpr char kWritingSourceHint[] =
    "Selected text appears here. You can also type, paste, or upload a manuscript.";
inline constexpr char kWritingPasteHint[] =
    "This app cannot be edited directly. Use Replace Selection to paste into the original window.";
inline constexpr char kWritingCopiedHint[] = "Preview copied to the clipboard.";
inline constexpr char kReadingManuscriptBanner[] = "Reading manuscript";

class WritingPreview : public WorkspaceFrame {
    Q_OBJECT

public:
    // The longest Original (trimmed, UTF-16 code units) a rewriting tool takes in one run.
    static constexpr qsizetype kMaxRewriteLength = 64000;
    static constexpr int kBodyPaddingX = 12;
    static constexpr int kBodyPaddingTop = 8;
    static constexpr int kItemGap = 8;
    static constexpr int kHintGap = 6;
    static constexpr int kOriginalMinLines = 3;
    static constexpr int kProtectMinLines = 2;
    static constexpr int kOriginalMaxLines = 6;
    static constexpr int kOriginalMinHeight = 56;
    static constexpr int kOriginalMaxHeight = 140;
    static constexpr int kComparedOriginalMaxHeight = 110;
    static constexpr int kRevisedMaxHeight = 240;
    // While a run streams with the comparison on, the words are compared and the two marked panes
    // laid out again at most this often; the end of the run is always drawn at once.
    static constexpr std::chrono::milliseconds kStreamingMarksInterval{100};

    struct Fields {
        SelectionSession session = {};
        QString writingToolId = {};
        WritingOptionValues writingOptions = {};
        bool showWritingDiff = false;
        // A tool run has started and not ended (the shell state's runInProgress).
        bool runInProgress = false;
        std::function<void(const QString& id)> onSelectTool = {};
        std::function<void(const QString& id, const QString& value)> onOptionChanged = {};
        std::function<void()> onToggleDiff = {};
        std::function<void()> onBack = {};
        std::function<void()> onFieldTap = {};
        std::function<QCoro::Task<>(QString sourceText)> onRun = {};
        std::function<QCoro::Task<QString>()> onCaptureSource = {};
        std::function<QCoro::Task<>()> onApply = {};
        std::function<QCoro::Task<>()> onConfirmPaste = {};
        std::function<QCoro::Task<>()> onCopy = {};
        std::function<QCoro::Task<>()> onCancel = {};
        std::function<void()> onBeginLocalAction = {};
        std::function<void(const QString& result, const QString& message)> onLocalResult = {};
        std::function<void(const QString& code, const QString& message)> onLocalError = {};
        // Clears the session's captured text (the shell's clearCapturedSource).
        std::function<void()> onClearSource = {};
    };

    // `ref` hands the export its backend client and file dialogs.
    WritingPreview(ProviderContainer& ref, Fields fields, QWidget* parent = nullptr);
    ~WritingPreview() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    bool isBusy() const;
    // A download is under way: it disables Download only; the tool is not running.
    bool exporting() const { return _exporting; }
    bool protectMode() const { return _protect; }
    // The tool id the picker shows: the shell's tool, or kProtectToolId in the protect mode.
    QString shownToolId() const;
    const QString& adoptedText() const { return _adopted; }
    const QString& localError() const { return _localError; }
    const QString& scopeNote() const { return _scopeNote; }
    bool readingManuscript() const { return _manuscript.reading(); }
    const std::optional<QString>& fileName() const { return _manuscript.fileName(); }
    const QString& manuscriptText() const { return _manuscript.text(); }
    const std::vector<DocumentSection>& sections() const { return _manuscript.sections(); }
    const QString& scope() const { return _manuscript.scope(); }

    // One icon per writing tool id; the biotech icon for any other.
    static Icon writingIcon(const QString& toolId);
    // Whether the tool is one of the rewriting tools the length limit applies to.
    static bool isRewritingTool(const QString& toolId);

    MiniAppPicker* toolPicker() const { return _picker; }
    OverlayHint* sourceLabelHint() const { return _sourceLabel; }
    // The drop-down or text field of an option of the current tool, or null.
    PanelDropDownField* optionDropDown(const QString& id) const;
    GrowingTextField* optionField(const QString& id) const;
    OverlaySectionLabel* originalLabel() const { return _originalLabel; }
    GrowingTextField* sourceField() const { return _source; }
    OverlayCard* sourceCard() const { return _sourceCard; }
    WritingPane* comparedOriginal() const { return _comparedOriginal; }
    CaptureSelectionButton* captureButton() const { return _capture; }
    QPushButton* clearButton() const { return _clear; }
    QPushButton* uploadButton() const { return _upload; }
    // The "Work on" block with its chips; the chips shown, in order.
    QWidget* scopePicker() const { return _scopes->picker(); }
    ElidedLabel* scopeFileLabel() const { return _scopes->fileLabel(); }
    std::vector<Chip*> scopeChipButtons() const { return _scopes->chipButtons(); }
    OverlayHint* sourceFileHint() const { return _scopes->sourceFileHint(); }
    // The frame's error and status lines: the view's own error and note.
    OverlayHint* noteLine() const { return statusLine(); }
    QWidget* revisedBlock() const { return _revisedBlock; }
    ToggleSwitch* diffSwitch() const { return _diffSwitch; }
    WritingPane* revisedPane() const { return _revised; }
    OverlayHint* warningsHint() const { return _warnings; }
    OverlayHint* replacedHint() const { return _replaced; }
    OverlayHint* copiedHint() const { return _copied; }
    OverlayHint* transformNoteHint() const { return _note; }
    OverlayHint* sessionErrorHint() const { return _sessionError; }
    OverlayHint* pasteHint() const { return _paste; }
    SecureTextForm* secureForm() const { return _protection->form(); }
    WritingPane* protectPreview() const { return _protection->preview(); }
    OverlayPrimaryAction* runButton() const { return _run; }
    QPushButton* applyButton() const { return _apply; }
    QPushButton* copyButton() const { return _copy; }
    QPushButton* downloadButton() const { return _download; }
    QPushButton* retryButton() const { return _retry; }
    QPushButton* cancelButton() const { return _cancel; }

private:
    struct OptionControl {
        QWidget* block = nullptr;
        PanelDropDownField* dropDown = nullptr;
        GrowingTextField* field = nullptr;
        QStringList choices;
    };

    QString selectionText() const;
    QString optionValue(const WritingOption& option) const;

    void adopt(const QString& text, bool force);
    void chooseTool(const QString& id);
    void rebuildOptions();
    void refreshOptions();
    void refresh();
    void refreshDiff();
    // Whether the comparison is recomputed now; else the streaming timer draws it a little later.
    bool marksDue();
    void pressApply();
    void clearSource();
    // The manuscript, its sections and scope are forgotten; the note line goes with them.
    void dropManuscript();
    void applyScope(const QString& scope);
    // Puts what a manuscript step gives into the Original and the note line.
    void adoptManuscript(const WritingManuscript::Outcome& outcome);
    void startUpload();
    // The file dialog, which does not make the view busy, then the upload and reading, which do.
    QCoro::Task<> pickManuscript(OperationRunner::Operation op);
    QCoro::Task<> readManuscript(OperationRunner::Operation op, QString path);
    void startCapture();
    void startRun();
    void startRetry();
    void startDownload();
    void cancel();
    QCoro::Task<> captureSelection(OperationRunner::Operation op);
    QCoro::Task<> run(OperationRunner::Operation op);
    QCoro::Task<> retry(OperationRunner::Operation op);
    void failRun(const OperationRunner::Failure& failure);
    // Clears the lines a sent run makes stale and awaits the shell's run of `text`.
    QCoro::Task<> sendRun(QString text);
    // `op` is a watch of the generation at the press: a later operation or Cancel voids it.
    QCoro::Task<> downloadRevised(OperationRunner::Operation op, QString stem, QString text, QString title);

    ProviderContainer& _ref;
    Fields _fields;
    // The capture, run, try again and manuscript reading of this view; the busy flag is its.
    OperationRunner _runner;
    QString _adopted;
    QString _sessionText;
    QString _localError;
    QString _scopeNote;
    WritingManuscript _manuscript;
    bool _protect = false;
    // A download is awaited (the format sheet, the render, the save dialog). It does not make the
    // view busy: the banner would name the tool's run, and nothing of the session is at stake.
    bool _exporting = false;
    // What the last download said, in the note or the error line.
    std::optional<QString> _downloadMessage;
    // The comparison last computed and what it was computed from.
    std::optional<std::pair<QString, QString>> _diffInputs;
    WordDiff _diff;
    // The marked panes were shown by the last refresh, and when they were last compared.
    bool _marksShown = false;
    QElapsedTimer _marksDrawn;
    QTimer* _marksTimer = nullptr;
    QString _optionsToolId;
    std::map<QString, OptionControl> _options;
    ListenerHandle _themeListener;

    MiniAppPicker* _picker = nullptr;
    OverlayHint* _sourceLabel = nullptr;
    QWidget* _optionsBox = nullptr;
    OverlayFormGroup* _group = nullptr;
    OverlaySectionLabel* _originalLabel = nullptr;
    GrowingTextField* _source = nullptr;
    OverlayCard* _sourceCard = nullptr;
    WritingPane* _comparedOriginal = nullptr;
    CaptureSelectionButton* _capture = nullptr;
    QPushButton* _clear = nullptr;
    QPushButton* _upload = nullptr;
    WritingScopePicker* _scopes = nullptr;
    QWidget* _revisedBlock = nullptr;
    ToggleSwitch* _diffSwitch = nullptr;
    WritingPane* _revised = nullptr;
    QWidget* _warningsBlock = nullptr;
    OverlayHint* _warnings = nullptr;
    OverlayHint* _replaced = nullptr;
    OverlayHint* _copied = nullptr;
    OverlayHint* _note = nullptr;
    OverlayHint* _sessionError = nullptr;
    OverlayHint* _paste = nullptr;
    std::unique_ptr<WritingProtection> _protection;
    OverlayPrimaryAction* _run = nullptr;
    QPushButton* _apply = nullptr;
    QPushButton* _copy = nullptr;
    QPushButton* _download = nullptr;
    QPushButton* _retry = nullptr;
    QPushButton* _cancel = nullptr;
};

}  // namespace quillon
