// PersonalAppsPanel: the "My tools" panel of the personal-apps mode. It lists the user's own
// tools (turn on and off, duplicate, delete, version history, export of the definition to the
// clipboard, import of a pasted one) and runs one tool on the text box, whose result can be
// copied, written back into the source window or saved as Word or PDF.
//
// Two views: the list and the runner. Opened on a tool (initialToolId) it starts in the runner
// and never loads the list until the header's Back asks for it; otherwise it loads the list.
// Back in the runner returns to the list; Back on the list leaves the panel (onBack).
//
// Operations that replace the body with the busy panel (load, open, run, change) count as
// navigations: a reply that started before the latest navigation changes neither the view nor
// the busy state, so Back during a slow open stays on the list. The ones that do not (capture,
// history, export, copy, insert, download, import) write the hint line when they end. No
// failure leaves an operation: the backend's refusal shows its message, a reply that cannot be
// read kUnreadableReplyMessage, and earlier results and the text box survive.
//
// The assistant window builds it for the personal-apps mode, keyed "personal-" + the context
// tool id, and calls apply() with every new shell state so a new selection reaches the text box
// while the user has not edited it. Owned by its parent widget; the provider container (backend
// client, shell controller, selection service, file dialogs) outlives it. UI thread only.
#pragma once

#include "app/core/kit/json.h"
#include "app/features/personal_apps/personal_api.h"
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
class QScrollArea;
class QVBoxLayout;

namespace quillon {

class CaptureSelectionButton;
class FormattedOutputView;
class OverlayActions;
class OverlayBusyPanel;
class OverlayFormGroup;
class OverlayHeader;
class OverlayHint;
class OverlayPrimaryAction;
class PersonalAppRow;
class PersonalTextField;
class ProviderContainer;

inline constexpr char kPersonalAppsTitle[] = "My tools";
inline constexpr char kPersonalAppsSubtitle[] =
    "Custom tools only transform text you supply. They cannot run code or open files.";
inline constexpr char kNoPersonalAppsHint[] = "No personal tools yet. Create one to transform text you supply.";
inline constexpr char kRunFirstMessage[] = "Run the tool first.";
inline constexpr char kPersonalCopiedMessage[] = "Copied.";
inline constexpr char kCaptureBeforeInsertMessage[] = "Capture a selection before inserting.";
inline constexpr char kNoVersionsText[] = "No versions.";
inline constexpr char kDefinitionCopiedMessage[] = "Safe definition copied. It has no owner or file access.";
inline constexpr char kNoDefinitionMessage[] = "The backend sent no definition to copy.";
inline constexpr char kNotJsonMessage[] = "That text is not JSON.";
inline constexpr char kNotObjectMessage[] = "The definition must be a JSON object.";
inline constexpr char kImportedMessage[] = "Imported as your tool.";
inline constexpr char kReadingSelectionMessage[] = "Reading the selected text…";
inline constexpr char kSelectionInBoxMessage[] = "Selected text is in the box.";
inline constexpr char kNothingSelectedMessage[] = "Nothing was selected. Highlight text, then capture again.";
inline constexpr char kInsertFailedMessage[] = "Could not write into the other window.";

class PersonalAppsPanel : public QWidget {
    Q_OBJECT

public:
    enum class View { list, run };

    // What the assistant window passes, in its order.
    struct Arguments {
        std::function<void()> onBack = {};
        // The shell reloads its own list of tools; it reports no failure.
        std::function<QCoro::Task<>()> onAppsChanged = {};
        std::function<void()> onFieldTap = {};
        QString initialToolId = {};
        std::optional<SelectionContext> selection = std::nullopt;
    };

    static constexpr int kGap = 8;
    static constexpr int kTextMinLines = 2;
    static constexpr int kTextMaxLines = 4;
    static constexpr double kResultMaxHeight = 220;
    static constexpr char kFileStem[] = "personal-tool";
    static constexpr char kExportTitle[] = "Personal tool";

    PersonalAppsPanel(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);
    ~PersonalAppsPanel() override;

    // The assistant window rebuilt the panel: a selection with new text is offered to the box.
    void apply(Arguments arguments);

