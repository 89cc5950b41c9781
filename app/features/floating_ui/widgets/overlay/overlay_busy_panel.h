// A whole-panel loading state: centred, with 24 pixels of padding, a 28-pixel spinner, a
// 14-pixel gap and the busy label with cycling dots in the small title style and the
// on-surface-variant colour.
//
// Stateless view: the owner applies new fields. Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"

#include <QWidget>

class QSpacerItem;

namespace quillon {

class OverlayBusyLabel;
class Spinner;


class OverlayBusyPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 24;
    static constexpr int kSpinnerSize = 28;
    static constexpr double kSpinnerStroke = 2.5;
    static constexpr int kGap = 14;

    struct Fields {
        QString label;
    };

    explicit OverlayBusyPanel(QWidget* parent = nullptr);
    explicit OverlayBusyPanel(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }
    OverlayBusyLabel* busyLabel() const { return _label; }

private:
    void restyle();

    Fields _fields;
    Spinner* _spinner = nullptr;
    OverlayBusyLabel* _label = nullptr;
    QSpacerItem* _gap = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
