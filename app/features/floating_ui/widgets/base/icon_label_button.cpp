#include "app/features/floating_ui/widgets/base/icon_label_button.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace quillon {

IconLabelButton::IconLabelButton(QWidget* parent) : QPushButton(parent) {}

IconLabelButton::IconLabelButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

int IconLabelButton::iconGap() {
    return Theme::current().scaled(kIconGap);
}

QSize IconLabelButton::contentSize() const {
    const QFontMetricsF metrics(font());
    const bool hasIcon = !icon().isNull();
    // Rounded up and one over: eliding measures in fractions and would cut a label given exactly
    // its rounded width.
    const int textWidth = text().isEmpty() ? 0 : static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 1;
    int width = textWidth;
    if (hasIcon) width += iconSize().width() + (text().isEmpty() ? 0 : iconGap());
    return {width, std::max(hasIcon ? iconSize().height() : 0, static_cast<int>(std::ceil(metrics.height())))};
}

QSize IconLabelButton::around(QSize content) const {
    // The frame the style draws round the content (padding and border), measured the way the
    // content is placed when painting, so the label is never cut at the size asked for.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, 1000, 1000);
    const QRect inside = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    return content + QSize(option.rect.width() - inside.width(), option.rect.height() - inside.height());
}

QSize IconLabelButton::sizeHint() const {
    return around(contentSize());
}

QSize IconLabelButton::minimumSizeHint() const {
    // Room for the icon and an ellipsis: a squeezed row cuts the label rather than overflowing.
    const QFontMetrics metrics(font());
    const int iconWidth = icon().isNull() ? 0 : iconSize().width() + iconGap();
    return around(QSize(iconWidth + metrics.horizontalAdvance(QStringLiteral("\u2026")), contentSize().height()));
}

void IconLabelButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    QStyleOptionButton bevel = option;
    bevel.icon = QIcon();
    bevel.text.clear();
    painter.drawControl(QStyle::CE_PushButton, bevel);

    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QSize wanted = contentSize();
    const bool hasIcon = !icon().isNull();
    const int iconPart = hasIcon ? iconSize().width() + (text().isEmpty() ? 0 : iconGap()) : 0;
    // Centred as one group; when short of room, the label gives way.
    const int width = std::min(wanted.width(), contents.width());
    int x = contents.left() + (contents.width() - width) / 2;
    if (hasIcon) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QRect iconBox(QPoint(x, contents.top() + (contents.height() - iconSize().height()) / 2), iconSize());
        icon().paint(&painter, iconBox, Qt::AlignCenter, mode);
        x += iconPart;
    }
    if (text().isEmpty()) return;
    const QRect textBox(x, contents.top(), std::max(0, contents.right() + 1 - x), contents.height());
    const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width());
    style()->drawItemText(&painter, textBox, Qt::AlignLeft | Qt::AlignVCenter, option.palette, isEnabled(), shown,
                          QPalette::ButtonText);
}

}  // namespace quillon
