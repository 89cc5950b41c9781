// SheetOptionField: the dense choice field of one sheet tool option: the option's label always
// above a PanelDropDownField of the option's choices. It shows `value` when that is one of the
// choices, else the option's default (shown as it is, even when the choices do not hold it);
// a choice reports the chosen value, or the default for an empty choice, and only while
// `enabled`.
//
// Stateless view: the owner applies new fields. Owned by its parent widget; UI thread only.
#pragma once

#include "app/features/spreadsheet/sheet_tool.h"

#include <QWidget>

#include <functional>

namespace quillon {

class OverlaySectionLabel;
class PanelDropDownField;

class SheetOptionField : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        SheetToolOption option;
        QString value;
        bool enabled = true;
        std::function<void(const QString&)> onChanged = {};
    };

    explicit SheetOptionField(QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }
    // The value the field shows.
    QString shownValue() const;
    OverlaySectionLabel* label() const { return _label; }
    PanelDropDownField* field() const { return _field; }

private:
    void chosen(int index);

    Fields _fields;
    OverlaySectionLabel* _label = nullptr;
    PanelDropDownField* _field = nullptr;
};

}  // namespace quillon
