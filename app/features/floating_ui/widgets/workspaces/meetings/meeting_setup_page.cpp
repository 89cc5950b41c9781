/*
 * Builds the meeting set-up page as one scrolling column and keeps its choices in plain members.
 * Chip presses, switch changes and the public setters store a value and then call refresh(), which
 * pushes the stored state back into the widgets. Text is the exception: it lives in the fields
 * themselves and is read when request() gathers the answers. Devices arrive through setDevices()
 * and are split by kind into two rows, whose drop-downs write the chosen id straight back. The
 * Saved group has its own path, where applySaved() fits the cards to the list and
 * refreshSavedGroup() works out visibility from the count and the search text.
 */
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_setup_page.h"

#include "app/core/api/records/meeting_labels.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/overlay/overlay_export_toggle.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_saved_card.h"
#include "app/features/meeting_notetaker/audio_device.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace quillon {

namespace {

constexpr int kGap = 8;
constexpr int kButtonIconSize = 18;
constexpr int kAgendaMinLines = 2;
constexpr int kAgendaMaxLines = 3;

// `value` is the string stored in the page and compared in refresh(), and it also ends the chip's
// object name; `label` and `tooltip` are only shown.
struct Choice {
    const char* label;
    const char* value;
    const char* tooltip;
};
// refresh() pairs chip i with entry i of its table, so the chips must be made from these same
// tables, in this order.
constexpr Choice kSources[] = {{"Mic", "microphone", ""}, {"System", "system", ""}, {"Both", "both", ""}};
constexpr Choice kLanguages[] = {{"English", "en", "English"}, {"Detect", "auto", "Detect the language automatically"}};

// Appends one chip per choice to `chips` in table order. `choose` is copied into each chip's press
// handler, so the caller may pass a temporary.
QWidget* chipRow(QWidget* parent, std::vector<Chip*>& chips, const Choice* choices, std::size_t count,
                 const std::function<void(const QString&)>& choose) {
    auto* row = new QWidget(parent);
    auto* flow = new FlowLayout(row, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < count; ++i) {
        // Made inside the loop and captured by value, so each handler keeps its own choice; the
        // source row's chips, for example, are named meeting-choice-microphone,
        // meeting-choice-system and meeting-choice-both.
        const QString value = QString::fromLatin1(choices[i].value);
        auto* chip = new Chip(Chip::Kind::choice, row);
        chip->setObjectName(QStringLiteral("meeting-choice-") + value);
        chip->apply({.label = QString::fromLatin1(choices[i].label),
                     .onPressed = [choose, value] { choose(value); },
                     .tooltip = QString::fromLatin1(choices[i].tooltip)});
        flow->addWidget(chip);
        chips.push_back(chip);
    }
    return row;
}

}  // namespace

