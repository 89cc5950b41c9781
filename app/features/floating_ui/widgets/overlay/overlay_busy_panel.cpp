/*
 * Centres a spinner above a busy label between two equal stretches. New fields and theme changes
 * both end in restyle(), which pushes the scaled padding and gap, the colours and the text into
 * the layout and the children; the panel has no painting of its own.
 */
#include "app/features/floating_ui/widgets/overlay/overlay_busy_panel.h"

#include "app/features/floating_ui/widgets/overlay/overlay_busy_label.h"
#include "app/features/floating_ui/widgets/base/spinner.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QSpacerItem>
#include <QVBoxLayout>

namespace quillon {

OverlayBusyPanel::OverlayBusyPanel(QWidget* parent) : OverlayBusyPanel(Fields{}, parent) {}

OverlayBusyPanel::OverlayBusyPanel(Fields fields, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch(1);
    _spinner = new Spinner(kSpinnerSize, kSpinnerStroke, this);
    column->addWidget(_spinner, 0, Qt::AlignHCenter);
    _gap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addItem(_gap);
    _label = new OverlayBusyLabel(this);
    column->addWidget(_label, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // restyle() dereferences the spinner, the gap and the label, so all three are created before
    // it can be called.
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    apply(std::move(fields));
}

void OverlayBusyPanel::apply(Fields fields) {
    _fields = std::move(fields);
    restyle();
}

void OverlayBusyPanel::restyle() {
    const Theme& theme = Theme::current();
    const int padding = theme.scaled(kPadding);
    layout()->setContentsMargins(padding, padding, padding, padding);
    _gap->changeSize(0, theme.scaled(kGap), QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Needed after changeSize(), as the layout would otherwise keep using its cached sizes.
    layout()->invalidate();
    _spinner->setColor(theme.colors().primary);
    // This replaces all the label's fields, so its spinner, shown by default, has to be turned off
    // here each time.
    _label->apply({.text = _fields.label,
                   .style = theme.text().titleSmall.withColor(theme.colors().onSurfaceVariant),
                   .showSpinner = false});
}

}  // namespace quillon
