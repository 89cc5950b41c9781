/*
 * Holds one child in a layout whose margins are the padding; apply() replaces both.
 */
#include "app/features/floating_ui/widgets/overlay/overlay_body.h"

#include <QVBoxLayout>

namespace quillon {

OverlayBody::OverlayBody(QWidget* parent) : OverlayBody(Fields{}, parent) {}

// The child list is built on the layout, so `_layout` must stay declared before `_child`.
OverlayBody::OverlayBody(Fields fields, QWidget* parent)
    : QWidget(parent), _layout(new QVBoxLayout(this)), _child(_layout) {
    _layout->setSpacing(0);
    apply(std::move(fields));
}

void OverlayBody::apply(Fields fields) {
    _fields = std::move(fields);
    _layout->setContentsMargins(_fields.padding);
    _child.set({_fields.child});
}

}  // namespace quillon
