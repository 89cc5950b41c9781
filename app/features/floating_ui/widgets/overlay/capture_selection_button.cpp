#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"

#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

namespace quillon {

CaptureSelectionButton::CaptureSelectionButton(QWidget* parent) : CaptureSelectionButton(Fields{}, parent) {}

CaptureSelectionButton::CaptureSelectionButton(Fields fields, QWidget* parent)
    : IconLabelButton(QStringLiteral("Capture selection"), parent) {
    setObjectName(QStringLiteral("capture-selection"));
    setCursor(Qt::PointingHandCursor);
    Theme::setButtonStyle(this, ButtonStyle::outlined);
    connect(this, &QPushButton::clicked, this, [this] {
        if (!_fields.onPressed) return;
        auto onPressed = _fields.onPressed;
        onPressed();
    });
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    apply(std::move(fields));
}

void CaptureSelectionButton::apply(Fields fields) {
    _fields = std::move(fields);
    setEnabled(static_cast<bool>(_fields.onPressed));
    // Without `expand` the button cannot grow past its own width, so a column leaves it at the
    // left and a row gives the space to its neighbours.
    setSizePolicy(_fields.expand ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    restyle();
}

void CaptureSelectionButton::restyle() {
    const Theme& theme = Theme::current();
    const int icon = theme.scaled(kIconSize);
    setIconSize(QSize(icon, icon));
    setIcon(Icons::icon(Icon::highlightAlt, theme.colors().primary, icon));
    updateGeometry();
}

}  // namespace quillon
