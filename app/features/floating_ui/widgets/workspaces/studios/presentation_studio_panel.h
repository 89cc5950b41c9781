// PresentationStudioPanel: the panel of the presentations category. The user brings text
// (pasted, or captured from the selection in another application), chooses a level of detail
// and one of the ten slide looks, has the backend draft a slide outline, edits it, and has the
// backend render it as a PowerPoint file in that look, which is saved where the user chooses or
// opened with its default application. Four numbered steps lead through content, detail, look
// and outline.
//
// One backend operation at a time through an OperationRunner (a draft, or a rendering with its
// download and its save or open); a capture of the selection is tracked on its own. While either
// runs, the capture button, "Create outline", "Save PowerPoint" and "Open" are disabled (a
// second press cannot send a second draft); while a backend operation runs the text fields, the
// depth chips and the look picker are too. "Copy outline" and Back stay active. Results that
// arrive after the panel closed are dropped. No failure leaves it busy: the backend's refusal
// shows its message, a reply that cannot be read kUnreadableReplyMessage, a file that cannot be
// written "Could not save <path>." and a refused open its own line; every field keeps its text.
// Each Open writes into a new folder of its own (kPresentationDeckFolderPrefix), so a deck still
// open from an earlier Open is never overwritten.
//
// The assistant window builds it under the key "presentations-" and the context tool, and calls
// apply() with every newer state: a new captured text replaces the box only while the box still
// holds what the panel itself last put there; a blank one is ignored. Owned by its parent widget;
// the provider container (backend client, shell, dialogs, opener, temporary folders) outlives
// it. UI thread only.
#pragma once

#include "app/core/kit/liveness.h"
#include "app/core/kit/observable.h"
#include "app/core/kit/operation_runner.h"
#include "app/features/floating_ui/widgets/base/workspace_frame.h"
#include "app/features/text_capture/capture_messages.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;

namespace quillon {

class CaptureSelectionButton;
class Chip;
class OverlayHint;
class OverlayPrimaryAction;
class OverlaySectionLabel;
class PresentationStep;
class PresentationTemplatePicker;
class ProviderContainer;
class GrowingTextField;

inline constexpr char kPresentationDeckFolderPrefix[] = "brindlex-deck-";
inline constexpr char kPresentationDefaultDepth[] = "talking_points";

inline constexpr char kPresentationNoContentMessage[] = "Select text in Word or paste it here first.";
inline constexpr char kPresentationNoOutlineMessage[] = "Create or paste an outline before export.";
inline constexpr char kPresentationNothingToCopyMessage[] = "Create an outline before copying.";
inline constexpr char kPresentationCopiedMessage[] = "Outline copied.";
inline constexpr char kPresentationOpenedMessage[] = "Opened in PowerPoint. Save a copy if you want to keep it.";

// One level of detail the draft can take.
struct PresentationDepthOption {
    QString id;
    QString label;
    QString hint;
};

// The four levels, in the chips' order.
const std::vector<PresentationDepthOption>& presentationDepthOptions();
// The hint of the level `id`, or the talking points' hint for an id of no level.
QString presentationDepthHint(const QString& id);

class PresentationStudioPanel : public WorkspaceFrame {
    Q_OBJECT

public:
    struct Arguments {
        std::function<void()> onBack = {};
        std::function<void()> onFieldTap = {};
        // The captured selection's text, "" without one.
        QString initialText = {};
        // The window the selection came from, "" without one.
        QString sourceLabel = {};
    };

    static constexpr int kGap = 8;
    static constexpr int kTitleFieldWidth = 180;

    PresentationStudioPanel(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);
    ~PresentationStudioPanel() override;

    // Newer arguments from the assistant window (see the class comment).
    void apply(Arguments arguments);

    const QString& lookId() const { return _lookId; }
    const QString& depth() const { return _depth; }
    const QString& status() const { return _status; }
    const QString& note() const { return _note; }
    int slideCount() const { return _slideCount; }
    const QString& seededText() const { return _seededText; }
    bool busy() const { return _runner.busy(); }
    bool capturing() const { return _capturing; }
    QString outlineLabel() const;

    // The user's actions, as the controls call them.
    void chooseDepth(const QString& id);
    void chooseLook(const QString& id);
    void captureSelection();
    void createOutline();
    void saveAs();
    void open();
    void copyOutline();

    OverlayHint* sourceHint() const { return _sourceHint; }
    GrowingTextField* sourceField() const { return _source; }
    QLineEdit* titleField() const { return _title; }
    CaptureSelectionButton* captureButton() const { return _capture; }
    const std::vector<Chip*>& depthChips() const { return _depthChips; }
    OverlayHint* depthHint() const { return _depthHint; }
    GrowingTextField* guidanceField() const { return _guidance; }
    PresentationTemplatePicker* picker() const { return _picker; }
    OverlayHint* noteHint() const { return _noteHint; }
    OverlayHint* statusHint() const { return statusLine(); }
    const std::vector<PresentationStep*>& steps() const { return _steps; }
    OverlaySectionLabel* outlineLabelView() const { return _outlineLabel; }
    GrowingTextField* outlineField() const { return _outline; }
    OverlayPrimaryAction* outlineButton() const { return _outlineButton; }
    OverlayPrimaryAction* saveButton() const { return _save; }
    QPushButton* openButton() const { return _open; }
    QPushButton* copyButton() const { return _copy; }

private:
    enum class Export { save, open };

    // Captures the foreground selection; answers the captured text ("" when none), or none when
    // the panel closed meanwhile.
    QCoro::Task<std::optional<QString>> captureText(Liveness::Token life);
    QCoro::Task<> captureTask(Liveness::Token life);
    QCoro::Task<> createTask(Liveness::Token life);
    void startDraft();
    QCoro::Task<> draftTask(OperationRunner::Operation op, QString content, QString title, QString depth,
                            QString guidance);
    void startExport(Export kind);
    QCoro::Task<std::optional<QByteArray>> renderTask(OperationRunner::Operation op);
    QCoro::Task<> exportTask(OperationRunner::Operation op, Export kind);
    void seed(const QString& text);
    void fail(const OperationRunner::Failure& failure);
    void refresh();

    ProviderContainer& _ref;
    Arguments _arguments;
    OperationRunner _runner;
    Liveness _life;

    QString _lookId;
    QString _depth;
    QString _status;
    QString _note;
    int _slideCount = 0;
    QString _seededText;
    bool _capturing = false;

    std::vector<PresentationStep*> _steps;
    OverlayHint* _sourceHint = nullptr;
    GrowingTextField* _source = nullptr;
    CaptureSelectionButton* _capture = nullptr;
    QLineEdit* _title = nullptr;
    std::vector<Chip*> _depthChips;
    OverlayHint* _depthHint = nullptr;
    OverlaySectionLabel* _guidanceLabel = nullptr;
    GrowingTextField* _guidance = nullptr;
    PresentationTemplatePicker* _picker = nullptr;
    QWidget* _messages = nullptr;
    OverlayHint* _noteHint = nullptr;
    QWidget* _outlineGap = nullptr;
    OverlaySectionLabel* _outlineLabel = nullptr;
    GrowingTextField* _outline = nullptr;
    OverlayPrimaryAction* _outlineButton = nullptr;
    OverlayPrimaryAction* _save = nullptr;
    QPushButton* _open = nullptr;
    QPushButton* _copy = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
