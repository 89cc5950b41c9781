/*
 * Shows one tool as a clickable list row. The child widgets are made once; apply() stores the
 * fields and restyle(), also run on a theme change, passes them on to icon, texts and check mark.
 * The selected look comes from two places: restyle() sets the icon colour, bold name and check
 * mark, while paintEvent draws the tint and the accent bar behind them.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/sheet_tool_row.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

SheetToolRow::SheetToolRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 8, 6);
    row->setSpacing(10);
    _icon = new QLabel(this);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    _name = new ElidedLabel(QString(), 1, this);
    _description = new ElidedLabel(QString(), 1, this);
    _description->setTextRole(&TextStyles::bodySmall);
    _description->setColorRole(&ColorScheme::onSurfaceVariant);
    text->addWidget(_name);
    text->addWidget(_description);
    row->addLayout(text, 1);
    _check = new QLabel(this);
    row->addWidget(_check, 0, Qt::AlignVCenter);
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    restyle();
}

void SheetToolRow::apply(Fields fields) {
    _fields = std::move(fields);
    // The hand cursor appears only when there is something to run, so a row applied without onTap
    // also looks inactive.
    setCursor(_fields.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(_fields.tool.name);
    restyle();
}

void SheetToolRow::restyle() {
    const Theme& theme = Theme::current();
    const ColorScheme& c = theme.colors();
    const int iconSide = theme.scaled(kIconSize);
    _icon->setFixedSize(iconSide, iconSide);
    _icon->setPixmap(Icons::pixmap(_fields.tool.icon, _fields.selected ? c.primary : c.onSurfaceVariant, iconSide,
                                   devicePixelRatioF()));
    TextStyle nameStyle = theme.text().bodyMedium;
    // Changes the local copy of the style, so unselected rows keep the theme's normal weight.
    if (_fields.selected) nameStyle.weight = QFont::Bold;
    _name->setTextStyle(nameStyle);
    _name->setText(_fields.tool.name);
    _description->setText(_fields.tool.description);
    const int checkSide = theme.scaled(kCheckSize);
    _check->setFixedSize(checkSide, checkSide);
    _check->setPixmap(Icons::pixmap(Icon::check, c.primary, checkSide, devicePixelRatioF()));
    // A hidden check mark takes no room in the layout, so the texts of an unselected row can use
    // its width.
    _check->setVisible(_fields.selected);
    update();
}

void SheetToolRow::paintEvent(QPaintEvent*) {
    // An unselected row paints no background and lets the list behind it show.
    if (!_fields.selected) return;
    const ColorScheme& c = Theme::current().colors();
    QPainter painter(this);
    QColor tint = c.primaryContainer;
    tint.setAlphaF(kTintOpacity);
    painter.fillRect(rect(), tint);
    // Painted after the tint, so the bar covers it with the full accent colour.
    painter.fillRect(QRect(0, 0, Theme::current().scaled(kAccentWidth), height()), c.primary);
}

void SheetToolRow::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Qt delivers the release to the widget that was pressed even when the pointer has left it;
    // the position check lets the user cancel a tap by dragging off the row.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // The tap may replace this row's fields (or the row itself): run a copy.
    auto onTap = _fields.onTap;
    if (onTap) onTap();
}

}  // namespace quillon