// Creates every widget before the closing calls, because refresh() and refreshSavedGroup() use
// them without null checks.
MeetingSetupPage::MeetingSetupPage(Arguments arguments, QWidget* parent)
    : QWidget(parent), _arguments(std::move(arguments)) {
    setObjectName(QStringLiteral("meeting-setup-page"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("meeting-setup-scroll"));
    // The body follows the viewport's width, so with the horizontal bar off the column fits its
    // rows to the panel and scrolls only up and down.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 6, 12, 8);
    column->setSpacing(kGap);

    // The set-up group.
    std::vector<QWidget*> children;
    children.push_back(new OverlaySectionLabel({.text = QStringLiteral("Meeting name")}, body));
    _title = lineField(QStringLiteral("meeting-name"), QStringLiteral("You can change this before recording"), body);
    // Replaces the name lineField() took from the placeholder, which here is advice and not the
    // name of the field.
    _title->setAccessibleName(QStringLiteral("Meeting name"));
    // textChanged also fires for setText(), so the _applyingTitle flag tells the page's own
    // default title from an edit. Only an edit ends the default state.
    connect(_title, &QLineEdit::textChanged, this, [this] {
        if (!_applyingTitle) _titleIsDefault = false;
    });
    children.push_back(_title);
    // A small button at the start of its own row, not a full-width one.
    auto* detailsRow = new QWidget(body);
    auto* detailsLayout = new QHBoxLayout(detailsRow);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    _detailsButton = new QPushButton(detailsRow);
    detailsLayout->addWidget(_detailsButton);
    detailsLayout->addStretch(1);
    _detailsButton->setObjectName(QStringLiteral("meeting-details-toggle"));
    _detailsButton->setCursor(Qt::PointingHandCursor);
    _detailsButton->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    Theme::setButtonStyle(_detailsButton, ButtonStyle::text);
    connect(_detailsButton, &QPushButton::clicked, this, [this] { setShowDetails(!_showDetails); });
    children.push_back(detailsRow);
    _participants = lineField(QStringLiteral("meeting-participants"), QStringLiteral("People, separated by commas"), body);
    _agenda = new GrowingTextField(kAgendaMinLines, kAgendaMaxLines, body);
    _agenda->setObjectName(QStringLiteral("meeting-agenda"));
    _agenda->setPlaceholderText(QStringLiteral("Agenda"));
    _agenda->setAccessibleName(QStringLiteral("Agenda"));
    // The event filter reacts to QLineEdit objects only, so the agenda reports its taps through
    // its own hook.
    _agenda->setOnTap([this] { fieldTapped(); });
    _when = lineField(QStringLiteral("meeting-when"), QStringLiteral("Date and time"), body);
    children.insert(children.end(), {_participants, _agenda, _when});

    children.push_back(new OverlaySectionLabel({.text = QStringLiteral("Voice source")}, body));
    children.push_back(chipRow(body, _sourceChips, kSources, std::size(kSources),
                               [this](const QString& value) { setSource(value); }));
    children.push_back(new OverlaySectionLabel({.text = QStringLiteral("Language")}, body));
    children.push_back(chipRow(body, _languageChips, kLanguages, std::size(kLanguages),
                               [this](const QString& value) { setLanguage(value); }));

    // Builds one device row holding both forms, a plain label and a drop-down; applyDeviceRow()
    // later shows the one that suits the device count. `row` and `chosen` must be members of the
    // page, as the connection below keeps pointers to them.
    const auto deviceRow = [this, body](DeviceRow& row, const QString& label, const QString& key, QString* chosen) {
        row.label = label;
        row.box = new QWidget(body);
        row.box->setObjectName(key);
        auto* rowLayout = new QVBoxLayout(row.box);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        row.single = new ElidedLabel(row.box);
        row.single->setObjectName(key + QStringLiteral("-single"));
        row.choice = new PanelDropDownField(row.box);
        row.choice->setObjectName(key + QStringLiteral("-choice"));
        row.choice->setAccessibleName(label);
        rowLayout->addWidget(row.single);
        rowLayout->addWidget(row.choice);
        DeviceRow* held = &row;
        connect(row.choice, &PanelDropDownField::currentIndexChanged, this, [held, chosen](int index) {
            // The index is looked up in the row's own filtered list, not in _devices. With two
            // devices, 0 and 1 give an id, while -1 or 2 clears the choice to an empty string.
            const bool known = index >= 0 && index < static_cast<int>(held->devices.size());
            *chosen = known ? held->devices[static_cast<std::size_t>(index)].id : QString();
        });
        return row.box;
    };
    children.push_back(deviceRow(_mic, QStringLiteral("Mic"), QStringLiteral("meeting-device-input"), &_inputId));
    children.push_back(deviceRow(_system, QStringLiteral("System"), QStringLiteral("meeting-device-output"), &_outputId));

    // Both switches start bare: their label, value and handler come from refresh().
    _consentSwitch = new OverlayExportToggle(body);
    _consentSwitch->setObjectName(QStringLiteral("meeting-consent"));
    _keepAudioSwitch = new OverlayExportToggle(body);
    _keepAudioSwitch->setObjectName(QStringLiteral("meeting-keep-audio"));
    children.insert(children.end(), {_consentSwitch, _keepAudioSwitch});
    column->addWidget(new OverlayFormGroup({.children = std::move(children)}, body));

    // The Saved group.
    _search = lineField(QStringLiteral("meeting-search"), QStringLiteral("Search"), body);
    _search->setAccessibleName(QStringLiteral("Search"));
    _search->addAction(Icons::icon(Icon::search, Theme::current().colors().onSurfaceVariant, kButtonIconSize),
                       QLineEdit::LeadingPosition);
    // The group is judged at once against the count from the last applySaved(), before the owner
    // hears of the new text.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        refreshSavedGroup();
        if (_arguments.onSearch) _arguments.onSearch(text);
    });
    _noMatch = new OverlayHint({.text = QString::fromUtf8(kNoSavedMatchMessage)}, body);
    _noMatch->setObjectName(QStringLiteral("meeting-no-match"));
    _cardBox = new QWidget(body);
    _cardLayout = new QVBoxLayout(_cardBox);
    _cardLayout->setContentsMargins(0, 0, 0, 0);
    _cardLayout->setSpacing(6);
    _savedGroup = new OverlayFormGroup({.title = QStringLiteral("Saved"), .children = {_search, _noMatch, _cardBox}},
                                       body);
    _savedGroup->setObjectName(QStringLiteral("meeting-saved"));
    column->addWidget(_savedGroup);
    column->addStretch(1);

    scroll->setWidget(body);
    // The panel's page shows through.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns this property on for the widget it is given.
    body->setAutoFillBackground(false);
    outer->addWidget(scroll);

    // With no devices and no meetings yet, these calls leave both device rows and the Saved group
    // hidden.
    applyDefaultTitle();
    refresh();
    refreshSavedGroup();
}

