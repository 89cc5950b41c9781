/*
 * Lets a developer list the built-in tools, open one in an editor, and save, reset or export it
 * through the lab API. Requests run as coroutines started by _begin(), and after an await they
 * touch the panel only while op.live() holds. Their results go into members such as _unlocked,
 * _apps, _selectedId and _message. _showList() turns _apps into category choices and tiles, and
 * _refresh() works out from the members which screen shows. Code that changes this state therefore
 * ends in _refresh(), or leaves that to its caller.
 */
#include "app/features/floating_ui/widgets/panels/catalog_lab_panel.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/catalog_lab_api.h"
#include "app/core/api/records/backend_status.h"
#include "app/core/api/records/catalog_lab_edit.h"
#include "app/core/api/records/catalog_lab_tool.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/features/connectivity/connectivity_controller.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/base/toggle_switch.h"
#include "app/features/floating_ui/widgets/overlay/overlay_body.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_panel.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/panels/access_code_entry.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/providers.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace quillon {

namespace {

const QString kTitle = QStringLiteral("Catalog lab");
const QString kSeparator = QStringLiteral(" \u00B7 ");
// Stands for "no filter": _fetchList() sends no category for it, and _showList() labels it "All".
const QString kAll = QStringLiteral("all");

// A missing key and a null value both come back as an empty string, so callers need to test only
// isEmpty().
QString textForm(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    return QString::fromStdString(jsonTextForm(*it));
}

QString categoryOf(const Json& app) {
    // A tool without a category counts as "writing" in the category choices, so no blank choice
    // can appear.
    const QString category = textForm(app, "category");
    return category.isEmpty() ? QStringLiteral("writing") : category;
}

// Besides the empty id, this refuses "." and "..", which read as directory steps when they stand
// as a segment of a URL path.
bool usableId(const QString& id) { return !id.isEmpty() && id != u"." && id != u".."; }

QLineEdit* lineField(const QString& label, const QString& key, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setAccessibleName(label);
    field->setPlaceholderText(label);
    return field;
}

// A field under its label, as one child of the editor's group.
QWidget* labelled(const QString& label, QWidget* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new OverlaySectionLabel({.text = label}, box));
    // Moves the field from the parent it was created with into the box, which owns it from here
    // on. The panel's own pointer to the field stays valid.
    field->setParent(box);
    column->addWidget(field);
    return box;
}

}  // namespace

