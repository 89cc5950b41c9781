/*
 * Builds the title row and the subtitle row once, then refills them from each new set of fields.
 * Content changes enter through apply(), which ends in restyle(); a theme change runs restyle()
 * alone. restyle() derives every size from the current theme and keeps the subtitle's indent equal
 * to what stands before the title. The rows have no spacing of their own, so the gaps come from
 * the spacer items and that sum stays exact.
 */
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"

#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_icon_badge.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillon {

OverlayHeader::OverlayHeader(QWidget* parent) : OverlayHeader(Fields{}, parent) {}

OverlayHeader::OverlayHeader(Fields fields, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    _column = column;
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row);

    _back = new QToolButton(this);
    _back->setObjectName(QStringLiteral("overlay-header-back"));
    _back->setCursor(Qt::PointingHandCursor);
    _back->setAccessibleName(QStringLiteral("Back"));
    DelayedTooltip::attach(_back, QStringLiteral("Back"));
    connect(_back, &QToolButton::clicked, this, [this] {
        if (!_fields.onBack) return;
        // Going back usually replaces the whole panel: call a copy, touch nothing afterwards.
        auto onBack = _fields.onBack;
        onBack();
    });
    row->addWidget(_back, 0, Qt::AlignVCenter);

    _badge = new OverlayIconBadge(this);
    row->addWidget(_badge, 0, Qt::AlignVCenter);
    _titleGap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // The layout owns the spacer from here on; the member only keeps it in reach for resizing in
    // restyle().
    row->addItem(_titleGap);
    _title = new ElidedLabel(QString(), 1, this);
    _title->setTextRole(&TextStyles::titleSmall);
    _title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(_title, 1, Qt::AlignVCenter);
    // Actions follow the title: after back, badge, gap and title.
    _actions = std::make_unique<OverlayChildList>(row, 4);

    // The subtitle reads as the second line of the title: it starts where the title starts and
    // runs to the right edge, under the actions too.
    _subtitleRow = new QHBoxLayout;
    _subtitleRow->setContentsMargins(0, 0, 0, 0);
    _subtitleRow->setSpacing(0);
    _subtitleIndent = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    _subtitleRow->addItem(_subtitleIndent);
    _subtitle = new ElidedLabel(QString(), 2, this);
    _subtitle->setTextRole(&TextStyles::bodySmall);
    _subtitle->setColorRole(&ColorScheme::onSurfaceVariant);
    _subtitleRow->addWidget(_subtitle, 1);
    column->addLayout(_subtitleRow);

    // Registered after the widgets exist, since restyle() uses the button, the badge and both
    // spacers without null checks.
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    apply(std::move(fields));
}

OverlayHeader::~OverlayHeader() = default;

void OverlayHeader::apply(Fields fields) {
    _fields = std::move(fields);
    _back->setEnabled(static_cast<bool>(_fields.onBack));
    _badge->apply({.icon = _fields.icon, .size = kBadgeIconSize});
    _title->setText(_fields.title);
    // A missing subtitle and an empty one end up the same: the label is hidden.
    const QString subtitle = _fields.subtitle.value_or(QString());
    _subtitle->setText(subtitle);
    _subtitle->setVisible(!subtitle.isEmpty());
    _actions->set(_fields.actions);
    // Has to follow the badge's apply(), because the subtitle indent is computed from the badge's
    // size.
    restyle();
}

// Sizes and gaps follow the UI scale, so the back arrow and the badge keep their proportion to
// the title.
void OverlayHeader::restyle() {
    const Theme& theme = Theme::current();
    _column->setContentsMargins(theme.scaled(kPaddingX), theme.scaled(kPaddingTop), theme.scaled(kPaddingX), 0);
    const int button = theme.scaled(kBackButtonSize);
    const int icon = theme.scaled(kBackIconSize);
    _back->setFixedSize(button, button);
    _back->setIconSize(QSize(icon, icon));
    _back->setIcon(Icons::icon(Icon::arrowBack, theme.colors().onSurfaceVariant, icon));
    const int gap = theme.scaled(kTitleGap);
    _titleGap->changeSize(gap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // Uses the size hint and not the badge's current width, which is stale until the next layout
    // pass. Where scaled() leaves sizes as they are, the badge is 16 + 2 * 6 = 28 wide and the
    // indent is 34 + 28 + 8 = 70.
    const int indent = button + _badge->sizeHint().width() + gap;
    _subtitleIndent->changeSize(indent, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // changeSize() does not tell the layout, so without this the rows could keep their old
    // geometry.
    _column->invalidate();
}

}  // namespace quillon
