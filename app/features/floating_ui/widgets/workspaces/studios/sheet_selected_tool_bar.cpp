/*
 * Shows the chosen tool in a tinted box. The constructor builds the row of icon, texts and check
 * mark once; apply() stores another tool, and both it and the theme listener end in restyle(),
 * which sets everything that depends on tool or theme. The box itself is drawn in paintEvent,
 * behind the child widgets.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/sheet_selected_tool_bar.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

SheetSelectedToolBar::SheetSelectedToolBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    _icon = new QLabel(this);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    _caption = new ElidedLabel(QStringLiteral("Selected tool"), 1, this);
    _caption->setTextRole(&TextStyles::labelSmall);
    _caption->setColorRole(&ColorScheme::onSurfaceVariant);
    _name = new ElidedLabel(QString(), 1, this);
    text->addWidget(_caption);
    text->addWidget(_name);
    row->addLayout(text, 1);
    _check = new QLabel(this);
    row->addWidget(_check, 0, Qt::AlignVCenter);
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    // Sets the first sizes, colours and check mark without waiting for a tool or a theme change.
    restyle();
}

void SheetSelectedToolBar::apply(SheetTool tool) {
    _tool = std::move(tool);
    restyle();
}

void SheetSelectedToolBar::restyle() {
    const Theme& theme = Theme::current();
    const ColorScheme& c = theme.colors();
    const int side = theme.scaled(kIconSize);
    _icon->setFixedSize(side, side);
    // Drawn for the screen's pixel ratio at the same scaled side as the label, so the icon fills
    // it and stays sharp.
    _icon->setPixmap(Icons::pixmap(_tool.icon, c.primary, side, devicePixelRatioF()));
    _name->setTextStyle(theme.text().titleSmall.withWeight(QFont::Bold));
    _name->setText(_tool.name);
    _check->setFixedSize(side, side);
    _check->setPixmap(Icons::pixmap(Icon::checkCircleOutline, c.primary, side, devicePixelRatioF()));
    update();
}

void SheetSelectedToolBar::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::current().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = c.primaryContainer;
    // The alpha is set on a local copy, so the theme's own colour stays as it is.
    tint.setAlphaF(kTintOpacity);
    // Half a pixel in on each side keeps the outline from being cut off at the widget's edge.
    Theme::paintRoundedBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, tint, c.primary);
}

}  // namespace quillon
