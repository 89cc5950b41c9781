#include "app/features/floating_ui/widgets/base/content_scroll_area.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>

#include <algorithm>

namespace quillon {

ContentScrollArea::ContentScrollArea(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Transparent, so the card or panel behind shows through.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

void ContentScrollArea::setContent(QWidget* content) {
    if (QWidget* old = takeWidget()) {
        old->removeEventFilter(this);
        old->deleteLater();
    }
    if (content) {
        setWidget(content);
        // setWidget turns the background fill on; the card or panel behind must show through.
        content->setAutoFillBackground(false);
        content->installEventFilter(this);
    }
    updateGeometry();
}

void ContentScrollArea::setHeightLimits(int minimum, int maximum) {
    _min = std::max(0, minimum);
    _max = std::max(_min, maximum);
    updateGeometry();
}

int ContentScrollArea::contentHeightFor(int width) const {
    const QWidget* content = widget();
    if (!content) return 0;
    if (content->hasHeightForWidth()) return content->heightForWidth(width);
    if (const QLayout* layout = content->layout(); layout && layout->hasHeightForWidth()) {
        return layout->totalHeightForWidth(width);
    }
    return content->sizeHint().height();
}

QSize ContentScrollArea::sizeHint() const {
    const QWidget* content = widget();
    const int width = content ? content->sizeHint().width() : 0;
    // Measure at the width the content will really get, when known.
    const int measureWidth = viewport()->width() > 0 ? viewport()->width() : width;
    const int height = std::clamp(contentHeightFor(measureWidth), _min, _max);
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize ContentScrollArea::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    return {0, std::min(sizeHint().height(), _min + m.top() + m.bottom())};
}

bool ContentScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) {
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

bool ContentScrollArea::viewportEvent(QEvent* event) {
    // A content widget whose size hint changed asks its parent, the viewport, to lay out again.
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::viewportEvent(event);
}

void ContentScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // The content's height depends on the width it wraps at.
    updateGeometry();
}

}  // namespace quillon
