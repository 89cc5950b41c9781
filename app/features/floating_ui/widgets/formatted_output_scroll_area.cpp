/*
 * Sizes a scrolled content widget by hand and tells the surrounding layout how tall the area wants
 * to be. New content, a reported change, a layout request from the content and a resize of the
 * area all lead to fitContent; all but the resize also call updateGeometry, so that the parent
 * layout asks for the height again.
 */
#include "app/features/floating_ui/widgets/formatted_output_scroll_area.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>

#include <algorithm>

namespace quillon {

FormattedOutputScrollArea::FormattedOutputScrollArea(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Transparent, so the frame or panel behind shows through.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

void FormattedOutputScrollArea::setContent(QWidget* content) {
    setWidget(content);
    // setWidget turns the background fill on; the frame or panel behind must show through.
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
    fitContent();
    updateGeometry();
}

void FormattedOutputScrollArea::setMaximumContentHeight(int maximum) {
    _max = std::max(0, maximum);
    updateGeometry();
}

void FormattedOutputScrollArea::contentChanged() {
    fitContent();
    updateGeometry();
}

int FormattedOutputScrollArea::contentHeightFor(int width) const {
    const QWidget* content = widget();
    if (!content) return 0;
    if (content->hasHeightForWidth()) return content->heightForWidth(width);
    return content->layout() ? content->layout()->totalHeightForWidth(width) : content->sizeHint().height();
}

int FormattedOutputScrollArea::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int inner = std::max(0, width - m.left() - m.right());
    // The limit bounds the content alone, margins come on top: limit 300, content 500 and margins
    // of 1 above and below give 302.
    return std::min(contentHeightFor(inner), _max) + m.top() + m.bottom();
}

QSize FormattedOutputScrollArea::sizeHint() const {
    const QWidget* content = widget();
    const int w = width() > 0 ? width() : (content ? content->sizeHint().width() : 0);
    return {w, heightForWidth(w)};
}

QSize FormattedOutputScrollArea::minimumSizeHint() const { return {0, 0}; }

void FormattedOutputScrollArea::fitContent() {
    QWidget* content = widget();
    // A call that arrives while the content is being measured or resized returns at once, so
    // fitting never nests.
    if (!content || _fitting) return;
    _fitting = true;
    const QMargins m = contentsMargins();
    // Taken from the area's own size, as the viewport's shrinks while the scroll bar shows and
    // would tie the result to the previous fit.
    const int full = std::max(0, width() - m.left() - m.right());
    const int room = std::max(0, height() - m.top() - m.bottom());
    int w = full;
    int h = contentHeightFor(w);
    // In a room of 400 by 300 with a bar 12 wide, content 350 tall at 400 is measured again and
    // laid out at 388.
    if (h > room) {
        w = std::max(0, full - verticalScrollBar()->sizeHint().width());
        h = contentHeightFor(w);
    }
    if (content->size() != QSize(w, h)) content->resize(w, h);
    _fitting = false;
}

bool FormattedOutputScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        fitContent();
        updateGeometry();
    }
    // The base class must still see the event: it follows the content's resizes to update the
    // scroll bars.
    return QScrollArea::eventFilter(watched, event);
}

void FormattedOutputScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fitContent();
}

}  // namespace quillon
