// A labelled on/off row: the label in the medium body style taking the remaining width, then a
// switch showing `value` that reports each change to `onChanged` (without it the switch is
// disabled). Two pixels above and below.
//
// Stateless view: the owner applies new fields. Owned by its parent widget; UI thread only.
#pragma once

#include <QWidget>

#include <functional>

namespace quillon {

class ElidedLabel;
class ToggleSwitch;

class OverlayExportToggle : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPaddingY = 2;

    struct Fields {
        QString label;
        bool value = false;
        std::function<void(bool)> onChanged = {};
    };

    explicit OverlayExportToggle(QWidget* parent = nullptr);
    explicit OverlayExportToggle(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }
    ToggleSwitch* toggle() const { return _switch; }
    ElidedLabel* label() const { return _label; }

private:
    Fields _fields;
    ElidedLabel* _label = nullptr;
    ToggleSwitch* _switch = nullptr;
};

}  // namespace quillon
