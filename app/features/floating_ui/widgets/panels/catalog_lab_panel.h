// CatalogLabPanel: the developer's view of the backend's built-in tools. It lists them (filtered
// by category), opens one into an editor, saves the edit into the backend's local registry,
// resets a tool to the definition in the backend's source, and copies an export of a definition
// for pasting into that source. The backend decides whether the lab is on and whether a lab code
// is needed, and checks the code; the panel only carries the code typed into its password field
// (shown as "•", never stored, logged or kept past the panel) and shows what the backend answers.
//
// Opening it checks the backend's status when none is known, then loads the list at once or asks
// for the code. While the status is absent or says the lab is off, only the off hint shows,
// whatever the panel holds (the list and the editor are kept for when it turns on again).
//
// Operations run through one OperationRunner: the latest-started one wins, and replies of older
// ones (list, fields, busy, message) are dropped, so tapping A then B always ends on B and two
// category changes never show the first list under the second name. A save's list reload and a
// reset's reopen run inside their own operation. The editor's fields are written only when a tool
// is opened (or reopened after a reset), never by a busy change, a message or a connectivity
// update. Temperature and max tokens are checked before anything is sent: an empty field sends
// the default, any other text that is not a number (C locale) stops the save with a message.
//
// Built on OwnerPanelFrame (header, status line, off hint, code entry, opening). Owned by its
// parent widget (the panel frame); UI thread only.
#pragma once

#include "app/core/kit/json.h"
#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/panels/owner_panel_frame.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quillon {

class CatalogLabApi;
class CatalogLabTool;
struct CatalogLabEdit;
class OverlayBusyBanner;
class OverlayFormGroup;
class OverlayHint;
class OverlayNavTile;
class OverlayPrimaryAction;
class PanelDropDownField;
class GrowingTextField;
class ToggleSwitch;

inline constexpr char kCatalogLabOffHint[] =
    "Catalog lab is off. Set DEV_CATALOG_LAB=true in Zeph/backend/.env and restart the backend.";
inline constexpr char kCatalogLabSavedMessage[] =
    "Saved to the local registry. Export before shipping, then turn the lab off.";
inline constexpr char kCatalogLabRestoredMessage[] = "Restored from the Python catalog.";
inline constexpr char kCatalogLabExportedMessage[] =
    "Export copied to the clipboard. Paste into the catalog source before shipping.";
inline constexpr char kCatalogLabEmptyExportMessage[] = "The backend sent an empty export.";
inline constexpr char kCatalogLabNoUsableIdMessage[] = "This tool has no usable id.";
inline constexpr char kCatalogLabBadTemperatureMessage[] = "Temperature must be a number.";
inline constexpr char kCatalogLabBadMaxTokensMessage[] = "Max tokens must be a whole number.";
inline constexpr double kCatalogLabDefaultTemperature = 0.2;
inline constexpr long long kCatalogLabDefaultMaxTokens = 1024;

// The numbers of the editor as they are saved: an empty (or blank) text gives the default; a
// text that is not a finite decimal (C locale, so "0,7" is not one) or, for max tokens, not a
// whole number gives none.
std::optional<double> catalogLabTemperature(const QString& text);
std::optional<long long> catalogLabMaxTokens(const QString& text);

class CatalogLabPanel : public OwnerPanelFrame {
    Q_OBJECT

public:
    static constexpr int kTileGap = 6;
    static constexpr int kButtonGap = 6;

    CatalogLabPanel(ProviderContainer& container, Arguments arguments, QWidget* parent = nullptr);
    ~CatalogLabPanel() override;

    // The user's actions, as the controls call them.
    void unlock() override;
    void chooseCategory(const QString& category);
    void openTool(const QString& id);
    void save();
    void reset();
    void copyExport();
    void backToList();

    const QString& category() const { return _category; }
    const std::optional<QString>& selectedId() const { return _selectedId; }
    const QString& exportText() const { return _exportText; }
    const std::vector<Json>& apps() const { return _apps; }
    bool toolEnabled() const { return _enabled; }

    AccessCodeEntry* gate() const { return codeEntry(); }
    QWidget* listView() const { return _listView; }
    PanelDropDownField* categoryField() const { return _categoryField; }
    // The category values behind the drop-down's labels, in the same order.
    const QStringList& categoryValues() const { return _categoryValues; }
    const std::vector<OverlayNavTile*>& tiles() const { return _tiles; }
    QWidget* editorView() const { return _editorView; }
    OverlayFormGroup* editorGroup() const { return _editorGroup; }
    QLineEdit* nameField() const { return _name; }
    GrowingTextField* descriptionField() const { return _description; }
    GrowingTextField* systemInstructionField() const { return _systemInstruction; }
    GrowingTextField* userPromptTemplateField() const { return _userPromptTemplate; }
    QLineEdit* temperatureField() const { return _temperature; }
    QLineEdit* maxTokensField() const { return _maxTokens; }
    ToggleSwitch* enabledSwitch() const { return _enabledSwitch; }
    OverlayBusyBanner* busyBanner() const { return _banner; }
    OverlayPrimaryAction* saveButton() const { return _saveButton; }
    QPushButton* exportButton() const { return _exportButton; }
    QPushButton* resetButton() const { return _resetButton; }
    QPushButton* backToListButton() const { return _backToList; }
    QLabel* exportLabel() const { return _exportLabel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Op = OperationRunner::Operation;

    // The lab's operations over the client of the moment.
    CatalogLabApi _lab() const;
    void _begin(OperationRunner::Body body);
    QCoro::Task<> _unlock(Op op);
    QCoro::Task<> _loadList(Op op);
    // Fetches and applies the list; false when the operation was overtaken.
    QCoro::Task<bool> _fetchList(Op op);
    QCoro::Task<> _open(Op op, QString id);
    QCoro::Task<> _save(Op op, CatalogLabEdit edit);
    QCoro::Task<> _reset(Op op, QString id);
    QCoro::Task<> _export(Op op, QString id);
    void _applyDetail(const CatalogLabTool& tool, const QString& id);
    void _closeEditor();
    void _showList();
    void _refresh() override;
    void _loadFirst() override;
    void _statusChanged() override;

    // A list request has gone out since the panel opened.
    bool _listAsked = false;
    bool _enabled = true;
    QString _exportText;
    std::optional<QString> _selectedId;
    QString _category = QStringLiteral("all");
    std::vector<Json> _apps;
    Json _options = Json::array();
    QStringList _categoryValues;

    QScrollArea* _listArea = nullptr;
    QWidget* _listView = nullptr;
    PanelDropDownField* _categoryField = nullptr;
    QVBoxLayout* _tileColumn = nullptr;
    std::vector<OverlayNavTile*> _tiles;
    QScrollArea* _editorArea = nullptr;
    QWidget* _editorView = nullptr;
    OverlayFormGroup* _editorGroup = nullptr;
    std::vector<QWidget*> _editorChildren;
    QPushButton* _backToList = nullptr;
    QLineEdit* _name = nullptr;
    GrowingTextField* _description = nullptr;
    GrowingTextField* _systemInstruction = nullptr;
    GrowingTextField* _userPromptTemplate = nullptr;
    QLineEdit* _temperature = nullptr;
    QLineEdit* _maxTokens = nullptr;
    ToggleSwitch* _enabledSwitch = nullptr;
    OverlayBusyBanner* _banner = nullptr;
    OverlayPrimaryAction* _saveButton = nullptr;
    QPushButton* _exportButton = nullptr;
    QPushButton* _resetButton = nullptr;
    QWidget* _exportGap = nullptr;
    QLabel* _exportLabel = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
