// CommandPaletteRow: one row of the command palette's list: a badge, the title, a subtitle
// under it and, for context tools, a trailing pin button (filled while the tool is pinned,
// outlined otherwise; its tooltip says what a press does, "Unpin" or "Pin"). A tap anywhere
// else on the row runs its action.
//
// Stateless view: the owner applies new fields, so the palette reuses its rows from one routing
// to the next. Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace quillon {

class ElidedLabel;
class OverlayCard;
class OverlayIconBadge;

class CommandPaletteRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBadgeIconSize = 16;
    static constexpr int kPinIconSize = 18;
    static constexpr int kPinButtonSize = 32;
    static constexpr int kGap = 10;

    struct Fields {
        Icon icon = Icon::autoAwesome;
        QString title = {};
        QString subtitle = {};
        // Absent: no pin button.
        std::optional<bool> pinned = std::nullopt;
        std::function<void()> onTap = {};
        std::function<void()> onPin = {};
    };

    explicit CommandPaletteRow(QWidget* parent = nullptr);
    ~CommandPaletteRow() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    OverlayCard* card() const { return _card; }
    ElidedLabel* titleLabel() const { return _title; }
    ElidedLabel* subtitleLabel() const { return _subtitle; }
    QToolButton* pinButton() const { return _pin; }

private:
    void restyle();

    Fields _fields;
    OverlayCard* _card = nullptr;
    OverlayIconBadge* _badge = nullptr;
    ElidedLabel* _title = nullptr;
    ElidedLabel* _subtitle = nullptr;
    QToolButton* _pin = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
