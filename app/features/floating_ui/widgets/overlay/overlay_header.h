// The header of a panel: a row of a compact Back button (back-arrow icon, tooltip "Back"), the
// icon badge, an 8-pixel gap, the title on one line in the small title style (cut with an
// ellipsis, taking the remaining width) and the trailing action views; under the row, only when
// a subtitle is given and not empty, the subtitle on at most two lines (small body style,
// on-surface-variant colour), lined up with the title and running to the right edge.
//
// Stateless view: the owner applies new fields, passing the same action widgets again (see
// OverlayChildList); without `onBack` the Back button is disabled. Owned by its parent widget;
// UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;
class QSpacerItem;
class QToolButton;

namespace quillon {

class ElidedLabel;
class OverlayIconBadge;

class OverlayHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBackIconSize = 18;
    static constexpr int kBackButtonSize = 34;
    static constexpr int kBadgeIconSize = 16;
    static constexpr int kTitleGap = 8;
    static constexpr int kPaddingX = 6;
    static constexpr int kPaddingTop = 2;

    struct Fields {
        QString title;
        Icon icon = Icon::biotechOutlined;
        std::function<void()> onBack = {};
        std::vector<QWidget*> actions = {};
        std::optional<QString> subtitle = std::nullopt;
    };

    explicit OverlayHeader(QWidget* parent = nullptr);
    explicit OverlayHeader(Fields fields, QWidget* parent = nullptr);
    ~OverlayHeader() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    QToolButton* backButton() const { return _back; }
    OverlayIconBadge* badge() const { return _badge; }
    ElidedLabel* titleLabel() const { return _title; }
    ElidedLabel* subtitleLabel() const { return _subtitle; }

private:
    void restyle();

    Fields _fields;
    QToolButton* _back = nullptr;
    OverlayIconBadge* _badge = nullptr;
    ElidedLabel* _title = nullptr;
    ElidedLabel* _subtitle = nullptr;
    QVBoxLayout* _column = nullptr;
    QSpacerItem* _titleGap = nullptr;
    QHBoxLayout* _subtitleRow = nullptr;
    QSpacerItem* _subtitleIndent = nullptr;
    std::unique_ptr<OverlayChildList> _actions;
    ListenerHandle _themeListener;
};

}  // namespace quillon
