/*
 * A word-wrapping label with a fixed text style, whose text and colour are both set again by each
 * apply().
 */
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"

namespace quillon {

OverlayHint::OverlayHint(QWidget* parent) : OverlayHint(Fields{}, parent) {}

OverlayHint::OverlayHint(Fields fields, QWidget* parent) : ElidedLabel(QString(), kUnlimitedLines, parent) {
    setTextRole(&TextStyles::bodySmall);
    apply(std::move(fields));
}

void OverlayHint::apply(Fields fields) {
    _fields = std::move(fields);
    setText(_fields.text);
    // Set in both cases, so a hint that showed an error turns muted again with the next normal
    // state.
    setColorRole(_fields.isError ? &ColorScheme::error : &ColorScheme::onSurfaceVariant);
}

}  // namespace quillon