// Separates "nothing entered" from "not a number": blank text gives the default, unreadable text
// gives nullopt, and save() then refuses to send. For example, " .5 " is trimmed and gives 0.5,
// while "1,5" and "1e3" fail the pattern and give nullopt.
std::optional<double> catalogLabTemperature(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return kCatalogLabDefaultTemperature;
    // Plain decimals only: no exponent, no "nan" or "inf", no locale's decimal comma.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!decimal.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    // Text can match the pattern and still not fit, such as a row of several hundred digits, which
    // is beyond the range of a double.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Follows the same rule as the temperature, for whole numbers: blank gives the default, "2048"
// gives 2048, and "1.5" or "1,024" gives nullopt.
std::optional<long long> catalogLabMaxTokens(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return kCatalogLabDefaultMaxTokens;
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    const long long value = QLocale::c().toLongLong(trimmed, &ok);
    // Twenty nines match the pattern but exceed the range of long long, so the conversion reports
    // failure and the text is refused, not cut to fit.
    if (!ok) return std::nullopt;
    return value;
}

CatalogLabPanel::CatalogLabPanel(ProviderContainer& container, Arguments arguments, QWidget* parent)
    : OwnerPanelFrame(container, std::move(arguments),
                      {.name = QStringLiteral("CatalogLabPanel"),
                       .key = QStringLiteral("lab"),
                       .offHint = QString::fromUtf8(kCatalogLabOffHint),
                       .busyLabel = QStringLiteral("Loading catalog"),
                       .codeHint = QStringLiteral("Enter the code from DEV_CATALOG_LAB_CODE in Zeph/backend/.env."),
                       .codeLabel = QStringLiteral("Lab code"),
                       .feature = &BackendStatus::devCatalogLab},
                      parent) {
    // The list.
    _listView = new QWidget;
    auto* listColumn = new QVBoxLayout(_listView);
    listColumn->setContentsMargins(kPaddingX, kGap, kPaddingX, kGap);
    listColumn->setSpacing(kGap);
    _categoryField = new PanelDropDownField(_listView);
    _categoryField->setObjectName(QStringLiteral("lab-category"));
    _categoryField->setAccessibleName(QStringLiteral("Category"));
    connect(_categoryField, &PanelDropDownField::currentIndexChanged, this, [this](int index) {
        // The check drops -1, which stands for no selection, and keeps the lookup inside
        // _categoryValues, whose entries run parallel to the labels in the field.
        if (index >= 0 && index < _categoryValues.size()) chooseCategory(_categoryValues[index]);
    });
    listColumn->addWidget(new OverlayFormGroup(
        {.title = QStringLiteral("Built-in tools"),
         .children = {labelled(QStringLiteral("Category"), _categoryField, _listView),
                      new OverlayHint({.text = QStringLiteral("Edits stay in the local DB while the lab is on. Export and "
                                                              "paste into Python before shipping.")},
                                      _listView)}},
        _listView));
    _tileColumn = new QVBoxLayout;
    _tileColumn->setSpacing(kTileGap);
    listColumn->addLayout(_tileColumn);
    listColumn->addStretch(1);
    // The view was created without a parent; the scroll area takes ownership of it here. The same
    // holds for the editor view below.
    _listArea = panelScrollColumn(this, _listView);
    column()->addWidget(_listArea, 1);

    // The editor.
    _editorView = new QWidget;
    auto* editorColumn = new QVBoxLayout(_editorView);
    editorColumn->setContentsMargins(kPaddingX, kGap, kPaddingX, kGap);
    _backToList = new QPushButton(QStringLiteral("Back to list"), _editorView);
    _backToList->setObjectName(QStringLiteral("lab-back-to-list"));
    _backToList->setCursor(Qt::PointingHandCursor);
    Theme::setButtonStyle(_backToList, ButtonStyle::text);
    connect(_backToList, &QPushButton::clicked, this, [this] { backToList(); });
    auto* backRow = new QWidget(_editorView);
    auto* backLayout = new QHBoxLayout(backRow);
    backLayout->setContentsMargins(0, 0, 0, 0);
    backLayout->addWidget(_backToList);
    backLayout->addStretch(1);

    _name = lineField(QStringLiteral("Name"), QStringLiteral("lab-name"), _editorView);
    _description = new GrowingTextField(1, 2, _editorView);
    _description->setObjectName(QStringLiteral("lab-description"));
    _systemInstruction = new GrowingTextField(4, 10, _editorView);
    _systemInstruction->setObjectName(QStringLiteral("lab-system-instruction"));
    _userPromptTemplate = new GrowingTextField(2, 6, _editorView);
    _userPromptTemplate->setObjectName(QStringLiteral("lab-user-prompt-template"));
    for (GrowingTextField* field : {_description, _systemInstruction, _userPromptTemplate}) {
        field->setOnTap([this] {
            if (_arguments.onFieldTap) {
                // Runs a copy, so the function stays alive to the end of the call even if the call
                // leads to _arguments being replaced.
                const auto onFieldTap = _arguments.onFieldTap;
                onFieldTap();
            }
        });
    }
    _temperature = lineField(QStringLiteral("Temperature"), QStringLiteral("lab-temperature"), _editorView);
    // Only a hint for on-screen keyboards. It does not limit what can be typed or pasted, so
    // save() still has to parse the text.
    _temperature->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _temperature->setText(QStringLiteral("0.2"));
    _maxTokens = lineField(QStringLiteral("Max tokens"), QStringLiteral("lab-max-tokens"), _editorView);
    _maxTokens->setInputMethodHints(Qt::ImhDigitsOnly);
    _maxTokens->setText(QStringLiteral("1024"));
    // A plain QLineEdit has no tap callback as GrowingTextField has, so presses on these three
    // fields are caught in eventFilter().
    for (QLineEdit* field : {_name, _temperature, _maxTokens}) field->installEventFilter(this);
    auto* numbers = new QWidget(_editorView);
    auto* numbersRow = new QHBoxLayout(numbers);
    numbersRow->setContentsMargins(0, 0, 0, 0);
    numbersRow->setSpacing(kGap);
    numbersRow->addWidget(labelled(QStringLiteral("Temperature"), _temperature, numbers), 1);
    numbersRow->addWidget(labelled(QStringLiteral("Max tokens"), _maxTokens, numbers), 1);

    auto* enabledRow = new QWidget(_editorView);
    auto* enabledLayout = new QHBoxLayout(enabledRow);
    enabledLayout->setContentsMargins(0, 0, 0, 0);
    auto* enabledLabel = new QLabel(QStringLiteral("Enabled"), enabledRow);
    enabledLayout->addWidget(enabledLabel, 1);
    _enabledSwitch = new ToggleSwitch(enabledRow);
    _enabledSwitch->setObjectName(QStringLiteral("lab-enabled"));
    _enabledSwitch->setAccessibleName(QStringLiteral("Enabled"));
    enabledLayout->addWidget(_enabledSwitch);

    _banner = new OverlayBusyBanner({.label = QStringLiteral("Saving")}, _editorView);
    auto* actions = new QWidget(_editorView);
    auto* actionFlow = new FlowLayout(actions, kButtonGap, kButtonGap);
    actionFlow->setContentsMargins(0, 0, 0, 0);
    _saveButton = new OverlayPrimaryAction(actions);
    actionFlow->addWidget(_saveButton);
    _exportButton = makeStyledButton(QStringLiteral("Copy export"), QStringLiteral("lab-export"), ButtonStyle::outlined,
                                     actions);
    connect(_exportButton, &QPushButton::clicked, this, [this] { copyExport(); });
    actionFlow->addWidget(_exportButton);
    _resetButton = makeStyledButton(QStringLiteral("Reset to code"), QStringLiteral("lab-reset"), ButtonStyle::outlined,
                                    actions);
    connect(_resetButton, &QPushButton::clicked, this, [this] { reset(); });
    actionFlow->addWidget(_resetButton);

    _exportGap = new QWidget(_editorView);
    _exportGap->setFixedHeight(kGap);
    _exportLabel = new QLabel(_editorView);
    _exportLabel->setObjectName(QStringLiteral("lab-export-text"));
    _exportLabel->setWordWrap(true);
    // Exported text may contain angle brackets; with the label's automatic format it could be
    // taken for rich text and lose characters on screen.
    _exportLabel->setTextFormat(Qt::PlainText);
    _exportLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _exportLabel->setFont(Theme::current().text().bodySmall.font());
    // A font set explicitly does not follow the theme by itself, so it is set again at each theme
    // change.
    _themeListener = Theme::listen([this](const Theme& theme) { _exportLabel->setFont(theme.text().bodySmall.font()); });

    // Kept in a member because _refresh() passes the same widgets to the group each time it
    // updates the title.
    _editorChildren = {backRow,
                       labelled(QStringLiteral("Name"), _name, _editorView),
                       labelled(QStringLiteral("Description"), _description, _editorView),
                       labelled(QStringLiteral("System instruction"), _systemInstruction, _editorView),
                       labelled(QStringLiteral("User prompt template"), _userPromptTemplate, _editorView),
                       numbers,
                       enabledRow,
                       _banner,
                       actions,
                       _exportGap,
                       _exportLabel};
    _editorGroup = new OverlayFormGroup({.title = QString(), .children = _editorChildren}, _editorView);
    editorColumn->addWidget(_editorGroup);
    editorColumn->addStretch(1);
    _editorArea = panelScrollColumn(this, _editorView);
    column()->addWidget(_editorArea, 1);
    // Takes the spare height while no screen shows (the off hint, the busy panel).
    column()->addStretch(0);
    // With no tools loaded yet this leaves one choice, "All", and no tiles. It comes before
    // _refresh(), and both come last because they use the widgets created above.
    _showList();
    _refresh();
}

void CatalogLabPanel::_statusChanged() {
    // A lab that was off when the panel opened lists its tools once it turns on.
    if (_unlocked && !_listAsked && !busy() && featureOn()) _loadFirst();
    _refresh();
}

void CatalogLabPanel::_loadFirst() {
    _begin([this](Op op) { return _loadList(op); });
}

// The fields are child widgets and are deleted only later, by the base class destructor. The
// filters come off first, so that no event reaches this object while it is being taken apart.
CatalogLabPanel::~CatalogLabPanel() {
    for (QLineEdit* field : {_name, _temperature, _maxTokens}) field->removeEventFilter(this);
}

bool CatalogLabPanel::eventFilter(QObject* watched, QEvent* event) {
    const bool field = watched == _name || watched == _temperature || watched == _maxTokens;
    if (field && event->type() == QEvent::MouseButtonPress && _arguments.onFieldTap) {
        const auto onFieldTap = _arguments.onFieldTap;
        onFieldTap();
    }
    // The press is only observed. The base filter returns false, so the field still receives it
    // and can take the focus and place the cursor.
    return QWidget::eventFilter(watched, event);
}

// Made anew for each request, so the client is the one the container gives at that moment.
CatalogLabApi CatalogLabPanel::_lab() const { return CatalogLabApi(_container.get(apiClientProvider)); }

// The common start of the panel's requests. The old message is cleared first, so it cannot be
// taken for the outcome of the new operation; a failure the runner reports becomes the new
// message.
void CatalogLabPanel::_begin(OperationRunner::Body body) {
    _message.clear();
    _runner.start(std::move(body), [this](const OperationRunner::Failure& failure) { _message = failure.message; });
}

void CatalogLabPanel::unlock() {
    if (busy()) return;
    _begin([this](Op op) { return _unlock(op); });
}

// Uses an unfiltered list request as the test of the code and drops its result. If the request
// throws, the lines after the await do not run and the panel stays locked.
QCoro::Task<> CatalogLabPanel::_unlock(Op op) {
    // The code is read at each request: the backend may have started or stopped asking for one.
    auto check = _lab().listTools(std::nullopt, requestCode());
    co_await std::move(check);
    if (!op.live()) co_return;
    _unlocked = true;
    // Shows the unlocked state before the second request, the one that respects the chosen
    // category. If that request fails, the panel remains unlocked and the code need not be entered
    // again.
    _refresh();
    co_await _fetchList(op);
}

// An empty category means all of them. Unlike save(), this does not test busy(), so a choice made
// during another operation is still passed to the runner.
void CatalogLabPanel::chooseCategory(const QString& category) {
    _category = category.isEmpty() ? kAll : category;
    _begin([this](Op op) { return _loadList(op); });
}

// Drops the bool of _fetchList(), since an operation's body returns a task without a result.
QCoro::Task<> CatalogLabPanel::_loadList(Op op) { co_await _fetchList(op); }

// Gives false when the operation stopped being live during the request, in which case a caller
// must stop as well. A failed request is not caught here, so each caller decides what it means:
// _loadList() lets it through, _save() swallows it.
QCoro::Task<bool> CatalogLabPanel::_fetchList(Op op) {
    // Set before the request, so a load that fails still counts as asked for and _statusChanged()
    // does not start it again.
    _listAsked = true;
    std::optional<std::string> category;
    if (_category != kAll) category = _category.toStdString();
    auto list = _lab().listTools(std::move(category), requestCode());
    std::vector<Json> apps = co_await std::move(list);
    if (!op.live()) co_return false;
    _apps = std::move(apps);
    // The open tool may be absent from the new list, because the category filter leaves it out or
    // the backend no longer has it. The editor then closes, so a later save cannot go to a tool
    // that is not listed.
    if (_selectedId) {
        const QString open = *_selectedId;
        const bool listed =
            std::any_of(_apps.begin(), _apps.end(), [&open](const Json& app) { return textForm(app, "id") == open; });
        if (!listed) _closeEditor();
    }
    _showList();
    _refresh();
    co_return true;
}

void CatalogLabPanel::openTool(const QString& id) {
    // Refused before any request is made. No operation starts on this path, so the message has to
    // be shown by calling _refresh() directly.
    if (!usableId(id)) {
        _message = QString::fromUtf8(kCatalogLabNoUsableIdMessage);
        _refresh();
        return;
    }
    // The text belongs to the tool exported before; left in place, it would appear under the newly
    // opened one.
    _exportText.clear();
    _begin([this, id](Op op) { return _open(op, id); });
}

// The id is taken by value, so the coroutine keeps its own copy across the await. The reference
// given to openTool() may be gone by then.
QCoro::Task<> CatalogLabPanel::_open(Op op, QString id) {
    auto open = _lab().openTool(id.toStdString(), requestCode());
    const std::optional<CatalogLabTool> tool = co_await std::move(open);
    if (!op.live()) co_return;
    // Without a tool in the reply the fields and the selection stay as they were, so the current
    // screen remains.
    if (tool) _applyDetail(*tool, id);
}

// Loads a tool into the editor, overwriting whatever was typed there. _selectedId is set after the
// fields, and _refresh() then brings the editor into view, already filled.
void CatalogLabPanel::_applyDetail(const CatalogLabTool& tool, const QString& id) {
    _name->setText(QString::fromStdString(tool.name()));
    _description->setPlainText(QString::fromStdString(tool.description()));
    _systemInstruction->setPlainText(QString::fromStdString(tool.systemInstruction()));
    _userPromptTemplate->setPlainText(QString::fromStdString(tool.userPromptTemplate()));
    _temperature->setText(QString::fromStdString(tool.temperature()));
    _maxTokens->setText(QString::fromStdString(tool.maxTokens()));
    _enabled = tool.enabled();
    // The options have no field in the editor. They are kept here so that save() can send them
    // back with the rest of the edit.
    _options = tool.options();
    _selectedId = id;
    _refresh();
}

// Leaves the texts in the fields, since the next opened tool overwrites them. It does not refresh:
// the callers do that once their own changes are complete.
void CatalogLabPanel::_closeEditor() {
    _selectedId.reset();
    _exportText.clear();
}

void CatalogLabPanel::backToList() {
    _closeEditor();
    _refresh();
}

void CatalogLabPanel::save() {
    if (busy() || !_selectedId) return;
    const std::optional<double> temperature = catalogLabTemperature(_temperature->text());
    const std::optional<long long> maxTokens = catalogLabMaxTokens(_maxTokens->text());
    // Both numbers must be readable before anything is sent. If both are bad, the message is about
    // the temperature, and the one about the tokens appears after that is corrected.
    if (!temperature || !maxTokens) {
        _message = QString::fromUtf8(!temperature ? kCatalogLabBadTemperatureMessage : kCatalogLabBadMaxTokensMessage);
        _refresh();
        return;
    }
    // A snapshot of the editor taken at this moment: typing while the request runs does not change
    // what is sent. A blank number field has already become its default here.
    CatalogLabEdit edit{.name = _name->text().trimmed().toStdString(),
                        .description = _description->toPlainText().trimmed().toStdString(),
                        .systemInstruction = _systemInstruction->toPlainText().trimmed().toStdString(),
                        .userPromptTemplate = _userPromptTemplate->toPlainText().trimmed().toStdString(),
                        .temperature = *temperature,
                        .maxTokens = *maxTokens,
                        .enabled = _enabled,
                        .options = _options};
    _begin([this, edit = std::move(edit)](Op op) { return _save(op, edit); });
}

QCoro::Task<> CatalogLabPanel::_save(Op op, CatalogLabEdit edit) {
    if (!_selectedId) co_return;
    auto save = _lab().saveTool(_selectedId->toStdString(), std::move(edit), requestCode());
    co_await std::move(save);
    if (!op.live()) co_return;
    // The save is in; a list that cannot be reloaded now is refreshed by the next operation.
    try {
        // False means the operation is no longer live, so neither the message nor the screen may
        // be touched.
        if (!co_await _fetchList(op)) co_return;
    } catch (const std::exception&) {
        // The exception skipped the live check inside _fetchList(), so it is made here. While the
        // operation is live, the code goes on to the saved message, because the save itself
        // succeeded.
        if (!op.live()) co_return;
    }
    _message = QString::fromUtf8(kCatalogLabSavedMessage);
    _refresh();
}

void CatalogLabPanel::reset() {
    if (busy() || !_selectedId) return;
    const QString id = *_selectedId;
    _begin([this, id](Op op) { return _reset(op, id); });
}

// Two requests: the reset, then a reopen that fetches the restored values. If the reset fails, its
// exception leaves this coroutine and the editor keeps the user's text. A failure of the reopen is
// handled here, because by then the reset has been carried out.
QCoro::Task<> CatalogLabPanel::_reset(Op op, QString id) {
    auto reset = _lab().resetTool(id.toStdString(), requestCode());
    co_await std::move(reset);
    if (!op.live()) co_return;
    const QString restored = QString::fromUtf8(kCatalogLabRestoredMessage);
    // The fields still hold the edit that was just reset; unless the reopen replaces them, the
    // editor closes so that Save cannot write them back over the reset.
    QString failure;
    try {
        auto reopen = _lab().openTool(id.toStdString(), requestCode());
        const std::optional<CatalogLabTool> tool = co_await std::move(reopen);
        if (!op.live()) co_return;
        if (tool) {
            _applyDetail(*tool, id);
        } else {
            // A reply without a tool counts as a failure too, since the fields would keep the old
            // edit.
            failure = QString::fromUtf8(kUnreadableReplyMessage);
        }
    } catch (const ApiException& error) {
        failure = QString::fromStdString(error.message());
    } catch (const std::exception&) {
        failure = QString::fromUtf8(kUnreadableReplyMessage);
    }
    // An exception from the reopen jumps past the check inside the try block, so the operation is
    // tested again before the panel changes.
    if (!op.live()) co_return;
    if (failure.isEmpty()) {
        _message = restored;
    } else {
        _closeEditor();
        // Reports both outcomes in one message: the reset worked, and the reopen failed for the
        // reason that follows.
        _message = restored + QLatin1Char(' ') + failure;
    }
    _refresh();
}

void CatalogLabPanel::copyExport() {
    if (busy() || !_selectedId) return;
    const QString id = *_selectedId;
    _begin([this, id](Op op) { return _export(op, id); });
}

// There are three outcomes. No value in the reply changes nothing, an empty text gives a message
// and leaves the clipboard alone, and any other text is copied and also shown below the buttons.
QCoro::Task<> CatalogLabPanel::_export(Op op, QString id) {
    auto fetch = _lab().exportTool(id.toStdString(), requestCode());
    const std::optional<std::string> exported = co_await std::move(fetch);
    if (!op.live()) co_return;
    if (!exported) co_return;
    const QString text = QString::fromStdString(*exported);
    if (text.isEmpty()) {
        // Copying nothing would wipe what the user had on the clipboard.
        _exportText.clear();
        _message = QString::fromUtf8(kCatalogLabEmptyExportMessage);
    } else {
        QGuiApplication::clipboard()->setText(text);
        _exportText = text;
        _message = QString::fromUtf8(kCatalogLabExportedMessage);
    }
    _refresh();
}

void CatalogLabPanel::_showList() {
    // Starting with kAll guarantees that the choice exists even without tools, and the fallback
    // lookup further down relies on it.
    QStringList values{kAll};
    for (const Json& app : _apps) {
        const QString category = categoryOf(app);
        if (!values.contains(category)) values.append(category);
    }
    // "all" is sorted like any other value and has no fixed place: "code" and "writing" come after
    // it, while a category named "ai" would come before it.
    std::sort(values.begin(), values.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    if (values != _categoryValues) {
        // Stored before the field gets its new options, so an index reported during setOptions()
        // already refers to the new list.
        _categoryValues = values;
        QStringList labels;
        for (const QString& value : values) labels.append(value == kAll ? QStringLiteral("All") : value);
        _categoryField->setOptions(labels);
    }
    const qsizetype current = _categoryValues.indexOf(_category);
    // A category that is not among the values falls back to "All". Its index is looked up because
    // sorting may have moved it away from 0.
    _categoryField->setCurrentIndex(static_cast<int>(current >= 0 ? current : _categoryValues.indexOf(kAll)));

    // Tiles are reused in place; only the surplus goes.
    while (_tiles.size() > _apps.size()) {
        // Deleting a widget also takes it out of its layout. With five tiles and three tools, the
        // last two tiles go and the first three are filled again below.
        delete _tiles.back();
        _tiles.pop_back();
    }
    while (_tiles.size() < _apps.size()) {
        auto* tile = new OverlayNavTile(_listView);
        _tileColumn->addWidget(tile);
        _tiles.push_back(tile);
    }
    for (std::size_t i = 0; i < _apps.size(); ++i) {
        const Json& app = _apps[i];
        const QString id = textForm(app, "id");
        const QString name = textForm(app, "name");
        QString subtitle = id + kSeparator + textForm(app, "category");
        const auto enabled = app.find("enabled");
        // Only an explicit false marks a tool as disabled. A missing value, or one that is not a
        // boolean, adds nothing to the subtitle.
        if (enabled != app.end() && enabled->is_boolean() && !enabled->get<bool>()) {
            subtitle += QStringLiteral(" \u00B7 disabled");
        }
        // Each tile gets its handler anew, with its own copy of the id, so a reused tile opens the
        // tool it now shows. A tool without a name shows its id as the title.
        _tiles[i]->apply({.title = name.isEmpty() ? id : name,
                          .subtitle = subtitle,
                          .icon = Icon::tune,
                          .onTap = [this, id] { openTool(id); }});
    }
}

void CatalogLabPanel::_refresh() {
    const bool on = featureOn();
    header()->apply({.title = kTitle,
                    .icon = Icon::scienceOutlined,
                    .onBack = _arguments.onBack,
                    .subtitle = on ? QStringLiteral("Fine-tune built-ins before shipping. Not for end users.")
                                   : QStringLiteral("Developer only")});
    const bool working = busy();
    applyFrame(on);
    const bool open = _selectedId.has_value();
    // With the feature on, exactly one of the four screens below shows; with it off, none does.
    // The busy panel appears only while there is nothing else to show: a first load with no tools
    // shows it, but a reload with tools on hand keeps the list, and an open editor stays during
    // its own save.
    const bool waiting = on && working && _apps.empty() && !open;
    OverlayChildList::setShown(busyPanel(), waiting);
    OverlayChildList::setShown(codeEntry(), on && !waiting && !_unlocked);
    OverlayChildList::setShown(_listArea, on && !waiting && _unlocked && !open);
    OverlayChildList::setShown(_editorArea, on && !waiting && _unlocked && open);

    // The editor's texts are the user's: only opening a tool writes them.
    _editorGroup->apply({.title = _selectedId.value_or(QString()), .children = _editorChildren});
    // The switch only changes _enabled; the value reaches the backend with the next save().
    _enabledSwitch->apply({.value = _enabled, .onChanged = [this](bool value) {
                               _enabled = value;
                               _refresh();
                           }});
    _banner->apply({.label = QStringLiteral("Saving"), .visible = working});
    _saveButton->apply({.label = QStringLiteral("Save"),
                        .busyLabel = QStringLiteral("Saving"),
                        .onPressed = working ? std::function<void()>() : std::function<void()>([this] { save(); }),
                        .busy = working,
                        .key = QStringLiteral("lab-save")});
    _exportButton->setEnabled(!working);
    _resetButton->setEnabled(!working);
    _exportLabel->setText(_exportText);
    // The gap is a widget of its own and is hidden together with the label, so no empty space is
    // left under the buttons when there is no export.
    OverlayChildList::setShown(_exportGap, !_exportText.isEmpty());
    OverlayChildList::setShown(_exportLabel, !_exportText.isEmpty());
}

}  // namespace quillon
