/*
 * Turns the selection, the typed input and the user's tools into one list of captions, rows and
 * hints, and opens or pins a tool when its row is used. Typing, granting consent and a changed set
 * of fields all end in route, which asks the context router for a decision and builds _entries;
 * showEntries then maps those onto pooled widgets. The callbacks live in _fields and are looked up
 * when a control is used, so apply can replace them without rebuilding the rows. Consent, the
 * input and the cached recommendation are kept between calls to apply.
 */
#include "app/features/floating_ui/widgets/shell/command_palette.h"

#include "app/core/kit/text.h"
#include "app/features/context_menu/context_router.h"
#include "app/features/context_menu/context_tool.h"
#include "app/features/floating_ui/widgets/base/content_scroll_area.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/shell/command_palette_row.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

namespace {

constexpr int kSearchIconSize = 18;

// The selection's values as routing takes them; a missing one is the empty text.
ContextDecision recommendationFor(const std::optional<SelectionContext>& selection) {
    // No selection still goes through the router, so route has a decision to work from in either
    // case.
    if (!selection) return recommendContext(QString(), QString(), QString());
    return recommendContext(selection->appKind(), selection->text(), selection->windowTitle());
}

}  // namespace

// Shows the slash command where the tool has one, and falls back to the bare id.
QString paletteToolSubtitle(const QString& toolId) {
    const QString command = slashCommandFor(toolId);
    return command.isEmpty() ? toolId : command;
}

std::vector<PersonalAppSummary> palettePersonalApps(const std::vector<PersonalAppSummary>& apps,
                                                    const QString& input) {
    // Matching ignores case and outer white space: " NO " becomes "no" and keeps an app named
    // "Notes".
    const QString filter = trimWhiteSpace(input).toLower();
    std::vector<PersonalAppSummary> kept;
    // Input that starts with a slash is a command, so no app is matched against it: " /sum" gives
    // an empty list whatever the apps are called.
    if (filter.startsWith(u'/')) return kept;
    for (const PersonalAppSummary& app : apps) {
        // An app without an id cannot be opened.
        if (!app.enabled || app.id.isEmpty()) continue;
        if (filter.isEmpty() || app.name.toLower().contains(filter)) kept.push_back(app);
    }
    return kept;
}

