// A navigation tile: a tappable OverlayCard (padding 8 left, 6 elsewhere) holding the icon
// badge, an 8-pixel gap and a column of the title (large label style, one line) and, only when
// not empty, the subtitle (small body style, on-surface-variant, one line).
//
// Stateless view: the owner applies new fields. Owned by its parent widget; UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QWidget>

#include <functional>

namespace quillon {

class ElidedLabel;
class OverlayCard;
class OverlayIconBadge;

class OverlayNavTile : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 8;

    struct Fields {
        QString title;
        QString subtitle;
        Icon icon = Icon::biotechOutlined;
        std::function<void()> onTap = {};
    };

    explicit OverlayNavTile(QWidget* parent = nullptr);
    explicit OverlayNavTile(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }
    OverlayCard* card() const { return _card; }
    ElidedLabel* titleLabel() const { return _title; }
    ElidedLabel* subtitleLabel() const { return _subtitle; }

private:
    Fields _fields;
    OverlayCard* _card = nullptr;
    QWidget* _content = nullptr;
    OverlayIconBadge* _badge = nullptr;
    ElidedLabel* _title = nullptr;
    ElidedLabel* _subtitle = nullptr;
};

}  // namespace quillon
