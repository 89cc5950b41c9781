/*
 * Builds the card once and lets apply() refill it, so the widgets and their connections outlive
 * each change of fields. The handlers are looked up in _fields at the moment of a press, and run
 * from a local copy because a handler may lead to another apply() that replaces them. The title
 * block is no button: an event filter on it and its two labels turns a left click into open().
 */
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_row.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/base/toggle_switch.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_icon_badge.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

PersonalAppRow::PersonalAppRow(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // Made without a parent; the card below receives it as its child.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(kGap);
    // One badge for every tool, whatever icon its definition names.
    _badge = new OverlayIconBadge({.icon = Icon::bolt, .size = kBadgeIconSize}, content);
    first->addWidget(_badge, 0, Qt::AlignVCenter);

    _titleBlock = new QWidget(content);
    _titleBlock->setCursor(Qt::PointingHandCursor);
    auto* titles = new QVBoxLayout(_titleBlock);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    _name = new ElidedLabel(QString(), 1, _titleBlock);
    _name->setObjectName(QStringLiteral("personal-app-name"));
    _name->setTextRole(&TextStyles::titleSmall);
    _detail = new ElidedLabel(QString(), 1, _titleBlock);
    _detail->setObjectName(QStringLiteral("personal-app-detail"));
    _detail->setTextRole(&TextStyles::bodySmall);
    _detail->setColorRole(&ColorScheme::onSurfaceVariant);
    titles->addWidget(_name);
    titles->addWidget(_detail);
    // The labels cover most of the block and get the mouse events first, so all three widgets are
    // watched: the labels for a tap on the words, the block for the gap between them.
    _titleBlock->installEventFilter(this);
    _name->installEventFilter(this);
    _detail->installEventFilter(this);
    first->addWidget(_titleBlock, 1);

    _switch = new ToggleSwitch(content);
    _switch->setObjectName(QStringLiteral("personal-app-enabled"));
    _switch->setAccessibleName(QStringLiteral("Enabled"));
    first->addWidget(_switch, 0, Qt::AlignVCenter);
    column->addLayout(first);

    auto* actions = new QWidget(content);
    // Five text buttons: their own padding spaces them, so the row fits the panel's width.
    auto* flow = new FlowLayout(actions, 0, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    _edit = textButton(QStringLiteral("Edit"), QStringLiteral("personal-app-edit"), &Fields::onEdit);
    _duplicate = textButton(QStringLiteral("Duplicate"), QStringLiteral("personal-app-duplicate"), &Fields::onDuplicate);
    _history = textButton(QStringLiteral("History"), QStringLiteral("personal-app-history"), &Fields::onHistory);
    _export = textButton(QStringLiteral("Export"), QStringLiteral("personal-app-export"), &Fields::onExport);
    _delete = textButton(QStringLiteral("Delete"), QStringLiteral("personal-app-delete"), &Fields::onDelete);
    for (QPushButton* button : {_edit, _duplicate, _history, _export, _delete}) {
        // textButton makes the button a child of the row, so it is moved to the widget that holds
        // the flow layout.
        button->setParent(actions);
        flow->addWidget(button);
    }
    column->addWidget(actions);

    _card = new OverlayCard({.child = content}, this);
    outer->addWidget(_card);
}

// Takes a pointer to the member of Fields rather than the handler itself. The constructor calls
// this while _fields is still empty, and the connection still finds whatever handler the latest
// apply() brought. A press with no handler set does nothing.
QPushButton* PersonalAppRow::textButton(const QString& label, const QString& key,
                                        std::function<void()> Fields::*action) {
    auto* button = makeStyledButton(label, key, ButtonStyle::text, this);
    connect(button, &QPushButton::clicked, this, [this, action] {
        // The action may reload the list and so apply new fields to this row.
        auto run = _fields.*action;
        if (run) run();
    });
    return button;
}

void PersonalAppRow::apply(Fields fields) {
    _fields = std::move(fields);
    _name->setText(_fields.name);
    _detail->setText(_fields.detail);
    // The switch gets a wrapper, not the owner's handler, so the handler can be copied before it
    // runs and may safely be missing.
    _switch->apply({.value = _fields.enabled, .onChanged = [this](bool value) {
                        auto onSwitch = _fields.onSwitch;
                        if (onSwitch) onSwitch(value);
                    }});
}

void PersonalAppRow::open() {
    auto onOpen = _fields.onOpen;
    if (onOpen) onOpen();
}

// Takes presses and releases of any mouse button on the watched widgets, but only the left one
// opens. Other events, such as painting or resizing, go on as usual.
bool PersonalAppRow::eventFilter(QObject* watched, QEvent* event) {
    // The press is taken too, so the release that opens the runner comes back here.
    if (event->type() == QEvent::MouseButtonPress) return true;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Qt sends the release to the widget that took the press, with the position in that
        // widget's own coordinates, so it is tested against the watched widget and not the row.
        // Dragging off before letting go therefore opens nothing.
        if (mouse->button() == Qt::LeftButton && static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint())) {
            open();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillon
