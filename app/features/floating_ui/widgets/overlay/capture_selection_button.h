// The outlined "Capture selection" button (highlight-selection icon at 16, identity key
// "capture-selection"; icon and label grow with the UI scale). Its owners pass an action that asks the shell to capture the foreground
// application's selection; without an action the button is disabled (owners pass none while a
// capture must not start). With `expand` it takes the remaining width of its row; otherwise it
// keeps its own width and sits at the left.
//
// Stateless view: the owner applies new fields. Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"

#include "app/features/floating_ui/widgets/base/icon_label_button.h"

#include <functional>

namespace quillon {

class CaptureSelectionButton : public IconLabelButton {
    Q_OBJECT

public:
    static constexpr int kIconSize = 16;

    struct Fields {
        std::function<void()> onPressed = {};
        bool expand = false;
    };

    explicit CaptureSelectionButton(QWidget* parent = nullptr);
    explicit CaptureSelectionButton(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

private:
    void restyle();

    Fields _fields;
    ListenerHandle _themeListener;
};

}  // namespace quillon
