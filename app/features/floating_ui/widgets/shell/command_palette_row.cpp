/*
 * Builds the row's widgets once, without texts, and fills them on each apply(), so one row can
 * show different entries in turn. The constructor puts the badge, the texts and the pin button
 * inside a card; apply() stores the new fields, sets the texts, renews the card's tap action and
 * shows or hides the pin. Both actions look up the stored fields when they run, so a press acts on
 * the entry applied last. Icons are drawn separately, by restyle(), because a theme change has to
 * recolour them too.
 */
#include "app/features/floating_ui/widgets/shell/command_palette_row.h"

#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_icon_badge.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

CommandPaletteRow::CommandPaletteRow(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    _badge = new OverlayIconBadge({.size = kBadgeIconSize}, content);
    row->addWidget(_badge, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    _title = new ElidedLabel(QString(), 1, content);
    _title->setObjectName(QStringLiteral("palette-row-title"));
    _title->setTextRole(&TextStyles::titleSmall);
    _subtitle = new ElidedLabel(QString(), 1, content);
    _subtitle->setObjectName(QStringLiteral("palette-row-subtitle"));
    _subtitle->setTextRole(&TextStyles::bodySmall);
    _subtitle->setColorRole(&ColorScheme::onSurfaceVariant);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);

    _pin = new QToolButton(content);
    _pin->setObjectName(QStringLiteral("palette-row-pin"));
    _pin->setAutoRaise(true);
    _pin->setCursor(Qt::PointingHandCursor);
    _pin->setFixedSize(kPinButtonSize, kPinButtonSize);
    _pin->setIconSize(QSize(kPinIconSize, kPinIconSize));
    DelayedTooltip::attach(_pin, QStringLiteral("Pin"));
    connect(_pin, &QToolButton::clicked, this, [this] {
        // Called through a copy: if the action leads to apply() on this row, the stored fields are
        // replaced, and with them the function that would still be running.
        const auto onPin = _fields.onPin;
        if (onPin) onPin();
    });
    row->addWidget(_pin, 0, Qt::AlignVCenter);

    _card = new OverlayCard({.child = content}, this);
    outer->addWidget(_card);
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
}

CommandPaletteRow::~CommandPaletteRow() = default;

void CommandPaletteRow::apply(Fields fields) {
    // Compared before the move below overwrites the old fields.
    const bool restyleNeeded = fields.icon != _fields.icon || fields.pinned != _fields.pinned;
    _fields = std::move(fields);
    _title->setText(_fields.title);
    _subtitle->setText(_fields.subtitle);
    // Starts from the card's current fields, so that only the tap action changes.
    OverlayCard::Fields card = _card->fields();
    card.onTap = [this] {
        const auto onTap = _fields.onTap;
        if (onTap) onTap();
    };
    _card->apply(std::move(card));
    OverlayChildList::setShown(_pin, _fields.pinned.has_value());
    const QString tip = _fields.pinned.value_or(false) ? QStringLiteral("Unpin") : QStringLiteral("Pin");
    _pin->setAccessibleName(tip);
    if (DelayedTooltip* tooltip = DelayedTooltip::of(_pin); tooltip && tooltip->text() != tip) tooltip->setText(tip);
    // Fields equal to the defaults count as no change, so a pin button that has no icon yet is
    // what tells a row still to be drawn.
    if (restyleNeeded || _pin->icon().isNull()) restyle();
}

void CommandPaletteRow::restyle() {
    _badge->apply({.icon = _fields.icon, .size = kBadgeIconSize});
    const ColorScheme& colors = Theme::current().colors();
    const bool pinned = _fields.pinned.value_or(false);
    _pin->setIcon(Icons::icon(pinned ? Icon::pushPin : Icon::pushPinOutlined,
                              pinned ? colors.primary : colors.onSurfaceVariant, kPinIconSize));
}

}  // namespace quillon
