// A small rounded badge holding an icon (radius 10, primary-container fill, padding 6, the icon
// in the on-primary-container colour): the mark beside a header's or a tile's title.
//
// Stateless view: the owner applies new fields. Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QWidget>

namespace quillon {

class OverlayIconBadge : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRadius = 10;
    static constexpr int kPadding = 6;

    struct Fields {
        Icon icon = Icon::biotechOutlined;
        double size = 16.0;
    };

    explicit OverlayIconBadge(QWidget* parent = nullptr);
    explicit OverlayIconBadge(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fields _fields;
    ListenerHandle _themeListener;
};

}  // namespace quillon
