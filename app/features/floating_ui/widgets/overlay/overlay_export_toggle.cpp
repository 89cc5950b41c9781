/*
 * Builds a label and a switch side by side once, then pushes each new set of fields into both; a
 * flip goes to the owner's callback and leaves the stored value as it was until the owner applies
 * again.
 */
#include "app/features/floating_ui/widgets/overlay/overlay_export_toggle.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/toggle_switch.h"

#include <QHBoxLayout>

namespace quillon {

OverlayExportToggle::OverlayExportToggle(QWidget* parent) : OverlayExportToggle(Fields{}, parent) {}

OverlayExportToggle::OverlayExportToggle(Fields fields, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, kPaddingY, 0, kPaddingY);
    row->setSpacing(8);
    _label = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, this);
    _label->setTextRole(&TextStyles::bodyMedium);
    row->addWidget(_label, 1, Qt::AlignVCenter);
    _switch = new ToggleSwitch(this);
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    // Comes last, because it writes to the label and the switch made above.
    apply(std::move(fields));
}

void OverlayExportToggle::apply(Fields fields) {
    _fields = std::move(fields);
    _label->setText(_fields.label);
    _switch->apply({.value = _fields.value, .onChanged = _fields.onChanged});
}

}  // namespace quillon
