// SheetToolRow: one row of the spreadsheet workspace's tool list: the tool's icon, its name on
// one line (bold when selected) over its description on one line (muted), and a check mark when
// selected; a selected row has a tinted background and an accent bar on its left edge. A click
// released inside the row runs `onTap`; without one the row takes no taps.
//
// Stateless view: the owner applies new fields. Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/spreadsheet/sheet_tool.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace quillon {

class ElidedLabel;

class SheetToolRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIconSize = 18;
    static constexpr int kCheckSize = 16;
    static constexpr int kAccentWidth = 3;
    static constexpr double kTintOpacity = 0.55;

    struct Fields {
        SheetTool tool;
        bool selected = false;
        std::function<void()> onTap = {};
    };

    explicit SheetToolRow(QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }
    ElidedLabel* nameLabel() const { return _name; }
    ElidedLabel* descriptionLabel() const { return _description; }
    QLabel* checkMark() const { return _check; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void restyle();

    Fields _fields;
    QLabel* _icon = nullptr;
    ElidedLabel* _name = nullptr;
    ElidedLabel* _description = nullptr;
    QLabel* _check = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