    View view() const { return _view; }
    bool busy() const { return _busy; }
    const QString& message() const { return _message; }
    const std::vector<Json>& apps() const { return _apps; }
    const QString& output() const { return _output; }
    const QString& runToolId() const { return _runToolId; }
    const QString& toolName() const { return _toolName; }
    bool runAllowsCopy() const { return _runAllowCopy; }
    bool runAllowsInsert() const { return _runAllowInsert; }
    bool runAllowsExport() const { return _runAllowExport; }
    QString title() const;

    // The user's actions, as the buttons call them. An empty id does nothing.
    void back();
    void load();
    void openRun(const QString& id);
    void run();
    void copyOutput();
    void insertOutput();
    void saveOutput();
    void mutate(const QString& id, const QString& action);
    void history(const QString& id);
    void exportTool(const QString& id);
    void importTool();
    void captureSample();
    // Puts a selection's text into the box unless the user has changed the box (or `force`).
    bool adoptSample(const QString& text, bool force);

    OverlayHeader* header() const { return _header; }
    OverlayHint* hintLine() const { return _hint; }
    OverlayBusyPanel* busyPanel() const { return _busyPanel; }
    QScrollArea* listView() const { return _list; }
    QPushButton* importButton() const { return _importButton; }
    OverlayHint* emptyHint() const { return _emptyHint; }
    const std::vector<PersonalAppRow*>& rows() const { return _rows; }
    QWidget* runnerView() const { return _runner; }
    PersonalTextField* textField() const { return _text; }
    CaptureSelectionButton* captureButton() const { return _capture; }
    OverlayFormGroup* resultGroup() const { return _resultGroup; }
    FormattedOutputView* resultView() const { return _result; }
    OverlayPrimaryAction* runButton() const { return _runButton; }
    QPushButton* copyButton() const { return _copyButton; }
    QPushButton* insertButton() const { return _insertButton; }
    QPushButton* downloadButton() const { return _downloadButton; }

private:
    void boot();
    void refresh();
    void applyRows();
    std::uint64_t navigate() { return ++_navigation; }
    bool current(std::uint64_t navigation) const { return navigation == _navigation; }

    QCoro::Task<> loadTask(std::uint64_t navigation);
    QCoro::Task<> openRunTask(std::uint64_t navigation, QString id);
    QCoro::Task<> runTask(std::uint64_t navigation, QString id, QString text);
    QCoro::Task<> mutateTask(std::uint64_t navigation, QString id, QString action);
    QCoro::Task<> historyTask(QString id);
    QCoro::Task<> exportTask(QString id);
    QCoro::Task<> importTask();
    QCoro::Task<> captureTask();
    QCoro::Task<> insertTask(SelectionContext selection, QString output);
    QCoro::Task<> saveTask(QString text, QString title);

    ProviderContainer& _ref;
    PersonalApi _api;
    Arguments _arguments;

    View _view = View::list;
    bool _busy = false;
    QString _message;
    std::vector<Json> _apps;
    // The navigation whose reply last set _apps: an older reply never overwrites a newer list.
    std::uint64_t _appsNavigation = 0;
    QString _toolName;
    QString _output;
    bool _runAllowCopy = true;
    bool _runAllowInsert = false;
    bool _runAllowExport = false;
    QString _runToolId;
    QString _adoptedSample;
    std::uint64_t _navigation = 0;

    QVBoxLayout* _column = nullptr;
    OverlayHeader* _header = nullptr;
    OverlayHint* _hint = nullptr;
    OverlayBusyPanel* _busyPanel = nullptr;
    QScrollArea* _list = nullptr;
    QVBoxLayout* _listColumn = nullptr;
    QPushButton* _importButton = nullptr;
    OverlayHint* _emptyHint = nullptr;
    std::vector<PersonalAppRow*> _rows;
    QWidget* _runner = nullptr;
    PersonalTextField* _text = nullptr;
    CaptureSelectionButton* _capture = nullptr;
    OverlayFormGroup* _resultGroup = nullptr;
    FormattedOutputView* _result = nullptr;
    OverlayActions* _actions = nullptr;
    OverlayPrimaryAction* _runButton = nullptr;
    QPushButton* _copyButton = nullptr;
    QPushButton* _insertButton = nullptr;
    QPushButton* _downloadButton = nullptr;
};

}  // namespace quillon
