// SelectionWorkbench: the general panel for text captured from another application (the Ask
// category, and a workbench without a category). It shows where the text came from and the text
// itself, takes a question (Ask only), runs the tool, shows the streamed preview and offers to
// write it back, copy it, capture again or cancel.
//
// It changes nothing itself: every control calls an action the root hands in (the shell
// controller's operations). It is busy while the session's phase is busy or a tool run is under
// way (the state's runInProgress): a streamed answer reaches phase `preview` with its first text,
// and writing back or starting another run before the stream ends would use half an answer.
// While busy, every control but Cancel holds back (Enter in the Ask field too); Cancel holds back
// only while the host writes the preview back, which cannot be stopped.
//
// The captured text shows verbatim; the preview as mark-up. Children are made once; apply()
// brings them up to newer fields, setting the captured pane only when the context changed and
// handing the preview pane each newer text (which it takes as a delta).
//
// Built by the root (see floating_assistant_panel_choice.h), which applies every newer shell
// state; the Ask text holder outlives it. Owned by its parent widget; UI thread only.
#pragma once

#include "app/features/floating_ui/models/assistant_category.h"
#include "app/features/text_capture/selection_session.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace quillon {

class AskTextHolder;
class CaptureSelectionButton;
class ElidedLabel;
class OverlayActions;
class OverlayBusyBanner;
class OverlayHeader;
class OverlayHint;
class OverlayPrimaryAction;
class WorkbenchTextPane;

inline constexpr char kWorkbenchNoSelectionSubtitle[] = "No captured selection yet";
inline constexpr char kWorkbenchInstruction[] =
    "Select text in another app, then Capture selection. Passwords and secure fields are never captured.";
inline constexpr char kWorkbenchBusyLabel[] = "Looking that up";
inline constexpr char kWorkbenchCopiedHint[] = "Preview copied to the clipboard.";
inline constexpr char kWorkbenchPasteHint[] =
    "This app cannot be edited directly. Use Replace to paste into the original window.";

class SelectionWorkbench : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCaptionGap = 6;
    static constexpr int kItemGap = 8;
    static constexpr int kHintGap = 6;
    static constexpr int kBodyPaddingX = 12;
    static constexpr int kBodyPaddingTop = 8;
    static constexpr int kBodyPaddingBottom = 12;

    struct Fields {
        std::optional<AssistantCategory> category = std::nullopt;
        std::optional<QString> title = std::nullopt;
        SelectionSession session = {};
        // A tool run has started and not ended (the shell state's runInProgress).
        bool runInProgress = false;
        std::function<void(const QString&)> onAskChanged = {};
        std::function<void()> onFieldTap = {};
        std::function<void()> onBack = {};
        std::function<void()> onRun = {};
        std::function<void()> onReplace = {};
        std::function<void()> onConfirmPaste = {};
        std::function<void()> onCopy = {};
        std::function<void()> onRetry = {};
        std::function<void()> onCancel = {};
    };

    // What the write-back button offers for a session.
    struct WriteBack {
        QString label;
        bool enabled = false;
        // Runs the confirmed paste rather than the native replace.
        bool paste = false;
    };
    static WriteBack writeBackFor(const SelectionSession& session, bool busy);

    // `askText` holds the Ask field's text (may be null: then the field keeps its own).
    SelectionWorkbench(AskTextHolder* askText, Fields fields, QWidget* parent = nullptr);
    ~SelectionWorkbench() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }
    bool isBusy() const { return _fields.runInProgress || _fields.session.isBusy(); }
    // The header's title as the rules give it.
    QString title() const;

    OverlayHeader* header() const { return _header; }
    WorkbenchTextPane* selectionPane() const { return _selectionPane; }
    CaptureSelectionButton* captureButton() const { return _capture; }
    QLineEdit* askField() const { return _askField; }
    WorkbenchTextPane* previewPane() const { return _previewPane; }
    OverlayHint* noteHint() const { return _note; }
    OverlayHint* errorHint() const { return _error; }
    OverlayHint* replacedHint() const { return _replaced; }
    OverlayHint* copiedHint() const { return _copied; }
    OverlayHint* pasteHint() const { return _paste; }
    OverlayBusyBanner* busyBanner() const { return _banner; }
    OverlayPrimaryAction* runButton() const { return _run; }
    QPushButton* writeBackButton() const { return _writeBack; }
    QPushButton* copyButton() const { return _copy; }
    QPushButton* retryButton() const { return _retry; }
    QPushButton* cancelButton() const { return _cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submitAsk();
    void pressWriteBack();

    Fields _fields;
    std::optional<SelectionContext> _shownContext;
    bool _contextShown = false;

    OverlayHeader* _header = nullptr;
    WorkbenchTextPane* _selectionPane = nullptr;
    CaptureSelectionButton* _capture = nullptr;
    QWidget* _askBlock = nullptr;
    QLineEdit* _askField = nullptr;
    QWidget* _previewBlock = nullptr;
    WorkbenchTextPane* _previewPane = nullptr;
    OverlayHint* _note = nullptr;
    OverlayHint* _error = nullptr;
    OverlayHint* _replaced = nullptr;
    OverlayHint* _copied = nullptr;
    OverlayHint* _paste = nullptr;
    OverlayActions* _actions = nullptr;
    OverlayBusyBanner* _banner = nullptr;
    OverlayPrimaryAction* _run = nullptr;
    QPushButton* _writeBack = nullptr;
    QPushButton* _copy = nullptr;
    QPushButton* _retry = nullptr;
    QPushButton* _cancel = nullptr;
};

}  // namespace quillon
