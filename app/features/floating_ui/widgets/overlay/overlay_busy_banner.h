// The banner above a panel's action bar while work is under way: 8 pixels below what precedes
// it, a rounded box (radius 12, primary container at 45 %, primary border at 18 %) with a
// spinner and the busy label with cycling dots. When not visible it is hidden and takes no
// space; owners pass their busy flag.
//
// Stateless view: the owner applies new fields. Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"

#include <QWidget>

namespace quillon {

class OverlayBusyLabel;
class Spinner;

class OverlayBusyBanner : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTopGap = 8;
    static constexpr int kRadius = 12;
    static constexpr double kFillOpacity = 0.45;
    static constexpr double kBorderOpacity = 0.18;
    static constexpr int kSpinnerSize = 16;
    static constexpr int kSpinnerGap = 10;

    struct Fields {
        QString label;
        bool visible = false;
    };

    explicit OverlayBusyBanner(QWidget* parent = nullptr);
    explicit OverlayBusyBanner(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }
    OverlayBusyLabel* busyLabel() const { return _label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    Fields _fields;
    Spinner* _spinner = nullptr;
    OverlayBusyLabel* _label = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
