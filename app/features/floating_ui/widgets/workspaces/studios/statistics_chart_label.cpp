/*
 * Shows a PNG chart scaled to the label's width with rounded corners. setChart decodes and keeps
 * the full image, and place derives the shown pixmap from it for a new chart and on resize, so
 * repeated resizing does not degrade the picture.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/statistics_chart_label.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace quillon {

namespace {

QPixmap rounded(const QImage& image) {
    QPixmap out(image.size());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(image.size())), ChartLabel::kRadius, ChartLabel::kRadius);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, image);
    return out;
}

}  // namespace

ChartLabel::ChartLabel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChartLabel::setChart(const QByteArray& png) {
    if (png == _png) return;
    _png = png;
    _image = png.isEmpty() ? QImage() : QImage::fromData(png, "PNG");
    // Dropping the old pixmap makes place draw again; a new chart with the same shown size would
    // otherwise be skipped there.
    setPixmap(QPixmap());
    updateGeometry();
    place();
}

void ChartLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    place();
}

QSize ChartLabel::shownSize(int width) const {
    if (_image.isNull() || width <= 0) return QSize(0, 0);
    // A 1040 by 780 image gives 400 by 300 at width 400, and 520 by 390 at width 900, where
    // kMaxWidth caps it.
    const int shown = std::min({width, _image.width(), kMaxWidth});
    return QSize(shown, qRound(static_cast<double>(_image.height()) * shown / _image.width()));
}

void ChartLabel::place() {
    const QSize size = shownSize(width());
    if (size.isEmpty()) {
        if (!pixmap().isNull()) setPixmap(QPixmap());
        return;
    }
    if (pixmap().size() == size) return;
    setPixmap(rounded(_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

}  // namespace quillon
