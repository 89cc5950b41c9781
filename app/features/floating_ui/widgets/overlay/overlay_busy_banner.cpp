/*
 * Draws a rounded box around a spinner and a busy label, leaving an unpainted strip above it as
 * spacing. New fields and theme changes both go through restyle(), which pushes the scaled
 * margins, the colours and the text into the layout and the children; paintEvent() then places the
 * box using the same scaled top gap.
 */
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"

#include "app/features/floating_ui/widgets/overlay/overlay_busy_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/base/spinner.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quillon {

namespace {

constexpr int kPaddingX = 12;
constexpr int kPaddingY = 9;
// The border sits inside the box, so the content is inset by it as well.
constexpr int kBorderWidth = 1;

}  // namespace

OverlayBusyBanner::OverlayBusyBanner(QWidget* parent) : OverlayBusyBanner(Fields{}, parent) {}

OverlayBusyBanner::OverlayBusyBanner(Fields fields, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    _spinner = new Spinner(kSpinnerSize, 2.0, this);
    _label = new OverlayBusyLabel(this);
    row->addWidget(_spinner, 0, Qt::AlignVCenter);
    row->addWidget(_label, 0, Qt::AlignVCenter);
    // Spinner and label sit at the left; the rest of the width stays empty.
    row->addStretch(1);
    // Registered after the spinner and label are created, because restyle() uses both.
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    apply(std::move(fields));
}

void OverlayBusyBanner::apply(Fields fields) {
    _fields = std::move(fields);
    restyle();
    OverlayChildList::setShown(this, _fields.visible);
}

void OverlayBusyBanner::restyle() {
    const Theme& theme = Theme::current();
    // Paddings and gaps grow with the UI scale, as the label does.
    const int padX = theme.scaled(kPaddingX) + kBorderWidth;
    const int padY = theme.scaled(kPaddingY) + kBorderWidth;
    // The top margin also holds the gap above the box. At a UI scale of 1 the margins are 13 at
    // the left and right, 8 + 10 = 18 at the top and 10 at the bottom.
    layout()->setContentsMargins(padX, theme.scaled(kTopGap) + padY, padX, padY);
    layout()->setSpacing(theme.scaled(kSpinnerGap));
    _spinner->setColor(theme.colors().primary);
    // The banner has its own spinner, so the one inside the label is switched off.
    _label->apply({.text = _fields.label,
                   .style = theme.text().labelLarge.withColor(theme.colors().onPrimaryContainer),
                   .showSpinner = false});
    update();
}

void OverlayBusyBanner::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::current().colors();
    QPainter painter(this);
    // Must leave out the same gap that restyle() adds to the top margin, or the content would sit
    // off centre in the box.
    const QRectF box = QRectF(rect()).adjusted(0, Theme::current().scaled(kTopGap), 0, 0);
    Theme::paintRoundedBox(painter, box, kRadius, withOpacity(c.primaryContainer, kFillOpacity),
                           withOpacity(c.primary, kBorderOpacity), kBorderWidth);
}

}  // namespace quillon
