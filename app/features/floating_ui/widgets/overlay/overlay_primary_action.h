// The primary button of a panel's action bar: a filled button (tonal on request) with an
// optional icon and a label. While busy it shows the busy label with a spinner and cycling
// dots and is disabled, whatever its action; without an action it is disabled too.
//
// Stateless view: the owner applies new fields; the identity key becomes the object name.
// Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QPushButton>

#include <functional>
#include <optional>

class QLabel;

namespace quillon {

class ElidedLabel;
class OverlayBusyLabel;

class OverlayPrimaryAction : public QPushButton {
    Q_OBJECT

public:
    static constexpr int kIconSize = 16;
    static constexpr int kIconGap = 6;

    struct Fields {
        QString label;
        QString busyLabel;
        std::function<void()> onPressed = {};
        bool busy = false;
        bool tonal = false;
        std::optional<Icon> icon = std::nullopt;
        // The identity key (object name); left unchanged when empty.
        QString key = {};
    };

    explicit OverlayPrimaryAction(QWidget* parent = nullptr);
    explicit OverlayPrimaryAction(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }
    OverlayBusyLabel* busyContent() const { return _busy; }
    // The label as shown while not busy.
    ElidedLabel* labelContent() const { return _label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void restyle();

    Fields _fields;
    QWidget* _idle = nullptr;
    QLabel* _icon = nullptr;
    ElidedLabel* _label = nullptr;
    OverlayBusyLabel* _busy = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
