#include "app/features/floating_ui/widgets/formatted_output/formatted_output_scroll_area.h"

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
    _lowerBound = {};
    // setWidget turns the background fill on; the frame or panel behind must show through.
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
    fitContent();
    updateGeometry();
}

void FormattedOutputScrollArea::setMaximumContentHeight(int maximum) {
    _max = std::max(0, maximum);
    _lowerBound = {};
    updateGeometry();
}

void FormattedOutputScrollArea::contentChanged() {
    _lowerBound = {};
    fitContent();
    updateGeometry();
}

void FormattedOutputScrollArea::contentGrew() {
    fitContent();
    updateGeometry();
}

void FormattedOutputScrollArea::noteHeight(int width, int height) const {
    if (_lowerBound.width != width || _lowerBound.height < height) _lowerBound = {width, height};
}

bool FormattedOutputScrollArea::knownTallerThan(int width, int height) const {
    return _lowerBound.width == width && _lowerBound.height > height;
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
    const int frame = m.top() + m.bottom();
    if (_max < kNoLimit && knownTallerThan(inner, _max)) return _max + frame;
    const int full = std::max(0, this->width() - m.left() - m.right());
    if (inner == full && knownTallerThan(inner, std::max(0, height() - frame))) {
        // The owner gave less room than the content needs at this width, so the bar is shown and
        // the content is laid out beside it: answer its height there, which is at least the one
        // at the full width and so leaves the owner's choice as it is, and costs no layout of
        // every text at the full width.
        const int beside = std::max(0, full - verticalScrollBar()->sizeHint().width());
        return std::min(contentHeightFor(beside), _max) + frame;
    }
    const int content = contentHeightFor(inner);
    noteHeight(inner, content);
    return std::min(content, _max) + frame;
}

QSize FormattedOutputScrollArea::sizeHint() const {
    const QWidget* content = widget();
    const int w = width() > 0 ? width() : (content ? content->sizeHint().width() : 0);
    return {w, heightForWidth(w)};
}

QSize FormattedOutputScrollArea::minimumSizeHint() const { return {0, 0}; }

void FormattedOutputScrollArea::fitContent() {
    QWidget* content = widget();
    if (!content || _fitting) return;
    _fitting = true;
    const QMargins m = contentsMargins();
    const int full = std::max(0, width() - m.left() - m.right());
    const int room = std::max(0, height() - m.top() - m.bottom());
    const int beside = std::max(0, full - verticalScrollBar()->sizeHint().width());
    int w = beside;
    int h = 0;
    if (knownTallerThan(full, room)) {
        h = contentHeightFor(beside);
    } else {
        w = full;
        h = contentHeightFor(full);
        noteHeight(full, h);
        if (h > room) {
            w = beside;
            h = contentHeightFor(beside);
        }
    }
    if (content->size() != QSize(w, h)) content->resize(w, h);
    _fitting = false;
}

bool FormattedOutputScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        fitContent();
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

void FormattedOutputScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fitContent();
}

}  // namespace quillon
