// PersonalAppsPanel: the "My tools" panel of the personal-apps mode. It lists the user's own
// tools (turn on and off, duplicate, delete, version history, export of the definition to the
// clipboard, import of a pasted one), creates and edits them in a four-step wizard that can try
// the unsaved definition on the text box, and runs one tool on the text box, whose result can be
// copied, written back into the source window or saved as Word or PDF.
//
// Three views: the list, the wizard and the runner. Opened on a tool (initialToolId) it starts in
// the runner and never loads the list until the header's Back asks for it; otherwise it loads the
// list. Back in the wizard or the runner returns to the list; Back on the list leaves the panel
// (onBack). The wizard's values live here, so moving between its steps or leaving it keeps them;
// only the next New tool or Edit resets them. The text boxes keep a paste too long to lay out
// aside and show its start (KeptPasteField), their note on the hint line. One text box serves the wizard's sample and the
// runner's text.
//
// Operations that replace the body with the busy panel (load, open, edit, test, save, run,
// change) count as navigations and go through one OperationRunner: a newer one voids the older
// (Back and the list's reload may start while another waits), and a voided reply changes
// neither the view nor the busy state, so Back during a slow open stays on the list. A save or a
// change that did happen still reloads the lists and says so, and one that failed says so, even
// when a newer navigation voided it. A run and a test wait as long as a model may think
// (PersonalAppsApi::kRunLimit), so the busy panel offers Cancel under them: it ends the wait at
// once and the late reply is dropped like any other. The ones that do not make the panel busy
// (capture, history, export, copy, insert, download, import) may run beside the others and write
// the hint line when they end. No failure leaves an operation: the backend's refusal shows its
// message, a reply that cannot be read (or a list reply of the wrong shape) a message of its
// own, and earlier results, the list, the wizard's values and the text box survive. An import
// that fails keeps its definition for the next Import dialog.
//
// It stands on the workspace frame: the frame's header, its status line as the hint line under
// it, and its action bar for the runner's buttons; the busy panel, with Cancel under it, takes the
// place of the screen while a navigation waits.
//
// The assistant window builds it for the personal-apps mode, keyed "personal-" + the context
// tool id, and calls apply() with every new shell state so a new selection reaches the text box
// while the user has not edited it. Owned by its parent widget; the provider container (backend
// client, shell controller, selection service, file dialogs) outlives it. UI thread only.
#pragma once

#include "app/core/api/personal_apps_api.h"
#include "app/core/api/records/personal_app_definition.h"
#include "app/core/api/records/personal_app_entry.h"
#include "app/core/kit/async.h"
#include "app/core/kit/json.h"
#include "app/core/kit/operation_runner.h"
#include "app/features/floating_ui/widgets/base/workspace_frame.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/kept_paste_field.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_run_screen.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_apps_list.h"
#include "app/features/text_capture/capture_messages.h"
#include "app/features/text_capture/selection_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace quillon {

class CaptureSelectionButton;
class FormattedOutputView;
class OverlayActions;
class OverlayBusyPanel;
class OverlayFormGroup;
class OverlayHint;
class OverlayPrimaryAction;
class PersonalAppRow;
class PersonalAppWizard;
class ProviderContainer;
class ResearchOutputBox;

inline constexpr char kPersonalAppsTitle[] = "My tools";
inline constexpr char kPersonalAppsSubtitle[] =
    "Custom tools only transform text you supply. They cannot run code or open files.";
inline constexpr char kRunFirstMessage[] = "Run the tool first.";
inline constexpr char kPersonalCopiedMessage[] = "Copied.";
inline constexpr char kCaptureBeforeInsertMessage[] = "Capture a selection before inserting.";
inline constexpr char kNoVersionsText[] = "No versions.";
inline constexpr char kDefinitionCopiedMessage[] = "Safe definition copied. It has no owner or file access.";
inline constexpr char kNoDefinitionMessage[] = "The backend sent no definition to copy.";
inline constexpr char kNotJsonMessage[] = "That text is not JSON.";
inline constexpr char kNotObjectMessage[] = "The definition must be a JSON object.";
inline constexpr char kImportedMessage[] = "Imported as your tool.";
inline constexpr char kInsertFailedMessage[] = "Could not write into the other window.";
inline constexpr char kSavedMessage[] = "Saved.";
inline constexpr char kPreviewReadyMessage[] = "Preview ready.";
inline constexpr char kPersonalCancelledMessage[] = "Cancelled.";

