/*
 * Builds the badge and the two text lines in one content widget, which a card then displays.
 * apply() fills those views first and hands the same content widget to the card each time,
 * together with the padding and the tap action. The tile handles no clicks itself; the card
 * receives the callback.
 */
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_icon_badge.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillon {

OverlayNavTile::OverlayNavTile(QWidget* parent) : OverlayNavTile(Fields{}, parent) {}

OverlayNavTile::OverlayNavTile(Fields fields, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _card = new OverlayCard(this);
    outer->addWidget(_card);

    // Starts without a parent; the apply() at the end of the constructor gives it to the card.
    _content = new QWidget;
    auto* row = new QHBoxLayout(_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    _badge = new OverlayIconBadge(_content);
    row->addWidget(_badge, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _title = new ElidedLabel(QString(), 1, _content);
    _title->setTextRole(&TextStyles::labelLarge);
    _subtitle = new ElidedLabel(QString(), 1, _content);
    _subtitle->setTextRole(&TextStyles::bodySmall);
    _subtitle->setColorRole(&ColorScheme::onSurfaceVariant);
    // The text sits centred beside the badge, also when the subtitle is missing.
    column->addStretch(1);
    column->addWidget(_title);
    column->addWidget(_subtitle);
    column->addStretch(1);
    row->addLayout(column, 1);
    apply(std::move(fields));
}

void OverlayNavTile::apply(Fields fields) {
    _fields = std::move(fields);
    _badge->apply({.icon = _fields.icon, .size = 16});
    _title->setText(_fields.title);
    _subtitle->setText(_fields.subtitle);
    // The label already has a parent, so making it visible here cannot open a separate window.
    _subtitle->setVisible(!_fields.subtitle.isEmpty());
    // The callback is copied, not moved, so fields() still returns it afterwards.
    _card->apply({.child = _content, .padding = QMargins(8, 6, 6, 6), .highlighted = false, .onTap = _fields.onTap});
}

}  // namespace quillon
