#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"

#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"

#include <QVBoxLayout>

namespace quillon {

OverlayFormGroup::OverlayFormGroup(QWidget* parent) : OverlayFormGroup(Fields{}, parent) {}

OverlayFormGroup::OverlayFormGroup(Fields fields, QWidget* parent)
    : QWidget(parent),
      _column(new QWidget),
      _columnLayout(new QVBoxLayout(_column)),
      _title(new OverlaySectionLabel(_column)),
      _children(_columnLayout, 1) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _card = new OverlayCard(this);
    outer->addWidget(_card);
    _columnLayout->setContentsMargins(0, 0, 0, 0);
    // Hidden items take no spacing in a box layout, so the gap follows the caption and the
    // children exactly: none after a missing caption, none after the last child.
    _columnLayout->setSpacing(kGap);
    _columnLayout->addWidget(_title);
    apply(std::move(fields));
}

void OverlayFormGroup::apply(Fields fields) {
    _fields = std::move(fields);
    _title->setVisible(_fields.title.has_value());
    _title->apply({.text = _fields.title.value_or(QString())});
    _children.set(_fields.children);
    _card->apply({.child = _column, .padding = _fields.padding, .highlighted = false, .onTap = {}});
}

}  // namespace quillon