class PersonalAppsPanel : public WorkspaceFrame {
    Q_OBJECT

public:
    enum class View { list, wizard, run };

    // What the assistant window passes, in its order.
    struct Arguments {
        std::function<void()> onBack = {};
        // The shell reloads its own list of tools; it reports no failure.
        std::function<QCoro::Task<>()> onAppsChanged = {};
        std::function<void()> onFieldTap = {};
        QString initialToolId = {};
        std::optional<SelectionContext> selection = std::nullopt;
    };

    static constexpr int kTextMinLines = 2;
    static constexpr int kTextMaxLines = 4;
    static constexpr double kResultMaxHeight = PersonalAppRunScreen::kResultMaxHeight;
    static constexpr char kFileStem[] = "personal-tool";
    static constexpr char kExportTitle[] = "Personal tool";

    PersonalAppsPanel(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);
    ~PersonalAppsPanel() override;

    // The assistant window rebuilt the panel: a selection with new text is offered to the box.
    void apply(Arguments arguments);

    View view() const { return _view; }
    bool busy() const { return _operations.busy(); }
    const QString& message() const { return _message; }
    const std::vector<PersonalAppEntry>& apps() const { return _apps; }
    const QString& output() const { return _output; }
    const QString& runToolId() const { return _runToolId; }
    const QString& toolName() const { return _toolName; }
    bool runAllowsCopy() const { return _runAllowCopy; }
    bool runAllowsInsert() const { return _runAllowInsert; }
    bool runAllowsExport() const { return _runAllowExport; }
    QString title() const;
    // The wizard: the stored tool being edited (empty for a new one), the step (0 to 3), the line
    // of the last test.
    const QString& editingId() const { return _editingId; }
    int step() const { return _step; }
    const QString& testResult() const { return _testResult; }
    // What the next Import dialog starts with: the definition of the last import that failed.
    const QString& importDraft() const { return _importDraft; }
    // The tool definition the wizard's fields make, as it is saved and tested.
    Json definition() const;

    // The user's actions, as the buttons call them. An empty id does nothing.
    void back();
    void load();
    void openRun(const QString& id);
    void startNew();
    void startEdit(const QString& id);
    // Moves the wizard to `step` (0 to 3); nothing is checked and every value stays.
    void setStep(int step);
    void test();
    void save();
    void run();
    // Ends the wait of a run or a test at once; its reply, when it comes, is dropped.
    void cancel();
    void copyOutput();
    void insertOutput();
    void saveOutput();
    void mutate(const QString& id, PersonalAppsApi::Change change);
    void history(const QString& id);
    void exportTool(const QString& id);
    void importTool();
    void captureSample();
    // Puts a selection's text into the box unless the user has changed the box (or `force`).
    bool adoptSample(const QString& text, bool force);

    OverlayHint* hintLine() const { return statusLine(); }
    OverlayBusyPanel* busyPanel() const { return _busyPanel; }
    QPushButton* cancelButton() const { return _cancelButton; }
    PersonalAppsList* listView() const { return _list; }
    QPushButton* newButton() const { return _list->newButton(); }
    QPushButton* importButton() const { return _list->importButton(); }
    OverlayHint* emptyHint() const { return _list->emptyHint(); }
    const std::vector<PersonalAppRow*>& rows() const { return _list->rows(); }
    PersonalAppWizard* wizardView() const { return _wizard; }
    PersonalAppRunScreen* runnerView() const { return _runner; }
    // The text box: the runner's Text and the wizard's Sample text.
    KeptPasteField* textField() const { return _text; }
    CaptureSelectionButton* captureButton() const { return _runner->captureButton(); }
    OverlayFormGroup* resultGroup() const { return _runner->resultGroup(); }
    FormattedOutputView* resultView() const { return _runner->resultView(); }
    // The box drawn round the result; the result scrolls inside its padding.
    ResearchOutputBox* resultBox() const { return _runner->resultBox(); }
    OverlayPrimaryAction* runButton() const { return _runner->runButton(); }
    QPushButton* copyButton() const { return _runner->copyButton(); }
    QPushButton* insertButton() const { return _runner->insertButton(); }
    QPushButton* downloadButton() const { return _runner->downloadButton(); }

private:
    void boot();
    void refresh();
    void applyRows();
    void applyWizard();
    void placeTextBox();
    // Every wizard field takes `tool`'s value; its choices also offer the values found there.
    void fillWizard(const PersonalAppDefinition& tool);
    using Operation = OperationRunner::Operation;
    // The tool definition the wizard's fields make.
    PersonalAppDefinition wizardTool() const;
    // Starts a navigation that replaces the body with the busy panel; a `cancellable` one offers
    // Cancel while it waits. A failure shows its message (and, for an open, the list).
    void navigate(OperationRunner::Body body, bool cancellable = false, bool failureShowsList = false);
    void showFailure(const OperationRunner::Failure& failure);
    // A text box's note (a long text kept aside, a paste refused) on the hint line.
    void showNote(const KeptPasteField::Note& note);
    // What an operation that does not make the panel busy reports when it fails: `fixed` when
    // given, else the failure's own message; nothing once the panel is gone.
    ErrorReporter reportFailure(const char* fixed = nullptr);

