// One hint line of a panel in the small body style: muted (on-surface-variant) or, for a
// failure, in the error colour. Wraps freely.
//
// Stateless view: the owner applies new fields. Owned by its parent widget; UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/base/elided_label.h"

namespace quillon {

class OverlayHint : public ElidedLabel {
    Q_OBJECT

public:
    struct Fields {
        QString text;
        bool isError = false;
    };

    explicit OverlayHint(QWidget* parent = nullptr);
    explicit OverlayHint(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

private:
    Fields _fields;
};

}  // namespace quillon