// Defined here because the header only forward-declares AudioDevice, and destroying the device
// vectors needs the complete type.
MeetingSetupPage::~MeetingSetupPage() = default;

// The hint doubles as the accessible name, so a field with a better name must set it afterwards.
// The event filter installed here is what makes presses on the field reach fieldTapped().
QLineEdit* MeetingSetupPage::lineField(const QString& key, const QString& hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint);
    field->installEventFilter(this);
    return field;
}

// Sees a press before the field does and passes it on, so the field still places its caret as
// usual.
bool MeetingSetupPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QLineEdit*>(watched)) {
        // focusTitle() calls fieldTapped() itself, so the two branches report each press once.
        if (watched == _title) {
            focusTitle();
        } else {
            fieldTapped();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MeetingSetupPage::fieldTapped() const {
    // The call goes through a local copy, so the function object lives until the call returns,
    // whatever the callback does to the page's arguments.
    const auto onFieldTap = _arguments.onFieldTap;
    if (onFieldTap) onFieldTap();
}

// An edited or empty title gets the focus but no selection, so a tap in a name the user typed only
// moves the caret.
void MeetingSetupPage::focusTitle() {
    fieldTapped();
    _title->setFocus(Qt::MouseFocusReason);
    if (!_titleIsDefault || _title->text().isEmpty()) return;
    // The press that brought us here places the caret once it is handled; the selection comes
    // after it, so typing replaces the whole default title.
    QTimer::singleShot(0, _title, [this] {
        // Checked again because the title may have been edited between the press and this turn of
        // the event loop.
        if (_titleIsDefault) _title->selectAll();
    });
}

// setText() emits textChanged before it returns, so the guard must be up around it; otherwise the
// handler would count the default title as an edit.
void MeetingSetupPage::applyDefaultTitle(const QDateTime& now) {
    _applyingTitle = true;
    _title->setText(defaultMeetingTitle(now));
    _applyingTitle = false;
    _titleIsDefault = true;
}

// Resets only the title and the consent. People, agenda, time, source, language, devices and the
// audio copy setting carry over to the next recording.
void MeetingSetupPage::recordAgain() {
    applyDefaultTitle();
    _consent = false;
    refresh();
}

// The value is stored unchecked; one that is not in kSources leaves every source chip unselected.
void MeetingSetupPage::setSource(const QString& source) {
    _source = source;
    refresh();
}

void MeetingSetupPage::setLanguage(const QString& language) {
    _language = language;
    refresh();
}

// Hiding only affects visibility: text in the three fields stays and still goes into request().
void MeetingSetupPage::setShowDetails(bool show) {
    _showDetails = show;
    refresh();
}

// Replaces the list and resets both choices, even if the device chosen before is still present.
// For an output A, then inputs B and C, the input becomes B and the output A; a kind with no
// device gets an empty id.
void MeetingSetupPage::setDevices(std::vector<AudioDevice> devices) {
    _devices = std::move(devices);
    const auto firstOf = [this](const QString& kind) {
        for (const AudioDevice& device : _devices) {
            if (device.kind == kind) return device.id;
        }
        return QString();
    };
    _inputId = firstOf(QStringLiteral("input"));
    _outputId = firstOf(QStringLiteral("output"));
    refresh();
}

// Rebuilds the row's list from _devices, keeping their order, then settles which form shows. The
// list must be filled before the drop-down changes, because the drop-down's handler looks ids up
// in it.
void MeetingSetupPage::applyDeviceRow(DeviceRow& row, const QString& kind, const QString& chosen) {
    row.devices.clear();
    for (const AudioDevice& device : _devices) {
        if (device.kind == kind) row.devices.push_back(device);
    }
    // A row needs a device of its kind and a source that uses it: "both" allows the two rows,
    // "microphone" hides the output row and "system" hides the input row.
    const bool shown = !row.devices.empty() && (kind == QLatin1String("input") ? _source != QLatin1String("system")
                                                                                : _source != QLatin1String("microphone"));
    row.box->setVisible(shown);
    // front() below needs at least one device; the box is already hidden, so its old contents do
    // not show.
    if (row.devices.empty()) return;
    row.single->setVisible(row.devices.size() == 1);
    row.choice->setVisible(row.devices.size() > 1);
    row.single->setText(row.label + QStringLiteral(" · ") + row.devices.front().name);
    QStringList names;
    // Falls back to the first device when `chosen` matches none. Worked out before the drop-down
    // is touched, because its handler writes to the very string `chosen` refers to.
    int current = 0;
    for (std::size_t i = 0; i < row.devices.size(); ++i) {
        names.push_back(row.devices[i].name);
        if (row.devices[i].id == chosen) current = static_cast<int>(i);
    }
    // refresh() runs on every chip, switch and details change, so the options are replaced only
    // when the names differ.
    if (row.choice->options() != names) row.choice->setOptions(names);
    row.choice->setCurrentIndex(current);
}

// Brings the widgets in line with the stored choices and can be called at any time after
// construction. It leaves the text fields' contents alone, so typing is not disturbed.
void MeetingSetupPage::refresh() {
    const Theme& theme = Theme::current();
    _detailsButton->setText(_showDetails ? QStringLiteral("Hide details") : QStringLiteral("Add people, agenda, time"));
    _detailsButton->setIcon(Icons::icon(_showDetails ? Icon::expandLess : Icon::add, theme.colors().primary,
                                        kButtonIconSize));
    _participants->setVisible(_showDetails);
    _agenda->setVisible(_showDetails);
    _when->setVisible(_showDetails);
    for (std::size_t i = 0; i < _sourceChips.size(); ++i) {
        // Starts from the chip's present fields so that its label, tooltip and press handler
        // survive; only the selection changes.
        Chip::Fields fields = _sourceChips[i]->fields();
        fields.selected = _source == QLatin1String(kSources[i].value);
        _sourceChips[i]->apply(std::move(fields));
    }
    for (std::size_t i = 0; i < _languageChips.size(); ++i) {
        Chip::Fields fields = _languageChips[i]->fields();
        fields.selected = _language == QLatin1String(kLanguages[i].value);
        _languageChips[i]->apply(std::move(fields));
    }
    applyDeviceRow(_mic, QStringLiteral("input"), _inputId);
    applyDeviceRow(_system, QStringLiteral("output"), _outputId);
    // The member is the source of truth: a change is stored first, and the refresh that follows
    // applies it to the switch again.
    _consentSwitch->apply({.label = QStringLiteral("People know this is recorded"),
                           .value = _consent,
                           .onChanged = [this](bool value) {
                               _consent = value;
                               refresh();
                           }});
    _keepAudioSwitch->apply({.label = QStringLiteral("Keep a local audio copy"),
                             .value = _keepAudio,
                             .onChanged = [this](bool value) {
                                 _keepAudio = value;
                                 refresh();
                             }});
}

// Cards belong to positions, not to meetings: with five cards and three meetings the last two are
// deleted and the first three take the new data. Existing cards are reused, and an empty list
// removes them all.
void MeetingSetupPage::applySaved(const std::vector<MeetingSummary>& meetings) {
    while (_cards.size() > meetings.size()) {
        // Deleting a widget also takes it out of its parent and layout, so only the vector entry
        // is left to drop.
        delete _cards.back();
        _cards.pop_back();
    }
    while (_cards.size() < meetings.size()) {
        auto* card = new MeetingSavedCard(_cardBox);
        _cardLayout->addWidget(card);
        _cards.push_back(card);
    }
    for (std::size_t i = 0; i < meetings.size(); ++i) {
        _cards[i]->apply({.meeting = meetings[i], .onOpen = _arguments.onOpen, .onDelete = _arguments.onDelete});
    }
    _meetingCount = meetings.size();
    refreshSavedGroup();
}

// With no meetings and no search the whole group is hidden; with none but text in the search, the
// field and the hint show; with some, the cards show and the hint does not.
void MeetingSetupPage::refreshSavedGroup() {
    // The group stays while the search holds text, so a search that matches nothing can still
    // be corrected.
    const bool searching = !_search->text().isEmpty();
    _savedGroup->setVisible(_meetingCount > 0 || searching);
    _noMatch->setVisible(_meetingCount == 0 && searching);
    _cardBox->setVisible(_meetingCount > 0);
}

// A snapshot of the page as it stands, with no checks: an empty title or withheld consent is
// passed on as it is. Both device ids are included whatever the source, so with "system" the
// chosen input id is still there.
RecordingRequest MeetingSetupPage::request() const {
    return {.title = _title->text(),
            .participants = _participants->text(),
            .agenda = _agenda->toPlainText(),
            .scheduledFor = _when->text(),
            .language = _language,
            .audioSource = _source,
            .inputId = _inputId,
            .outputId = _outputId,
            .consent = _consent,
            .keepAudio = _keepAudio};
}

}  // namespace quillon
