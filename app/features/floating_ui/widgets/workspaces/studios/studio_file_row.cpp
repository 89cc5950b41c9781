/*
 * Lays out one file's position, name and three buttons, and shows whatever state was last applied.
 * Applying stores the fields first, then updates texts, enabled flags and icon colors from them.
 * The click handlers read the same stored fields, so a click acts on the latest applied position
 * and permissions.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/studio_file_row.h"

#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <utility>

namespace quillon {

namespace {

constexpr int kSpacing = 4;

}  // namespace

StudioFileRow::StudioFileRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    _position = new ElidedLabel(QString(), 1, this);
    _position->setObjectName(QStringLiteral("document-file-position"));
    _position->setTextRole(&TextStyles::labelSmall);
    _position->setColorRole(&ColorScheme::onSurfaceVariant);
    row->addWidget(_position, 0, Qt::AlignVCenter);
    _name = new ElidedLabel(QString(), 1, this);
    _name->setObjectName(QStringLiteral("document-file-name"));
    _name->setTextRole(&TextStyles::bodySmall);
    // An ignored width hint keeps a long name from widening the row; with stretch 1 the label
    // takes just the space that the position and buttons leave.
    _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(_name, 1, Qt::AlignVCenter);
    _up = makeButton(QStringLiteral("Move up"), QStringLiteral("document-file-up"));
    _down = makeButton(QStringLiteral("Move down"), QStringLiteral("document-file-down"));
    _remove = makeButton(QStringLiteral("Remove"), QStringLiteral("document-file-remove"));
    for (QToolButton* button : {_up, _down, _remove}) row->addWidget(button, 0, Qt::AlignVCenter);
    // Each button calls a copy of the owner's action: the owner may rebuild its rows inside it.
    connect(_up, &QToolButton::clicked, this, [this] {
        auto action = _fields.onMoveUp;
        // The position goes in by value, so a new apply during the action cannot change the number
        // it works with. An empty action makes the click do nothing.
        if (action && _fields.canMoveUp) action(_fields.position);
    });
    connect(_down, &QToolButton::clicked, this, [this] {
        auto action = _fields.onMoveDown;
        if (action && _fields.canMoveDown) action(_fields.position);
    });
    connect(_remove, &QToolButton::clicked, this, [this] {
        auto action = _fields.onRemove;
        if (action && _fields.canRemove) action(_fields.position);
    });
}

// The icon buttons have no text, so the name serves as both accessible name and tooltip; the key
// becomes the object name. The icon is set later, by restyle.
QToolButton* StudioFileRow::makeButton(const QString& name, const QString& key) {
    auto* button = new QToolButton(this);
    button->setObjectName(key);
    button->setAccessibleName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kIconSize, kIconSize));
    DelayedTooltip::attach(button, name);
    return button;
}

void StudioFileRow::apply(Fields fields) {
    _fields = std::move(fields);
    // Position 0 is shown as "1."; the actions still receive 0.
    _position->setText(QString::number(_fields.position + 1) + u'.');
    _name->setText(_fields.name);
    _up->setEnabled(_fields.canMoveUp);
    _down->setEnabled(_fields.canMoveDown);
    _remove->setEnabled(_fields.canRemove);
    // Must follow the setEnabled calls, because the icon colors are chosen from each button's
    // enabled state.
    restyle();
}

void StudioFileRow::restyle() {
    const ColorScheme& colors = Theme::current().colors();
    const auto paint = [&colors](QToolButton* button, Icon icon) {
        QColor color = colors.onSurfaceVariant;
        // A disabled button keeps the same hue at 38% opacity, since the color is painted into the
        // icon.
        if (!button->isEnabled()) color.setAlphaF(0.38f);
        button->setIcon(Icons::icon(icon, color, kIconSize));
    };
    paint(_up, Icon::arrowUpward);
    paint(_down, Icon::arrowDownward);
    paint(_remove, Icon::close);
}

}  // namespace quillon
