/*
 * Builds the two buttons, the empty hint and a trailing stretch once, then keeps one card per
 * tool, which apply adds, removes and refills. The latest fields are stored, and the buttons look
 * up their callbacks there at press time, so a new apply changes what a press does without
 * reconnecting.
 */
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_apps_list.h"

#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

namespace {

constexpr int kButtonIconSize = 16;

}  // namespace

PersonalAppsList::PersonalAppsList(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("personal-list"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The panel's surface shows through; a filled viewport paints the platform's grey.
    viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    _column = new QVBoxLayout(body);
    _column->setContentsMargins(12, 8, 12, 12);
    _column->setSpacing(kGap);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    _newButton = makeStyledButton(QStringLiteral("New tool"), QStringLiteral("new-personal-tool"), ButtonStyle::filled, body);
    connect(_newButton, &QPushButton::clicked, this, [this] {
        // Copied first, because the callback may apply new fields to this list and so replace the
        // stored one while it runs.
        auto onNew = _fields.onNew;
        if (onNew) onNew();
    });
    buttons->addWidget(_newButton);
    _importButton = makeStyledButton(QStringLiteral("Import"), QStringLiteral("personal-import"), ButtonStyle::outlined, body);
    connect(_importButton, &QPushButton::clicked, this, [this] {
        auto onImport = _fields.onImport;
        if (onImport) onImport();
    });
    buttons->addWidget(_importButton);
    buttons->addStretch(1);
    _column->addLayout(buttons);
    _emptyHint = new OverlayHint({.text = QString::fromUtf8(kNoPersonalAppsHint)}, body);
    _emptyHint->setObjectName(QStringLiteral("personal-empty"));
    _column->addWidget(_emptyHint);
    _column->addStretch(1);
    setWidget(body);
    // setWidget turns the fill on again.
    body->setAutoFillBackground(false);
}

void PersonalAppsList::apply(Fields fields) {
    _fields = std::move(fields);
    // Size and colours come from the current theme on each call, and the icons are set nowhere
    // else.
    const int icon = Theme::current().scaled(kButtonIconSize);
    _newButton->setIconSize(QSize(icon, icon));
    _importButton->setIconSize(QSize(icon, icon));
    _newButton->setIcon(Icons::icon(Icon::add, Theme::current().colors().onPrimary, icon));
    _importButton->setIcon(Icons::icon(Icon::download, Theme::current().colors().primary, icon));
    _emptyHint->setVisible(_fields.rows.empty());

    // Surplus cards go from the end. Deleting a widget also takes it out of its layout, so the
    // positions counted below stay right.
    while (_rows.size() > _fields.rows.size()) {
        delete _rows.back();
        _rows.pop_back();
    }
    while (_rows.size() < _fields.rows.size()) {
        // With two cards present, the buttons are item 0 and the cards 1 and 2, so a third goes in
        // at 3 and moves the hint to 4.
        auto* row = new PersonalAppRow(widget());
        // After the buttons and the existing rows, before the empty hint and the stretch.
        _column->insertWidget(static_cast<int>(_rows.size()) + 1, row);
        _rows.push_back(row);
    }
    // Both lists now have the same length, so one index serves both.
    for (std::size_t i = 0; i < _rows.size(); ++i) _rows[i]->apply(_fields.rows[i]);
}

}  // namespace quillon
