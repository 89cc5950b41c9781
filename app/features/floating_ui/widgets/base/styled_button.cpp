/*
 * Builds a push button under its parent, names it by its key, then lets the theme give it its
 * look.
 */
#include "app/features/floating_ui/widgets/base/styled_button.h"

#include <QPushButton>

namespace quillon {

QPushButton* makeStyledButton(const QString& label, const QString& key, ButtonStyle style, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(key);
    button->setCursor(Qt::PointingHandCursor);
    Theme::setButtonStyle(button, style);
    return button;
}

}  // namespace quillon
