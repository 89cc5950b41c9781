// OfficeAssistantPanel: what the two office workspaces, e-mail (correspondence) and meetings
// (meeting notes), share. The user puts a text into the box (the shell's selection, a fresh
// capture, typing or, for meetings, the text of a saved meeting), picks one of the workspace's
// tools, runs it on the backend's assistant endpoint and copies the result. Nothing is ever sent
// or put into a calendar from here. OfficeEmailWorkspace and OfficeMeetingsWorkspace build the
// body and say what a run sends and what its result does; create() makes the one of a category.
//
// One operation at a time: every wait sets busy and ends with one message; a result that arrives
// after the panel went (or after a newer operation started) changes nothing. No failure leaves
// busy set: the backend's refusal shows its message, a reply that cannot be read
// kUnreadableReplyMessage; the box, the choice and the result keep their values.
//
// The assistant window builds it for the categories email and meetings, keyed by the category
// and the shell's context tool id, and calls apply() with each new shell state so a new selection
// reaches the box (always for e-mail; for meetings only while the box holds what the panel last
// placed there). Owned by its parent widget; the provider container (backend client, shell
// controller, meeting recorder, file dialogs) outlives it. UI thread only.
#pragma once

#include "app/core/kit/operation_runner.h"
#include "app/features/floating_ui/models/assistant_category.h"
#include "app/features/floating_ui/widgets/base/workspace_frame.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/office/office_tools.h"
#include "app/features/text_capture/capture_messages.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <vector>

class QPushButton;

namespace quillon {

class AssistantResult;
class CaptureSelectionButton;
class MiniAppPicker;
class OverlayPrimaryAction;
class GrowingTextField;
class ProviderContainer;

inline constexpr char kOfficeRunFirstMessage[] = "Run a tool before copying.";

class OfficeAssistantPanel : public WorkspaceFrame {
    Q_OBJECT

public:
    // What the assistant window passes.
    struct Arguments {
        AssistantCategory category = AssistantCategory::email;
        // The text of the shell's current selection; empty when there is none.
        QString selectionText = {};
        // The shell's context tool id; may be empty or belong to the other category.
        QString initialToolId = {};
        std::function<void()> onBack = {};
        std::function<void()> onFieldTap = {};
    };

    // The meetings workspace for meetings, the e-mail workspace for any other category.
    static OfficeAssistantPanel* create(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);
    ~OfficeAssistantPanel() override;

    // The assistant window rebuilt the panel with a new shell state: a changed selection is
    // offered to the box (forced for e-mail). The category and the tool id stay those of opening.
    void apply(Arguments arguments);

    // The tool a panel of `category` opens on for the requested id.
    static QString startingTool(AssistantCategory category, const QString& requestedId);
    // Puts `text` into the box unless it is blank or (not forced) the user changed the box since
    // the panel last placed a text there; answers whether the box now shows it.
    bool adoptSelection(const QString& text, bool force);

    // The user's actions, as the controls call them.
    void useSelection();
    void run();
    void copy();
    void chooseTool(const QString& id);

    AssistantCategory category() const { return _arguments.category; }
    bool isEmail() const { return _arguments.category == AssistantCategory::email; }
    bool busy() const { return _runner.busy(); }
    const QString& message() const { return _message; }
    const QString& tool() const { return _tool; }
    const QString& lastPlaced() const { return _lastPlaced; }
    const QString& preview() const { return _preview; }
    QString runLabel() const;
    QString busyLabel() const;

    MiniAppPicker* picker() const { return _picker; }
    GrowingTextField* sourceField() const { return _source; }
    CaptureSelectionButton* captureButton() const { return _capture; }
    OverlayHint* hintLine() const { return statusLine(); }
    OverlayPrimaryAction* runButton() const { return _runButton; }
    QPushButton* copyButton() const { return _copyButton; }

protected:
    // What tells the two workspaces apart in the part they share.
    struct Kind {
        QString objectName;
        QString title;
        Icon icon;
        QString subtitle;
        const std::vector<OfficeTool>& (*tools)();
        QString (*runLabel)(const QString& toolId);
        QString (*busyLabel)(const QString& toolId);
        const char* capturedMessage;
        const char* emptyMessage;
        const char* copiedMessage;
        QString copyLabel;
        // The capture button fills its row.
        bool wideCapture;
    };
    // What a run sends besides the tool.
    struct Request {
        QString notes;
        QString style;
        QString input;
    };

    OfficeAssistantPanel(ProviderContainer& ref, Arguments arguments, Kind kind, QWidget* parent);

    // Once the subclass built its body: the busy banner and the status line below it, then the
    // action bar with the copy button and the one `makeExtraAction` makes.
    void finish(const std::function<QWidget*()>& makeExtraAction);
    void refresh();
    void setBox(const QString& text);
    // Starts `body` as the one operation; a failure shows its message.
    void start(OperationRunner::Body body);

    virtual Request request() const = 0;
    // A run's reply arrived for `sent`; preview() already holds its text.
    virtual void showResult(const Request& sent, const AssistantResult& result) = 0;
    virtual QString copyText() const = 0;
    // The workspace's own children, before the frame's state.
    virtual void refreshWorkspace() = 0;
    // The state of the action bar's second button.
    virtual Button extraButton() const = 0;
    virtual void toolChosen() {}
    // A new selection, the text given, was placed into the box.
    virtual void selectionAdopted(const QString&) {}

    QCoro::Task<> runTask(OperationRunner::Operation op);
    QString selectionNow() const;
    // The reply's missing entries in one line; empty when there are none.
    static QString joinedMissing(const AssistantResult& result);

    ProviderContainer& _ref;
    Arguments _arguments;
    OperationRunner _runner;
    QString _message;
    QString _tool;
    QString _preview;
    QString _lastPlaced;

    MiniAppPicker* _picker = nullptr;
    GrowingTextField* _source = nullptr;
    CaptureSelectionButton* _capture = nullptr;

private:
    QCoro::Task<> captureTask(OperationRunner::Operation op);

    Kind _kind;
    OverlayPrimaryAction* _runButton = nullptr;
    QPushButton* _copyButton = nullptr;
};

}  // namespace quillon
