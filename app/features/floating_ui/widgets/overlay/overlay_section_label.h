// A section caption in the theme's large label style; wraps when long.
//
// Stateless view: the owner applies new fields. Owned by its parent widget; UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/base/elided_label.h"

namespace quillon {

class OverlaySectionLabel : public ElidedLabel {
    Q_OBJECT

public:
    struct Fields {
        QString text;
    };

    explicit OverlaySectionLabel(QWidget* parent = nullptr);
    explicit OverlaySectionLabel(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
};

}  // namespace quillon