CommandPalette::CommandPalette(Fields fields, QWidget* parent)
    : QWidget(parent), _fields(std::move(fields)), _note(QString::fromUtf8(kPaletteNote)) {
    setObjectName(QStringLiteral("CommandPalette"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new OverlayHeader(this);
    column->addWidget(_header);

    auto* top = new QWidget(this);
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(kBodyPaddingX, 8, kBodyPaddingX, 0);
    topColumn->setSpacing(kRowGap);
    _field = new QLineEdit(top);
    _field->setObjectName(QStringLiteral("palette-input"));
    _field->setPlaceholderText(QString::fromUtf8(kPaletteFieldHint));
    _field->setAccessibleName(QString::fromUtf8(kPaletteTitle));
    // The action carries nothing but the search icon, which restyle sets. It has to stay the
    // field's first action, as restyle takes the front one.
    _field->addAction(new QAction(_field), QLineEdit::LeadingPosition);
    // A press on the field is noticed through this filter, in eventFilter.
    _field->installEventFilter(this);
    // textEdited is sent for the user's edits and not for setText, so setInput can write to the
    // field without being called again.
    connect(_field, &QLineEdit::textEdited, this, &CommandPalette::setInput);
    topColumn->addWidget(_field);
    _consentButton = new QPushButton(QString::fromUtf8(kPaletteConsentLabel), top);
    _consentButton->setObjectName(QStringLiteral("palette-consent"));
    _consentButton->setCursor(Qt::PointingHandCursor);
    Theme::setButtonStyle(_consentButton, ButtonStyle::text);
    connect(_consentButton, &QPushButton::clicked, this, &CommandPalette::allowContext);
    topColumn->addWidget(_consentButton, 0, Qt::AlignLeft);
    column->addWidget(top);

    auto* scroll = new ContentScrollArea(this);
    _list = new QWidget;
    auto* listColumn = new QVBoxLayout(_list);
    listColumn->setContentsMargins(kBodyPaddingX, kSectionGap, kBodyPaddingX, kSectionGap);
    listColumn->setSpacing(kRowGap);
    // Shown widgets are placed in the list's column through this, so showEntries hands over a
    // complete sequence each time instead of editing the layout.
    _shown = std::make_unique<OverlayChildList>(listColumn, 0);
    _hint = new OverlayHint(_list);
    _hint->setObjectName(QStringLiteral("palette-hint"));
    scroll->setContent(_list);
    column->addWidget(scroll);
    // The list is as tall as its rows; spare height stays below it, not between the controls.
    column->addStretch(1);

    // A theme change needs just the icon drawn again here; the entries do not depend on it.
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    restyle();
    // Last, because it fills the header, the consent button and the list created above.
    route();
}

// The field is a child and outlives this destructor's body, so the filter comes off while the
// members eventFilter reads still exist.
CommandPalette::~CommandPalette() { _field->removeEventFilter(this); }

void CommandPalette::apply(Fields fields) {
    // Compared before the move below, which replaces the old values. The callbacks play no part,
    // since std::function objects cannot be compared with each other.
    const bool reroute = fields.selection != _fields.selection || fields.personalApps != _fields.personalApps ||
                         fields.pinnedTools != _fields.pinnedTools || fields.recentTools != _fields.recentTools;
    _fields = std::move(fields);
    if (reroute) {
        route();
    } else {
        // The actions may be new; the rows call them through the fields.
        _header->apply({.title = QString::fromUtf8(kPaletteTitle),
                        .icon = Icon::search,
                        .onBack = _fields.onBack,
                        .subtitle = _note});
    }
}

void CommandPalette::setInput(const QString& text) {
    // Serves calls from code. When the user typed, the field already holds the text, and leaving
    // it alone keeps the cursor where it is.
    if (_field->text() != text) _field->setText(text);
    // The same input again would give the same list, so nothing is routed.
    if (text == _input) return;
    _input = text;
    route();
}

// Works one way: nothing here takes consent back, so later routes, also for another selection, run
// with it. The note changes with it and reaches the header through showEntries.
void CommandPalette::allowContext() {
    if (_consent) return;
    _consent = true;
    _note = QString::fromUtf8(kPaletteConsentNote);
    route();
}

void CommandPalette::route() {
    // The recommendation depends on the selection alone and is kept while that stays the same, so
    // typing only repeats the routing below. The first test is needed for the first call, when an
    // absent selection would already equal the initial _recommendedFor.
    if (!_recommended || _recommendedFor != _fields.selection) {
        _recommended = recommendationFor(_fields.selection);
        _recommendedFor = _fields.selection;
    }
    _decision = routeCommand(*_recommended, _consent, _input);

    std::vector<Entry> entries;
    // Unknown ids are dropped here, and showEntries relies on it when it reads a tool's label
    // without checking the lookup.
    const auto toolEntry = [&](const QString& id, bool pinned) {
        // An id that is not a context tool (an old pin, say) draws nothing.
        if (findContextTool(id)) entries.push_back({Entry::Kind::tool, QString(), id, pinned});
    };
    if (!_fields.pinnedTools.isEmpty()) {
        entries.push_back({Entry::Kind::caption, QStringLiteral("Pinned")});
        for (const QString& id : _fields.pinnedTools) toolEntry(id, true);
    }
    if (!_fields.recentTools.isEmpty()) {
        entries.push_back({Entry::Kind::caption, QStringLiteral("Recent")});
        // A tool that is both pinned and recent appears under both captions, marked as pinned each
        // time.
        for (const QString& id : _fields.recentTools) toolEntry(id, _fields.pinnedTools.contains(id));
    }
    // Of the user's own lists just this one is narrowed by the input; pinned and recent tools stay
    // whatever is typed.
    const std::vector<PersonalAppSummary> apps = palettePersonalApps(_fields.personalApps, _input);
    if (!apps.empty()) {
        entries.push_back({Entry::Kind::caption, QStringLiteral("My tools")});
        for (const PersonalAppSummary& app : apps) entries.push_back({Entry::Kind::personalApp, app.name, app.id});
    }
    entries.push_back(
        {Entry::Kind::caption, _decision.isCommand ? QStringLiteral("Command") : QStringLiteral("Suggestions")});
    // A decision for one tool takes precedence over the list of suggestions.
    if (_decision.tool) {
        toolEntry(_decision.tool->id, _fields.pinnedTools.contains(_decision.tool->id));
    } else {
        for (const ContextTool& tool : _decision.tools) toolEntry(tool.id, _fields.pinnedTools.contains(tool.id));
    }
    if (!_decision.message.isEmpty()) entries.push_back({Entry::Kind::hint, _decision.message});
    _entries = std::move(entries);
    showEntries();
}

// Draws _entries with widgets from two pools that grow when short and never shrink. Caption, tool,
// tool, caption, app takes captions 0 and 1 and rows 0 to 2; a shorter list later leaves the rest
// unused in the pools. A reused widget gets all its values through apply.
void CommandPalette::showEntries() {
    _header->apply({.title = QString::fromUtf8(kPaletteTitle),
                    .icon = Icon::search,
                    .onBack = _fields.onBack,
                    .subtitle = _note});
    OverlayChildList::setShown(_consentButton, _decision.needsPermission);

    std::vector<QWidget*> widgets;
    std::size_t captions = 0;
    std::size_t rows = 0;
    for (const Entry& entry : _entries) {
        switch (entry.kind) {
        case Entry::Kind::caption: {
            if (captions == _captionPool.size()) _captionPool.push_back(new OverlaySectionLabel(_list));
            OverlaySectionLabel* caption = _captionPool[captions++];
            caption->apply({.text = entry.text});
            widgets.push_back(caption);
            break;
        }
        case Entry::Kind::tool:
        case Entry::Kind::personalApp: {
            if (rows == _rowPool.size()) _rowPool.push_back(new CommandPaletteRow(_list));
            CommandPaletteRow* row = _rowPool[rows++];
            // Copied, as the row's actions outlive this pass and the next route replaces _entries.
            const QString id = entry.id;
            const auto open = [this, id] {
                // Looked up at the tap, so the latest callback is used, and copied first because
                // the call may lead to apply, which would replace the function while it runs.
                const auto onOpenTool = _fields.onOpenTool;
                if (onOpenTool) onOpenTool(id);
            };
            if (entry.kind == Entry::Kind::tool) {
                const bool pinned = entry.pinned;
                row->apply({.icon = Icon::autoAwesome,
                            .title = findContextTool(id)->label,
                            .subtitle = paletteToolSubtitle(id),
                            .pinned = pinned,
                            .onTap = open,
                            .onPin = [this, id, pinned] {
                                const auto onPin = _fields.onPin;
                                // Passes the state wanted, not the present one: a pinned row sends
                                // false.
                                if (onPin) onPin(id, !pinned);
                            }});
            } else {
                // A personal app has no pin action, so its row gets neither a pinned state nor
                // onPin.
                row->apply({.icon = Icon::dashboardCustomizeOutlined,
                            .title = entry.text,
                            .subtitle = QString::fromUtf8(kPaletteMyToolSubtitle),
                            .onTap = open});
            }
            widgets.push_back(row);
            break;
        }
        case Entry::Kind::hint:
            // One hint widget is enough, as route adds at most one hint entry.
            _hint->apply({.text = entry.text, .isError = false});
            widgets.push_back(_hint);
            break;
        }
    }
    _shown->set(widgets);
    // Moved only after the set above has used the list; rows and captions read it afterwards.
    _shownWidgets = std::move(widgets);
}

// Goes by what is shown, in display order, since the pool may also hold rows left from a longer
// list.
std::vector<CommandPaletteRow*> CommandPalette::rows() const {
    std::vector<CommandPaletteRow*> out;
    for (QWidget* widget : _shownWidgets) {
        if (auto* row = qobject_cast<CommandPaletteRow*>(widget)) out.push_back(row);
    }
    return out;
}

QStringList CommandPalette::captions() const {
    QStringList out;
    for (QWidget* widget : _shownWidgets) {
        if (auto* caption = qobject_cast<OverlaySectionLabel*>(widget)) out << caption->text();
    }
    return out;
}

void CommandPalette::restyle() {
    const QList<QAction*> actions = _field->actions();
    if (actions.isEmpty()) return;
    actions.front()->setIcon(Icons::icon(Icon::search, Theme::current().colors().onSurfaceVariant, kSearchIconSize));
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && event->type() == QEvent::MouseButtonPress) {
        // Copied before the call for the same reason as the row actions. The event is then passed
        // on to the base filter, so the press still reaches the field.
        const auto onFieldTap = _fields.onFieldTap;
        if (onFieldTap) onFieldTap();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillon
