// SheetSelectedToolBar: the bar above the spreadsheet workspace's tool list that names the
// chosen tool: a tinted, outlined box with the tool's icon, the caption "Selected tool" over
// the tool's name (bold, one line) and a check mark.
//
// Stateless view: the owner applies the tool. Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/spreadsheet/sheet_tool.h"

#include <QWidget>

class QLabel;

namespace quillon {

class ElidedLabel;

class SheetSelectedToolBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIconSize = 20;
    static constexpr int kRadius = 10;
    static constexpr double kTintOpacity = 0.45;

    explicit SheetSelectedToolBar(QWidget* parent = nullptr);

    void apply(SheetTool tool);
    const SheetTool& tool() const { return _tool; }
    ElidedLabel* nameLabel() const { return _name; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    SheetTool _tool;
    QLabel* _icon = nullptr;
    ElidedLabel* _caption = nullptr;
    ElidedLabel* _name = nullptr;
    QLabel* _check = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
