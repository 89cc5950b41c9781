// An on/off switch in the theme's look: a rounded track with a thumb that sits right when on.
//
// It shows the value it was given and reports a click through `onChanged` with the new value;
// it does not change its value by itself (the owner applies the new state). Without `onChanged`
// it is disabled. Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"

#include <QAbstractButton>

#include <functional>

namespace quillon {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kTrackWidth = 44;
    static constexpr int kTrackHeight = 24;

    struct Fields {
        bool value = false;
        std::function<void(bool)> onChanged = {};
    };

    explicit ToggleSwitch(QWidget* parent = nullptr);
    explicit ToggleSwitch(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    bool value() const { return _fields.value; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Fields _fields;
    bool _hovered = false;
    ListenerHandle _themeListener;
};

}  // namespace quillon
