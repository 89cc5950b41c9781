/*
 * Lays one child inside a padded frame and paints the frame's rounded outline itself. A theme
 * change only asks for a repaint, which is enough because paintEvent reads the divider colour
 * afresh and keeps no copy of it.
 */
#include "app/features/floating_ui/widgets/workspaces/research/research_output_box.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quillon {

ResearchOutputBox::ResearchOutputBox(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(0);
    layout->addWidget(child);
    _themeListener = Theme::listen([this](const Theme&) { update(); });
}

void ResearchOutputBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Theme::paintRoundedBox(painter, QRectF(rect()), kRadius, Qt::transparent, Theme::current().dividerColor());
}

}  // namespace quillon
