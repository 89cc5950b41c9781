/*
 * Sets the text style and colour once at construction, so apply() only swaps the text; the fields
 * are not stored, and the label holds the text itself.
 */
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"

namespace quillon {

OverlaySectionLabel::OverlaySectionLabel(QWidget* parent) : OverlaySectionLabel(Fields{}, parent) {}

OverlaySectionLabel::OverlaySectionLabel(Fields fields, QWidget* parent)
    : ElidedLabel(QString(), kUnlimitedLines, parent) {
    setTextRole(&TextStyles::labelLarge);
    setColorRole(&ColorScheme::onSurface);
    apply(std::move(fields));
}

void OverlaySectionLabel::apply(Fields fields) {
    setText(fields.text);
}

}  // namespace quillon