    QCoro::Task<> loadTask(Operation op);
    QCoro::Task<> openRunTask(Operation op, QString id);
    QCoro::Task<> startEditTask(Operation op, QString id);
    QCoro::Task<> testTask(Operation op, PersonalAppDefinition tool, QString text);
    // A change of the backend's tools (a change of a row, a save): a failure shows its message; a
    // change that happened refreshes the shell's list, says `done` when given, and reloads the list.
    QCoro::Task<> changeTask(Operation op, std::function<QCoro::Task<>()> change, QString done);
    QCoro::Task<> runTask(Operation op, QString id, QString text);
    // The shell reloads its list; it reports nothing, and nothing it throws stops the caller.
    QCoro::Task<> appsChanged();
    QCoro::Task<> historyTask(QString id);
    QCoro::Task<> exportTask(QString id);
    QCoro::Task<> importTask();
    QCoro::Task<> captureTask();
    QCoro::Task<> insertTask(SelectionContext selection, QString output);
    QCoro::Task<> saveTask(QString text, QString title);

    ProviderContainer& _ref;
    PersonalAppsApi _api;
    Arguments _arguments;

    View _view = View::list;
    // The navigations; the one under way may be cancelled when _cancellable (a run or a test).
    OperationRunner _operations;
    bool _cancellable = false;
    QString _message;
    std::vector<PersonalAppEntry> _apps;
    // The loads started, and the one whose reply last set _apps: an older reply never overwrites
    // a newer list.
    std::uint64_t _loads = 0;
    std::uint64_t _appsLoad = 0;
    QString _toolName;
    QString _output;
    bool _runAllowCopy = true;
    bool _runAllowInsert = false;
    bool _runAllowExport = false;
    QString _runToolId;
    QString _adoptedSample;
    // The text box note last shown on the hint line.
    QString _shownNote;

    // The wizard's values; its text fields hold the rest.
    QString _editingId;
    int _step = 0;
    QString _category;
    QString _icon;
    QString _inputType;
    QString _outputType;
    QString _length;
    std::int64_t _maxTokens = PersonalAppDefinition::kDefaultMaxTokens;
    bool _allowCopy = true;
    bool _allowInsert = false;
    bool _allowExport = false;
    // Never shown: a new tool's default, or what the stored tool held, sent back as it was.
    Json _temperature = PersonalAppDefinition::kDefaultTemperature;
    // The values the wizard was opened with: a stored value outside a choice's table stays on
    // offer as one more entry, so the edit can keep it.
    PersonalAppDefinition _opened;
    QString _testResult;
    QString _importDraft;

    QVBoxLayout* _column = nullptr;
    // The busy panel and Cancel.
    QWidget* _busyBox = nullptr;
    OverlayBusyPanel* _busyPanel = nullptr;
    QPushButton* _cancelButton = nullptr;
    PersonalAppsList* _list = nullptr;
    PersonalAppWizard* _wizard = nullptr;
    PersonalAppRunScreen* _runner = nullptr;
    KeptPasteField* _text = nullptr;
    // The frame's action bar, which serves the runner.
    OverlayActions* _actions = nullptr;
};

}  // namespace quillon
