/*
 * Lays out a bottom strip as one column of banner, gap, primary row, gap and wrapping action row,
 * and paints its background and top line. The constructor sets up the layouts once; after that
 * apply() hands the given widgets to three child lists and resizes the two spacers to match. A
 * theme change only repaints, since no size here is taken from the theme.
 */
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"

#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quillon {

OverlayActions::OverlayActions(QWidget* parent) : OverlayActions(Fields{}, parent) {}

OverlayActions::OverlayActions(Fields fields, QWidget* parent) : QWidget(parent), _column(new QVBoxLayout(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The top margin is 1 + 8 = 9, so the content starts below the painted line.
    _column->setContentsMargins(kPaddingLeft, kBorderWidth + kPaddingTop, kPaddingRight, kPaddingBottom);
    _column->setSpacing(0);

    auto* bannerBox = new QVBoxLayout;
    bannerBox->setContentsMargins(0, 0, 0, 0);
    _column->addLayout(bannerBox);
    _bannerGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    _column->addSpacerItem(_bannerGap);

    auto* primaryRow = new QHBoxLayout;
    primaryRow->setContentsMargins(0, 0, 0, 0);
    primaryRow->addStretch(1);
    _column->addLayout(primaryRow);
    _primaryGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    _column->addSpacerItem(_primaryGap);

    _actionRow = new QWidget(this);
    auto* flow = new FlowLayout(_actionRow, kActionSpacing, kActionSpacing);
    flow->setRowAlignment(Qt::AlignRight);
    _column->addWidget(_actionRow);

    // The lists must exist before apply() runs, which dereferences all three.
    _banner = std::make_unique<OverlayChildList>(bannerBox);
    _primary = std::make_unique<OverlayChildList>(primaryRow, 1);
    _actions = std::make_unique<OverlayChildList>(flow);
    _themeListener = Theme::listen([this](const Theme&) { update(); });
    apply(std::move(fields));
}

OverlayActions::~OverlayActions() = default;

void OverlayActions::apply(Fields fields) {
    _fields = std::move(fields);
    _banner->set({_fields.busyBanner});
    _primary->set({_fields.primary});
    _actions->set(_fields.actions);
    const bool hasActions = !_actions->empty();
    _bannerGap->changeSize(0, _fields.busyBanner ? kGap : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // This gap separates the primary view from the actions, so it needs both: 8 with a primary and
    // two actions, 0 when either side is missing.
    _primaryGap->changeSize(0, _fields.primary && hasActions ? kGap : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    _actionRow->setVisible(hasActions);
    // A spacer's new size takes effect only once the layout holding it is invalidated.
    _column->invalidate();
    updateGeometry();
    update();
}

void OverlayActions::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::current().colors();
    QPainter painter(this);
    painter.fillRect(rect(), c.surface);
    // Drawn after the surface fill, which would otherwise cover it.
    painter.fillRect(QRect(0, 0, width(), kBorderWidth), withOpacity(c.outlineVariant, kBorderOpacity));
}

}  // namespace quillon
