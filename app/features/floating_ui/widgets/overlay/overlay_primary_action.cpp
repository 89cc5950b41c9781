/*
 * Draws a button's content with child widgets: an idle row of icon and label, and a busy label, of
 * which one is visible at a time. apply() settles the enabled state, the button style and the
 * visible side, then restyle() works out sizes and colours from the theme. A theme change runs
 * restyle() alone, using the stored fields. Clicks go through a single handler that reads the
 * action from those fields, so new fields need no new connection.
 */
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_label.h"
#include "app/features/floating_ui/widgets/base/spinner.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillon {

namespace {

// Opacity of the label and icon colour while the button is disabled.
constexpr double kDisabledContent = 0.38;

}  // namespace

OverlayPrimaryAction::OverlayPrimaryAction(QWidget* parent) : OverlayPrimaryAction(Fields{}, parent) {}

OverlayPrimaryAction::OverlayPrimaryAction(Fields fields, QWidget* parent) : QPushButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The content is our own row, so the icon gap and the busy label follow the theme exactly.
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    _idle = new QWidget(this);
    auto* idleRow = new QHBoxLayout(_idle);
    idleRow->setContentsMargins(0, 0, 0, 0);
    _icon = new QLabel(_idle);
    _label = new ElidedLabel(QString(), 1, _idle);
    _label->setTextRole(&TextStyles::labelLarge);
    idleRow->addWidget(_icon, 0, Qt::AlignVCenter);
    idleRow->addWidget(_label, 1, Qt::AlignVCenter);
    _busy = new OverlayBusyLabel(this);
    row->addWidget(_idle, 1, Qt::AlignCenter);
    row->addWidget(_busy, 1, Qt::AlignCenter);
    // Mouse events pass through the content to the button, so pressing on the label or icon counts
    // as pressing the button.
    for (QWidget* w : {static_cast<QWidget*>(_idle), static_cast<QWidget*>(_icon), static_cast<QWidget*>(_label),
                       static_cast<QWidget*>(_busy)}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    connect(this, &QPushButton::clicked, this, [this] {
        if (_fields.busy || !_fields.onPressed) return;
        // The action may apply a new state to this button or delete it: call a copy.
        auto onPressed = _fields.onPressed;
        onPressed();
    });
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    apply(std::move(fields));
}

void OverlayPrimaryAction::apply(Fields fields) {
    _fields = std::move(fields);
    if (!_fields.key.isEmpty()) setObjectName(_fields.key);
    // Must come before restyle(), which picks the ink by isEnabled().
    setEnabled(!_fields.busy && static_cast<bool>(_fields.onPressed));
    Theme::setButtonStyle(this, _fields.tonal ? ButtonStyle::tonal : ButtonStyle::filled);
    _label->setText(_fields.label);
    _idle->setVisible(!_fields.busy);
    _busy->setVisible(_fields.busy);
    restyle();
    // The idle and busy content differ in size, so the parent layout has to ask for the hints
    // again.
    updateGeometry();
}

void OverlayPrimaryAction::restyle() {
    const Theme& theme = Theme::current();
    const ColorScheme& c = theme.colors();
    // Padding, icon and gap grow with the UI scale, as the label does.
    const int padX = theme.scaled(Theme::kFilledButtonPaddingX);
    const int padY = theme.scaled(Theme::kFilledButtonPaddingY);
    layout()->setContentsMargins(padX, padY, padX, padY);
    _idle->layout()->setSpacing(theme.scaled(kIconGap));
    const int iconSize = theme.scaled(kIconSize);
    _icon->setFixedSize(iconSize, iconSize);
    QColor ink = _fields.tonal ? c.onSecondaryContainer : c.onPrimary;
    // A busy button is disabled as well, so its busy text gets this dimmed ink, while the spinner
    // below keeps the primary colour.
    if (!isEnabled()) ink = withOpacity(c.onSurface, kDisabledContent);
    _label->setColor(ink);
    if (_fields.icon) {
        // The colour is baked into the pixmap, so it is made again whenever the ink, the icon size
        // or the theme changes.
        _icon->setPixmap(Icons::pixmap(*_fields.icon, ink, iconSize, devicePixelRatioF()));
        _icon->show();
    } else {
        _icon->clear();
        // A hidden icon takes neither width nor the gap beside it, which leaves the label centred.
        _icon->hide();
    }
    _busy->apply({.text = _fields.busyLabel, .style = theme.text().labelLarge.withColor(ink), .showSpinner = true});
    _busy->spinner()->setColor(c.primary);
}

QSize OverlayPrimaryAction::sizeHint() const {
    // QPushButton would measure its own text and icon, which are not set here; the layout knows
    // the real content and includes the padding.
    return layout()->sizeHint();
}

QSize OverlayPrimaryAction::minimumSizeHint() const {
    return layout()->minimumSize();
}

}  // namespace quillon
