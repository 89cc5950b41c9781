/*
 * Shows one tool option as a label over a drop-down and reports what the user picks. apply() fills
 * the list and selects the value from shownValue(); a pick comes back through chosen(), which
 * looks it up in the drop-down's own list, so an appended default is found as well.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/sheet_option_field.h"

#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"

#include <QVBoxLayout>

#include <utility>

namespace quillon {

SheetOptionField::SheetOptionField(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _label = new OverlaySectionLabel(this);
    _field = new PanelDropDownField(this);
    column->addWidget(_label);
    column->addWidget(_field);
    connect(_field, &PanelDropDownField::currentIndexChanged, this, [this](int index) { chosen(index); });
}

QString SheetOptionField::shownValue() const {
    return _fields.option.choices.contains(_fields.value) ? _fields.value : _fields.option.defaultValue;
}

void SheetOptionField::apply(Fields fields) {
    // Stored first, because shownValue() and chosen() read these fields while the drop-down is
    // being set.
    _fields = std::move(fields);
    _label->apply({.text = _fields.option.label});
    _field->setAccessibleName(_fields.option.label);
    const QString shown = shownValue();
    QStringList items = _fields.option.choices;
    // A default outside the choices is shown as it is, at the end of the list.
    if (!items.contains(shown)) items.append(shown);
    _field->setOptions(items);
    // With choices A and B, default C and value X, the shown value is C, the list is A, B, C and
    // the index is 2.
    _field->setCurrentIndex(static_cast<int>(items.indexOf(shown)));
    _field->setEnabled(_fields.enabled);
}

void SheetOptionField::chosen(int index) {
    if (!_fields.enabled) {
        _field->setCurrentIndex(static_cast<int>(_field->options().indexOf(shownValue())));
        return;
    }
    // An index outside the list gives an empty string, which is reported as the default below.
    const QString value = _field->options().value(index);
    // A copy, since the callback may lead the owner to apply new fields and replace the stored
    // function while it runs.
    auto onChanged = _fields.onChanged;
    if (onChanged) onChanged(value.isEmpty() ? _fields.option.defaultValue : value);
}

}  // namespace quillon
