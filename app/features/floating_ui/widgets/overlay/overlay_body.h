// A child view padded by given insets.
//
// Stateless view: the owner applies new fields, passing the same child widget again. Owned by
// its parent widget; UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"

#include <QMargins>
#include <QWidget>

class QVBoxLayout;

namespace quillon {

class OverlayBody : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QWidget* child = nullptr;
        QMargins padding = QMargins();
    };

    explicit OverlayBody(QWidget* parent = nullptr);
    explicit OverlayBody(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

private:
    Fields _fields;
    QVBoxLayout* _layout = nullptr;
    OverlayChildList _child;
};

}  // namespace quillon
