#include "app/features/floating_ui/widgets/base/sideways_scroll_area.h"

#include <QEvent>
#include <QScrollBar>

namespace quillon {

SidewaysScrollArea::SidewaysScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

void SidewaysScrollArea::setContent(QWidget* content) {
    _content = content;
    setWidget(content);
    // setWidget turns the background fill on; the view behind must show through.
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
    updateGeometry();
}

bool SidewaysScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // A scroll area does not pass on a change of its content's size, and this one's height
    // follows it: without this the column keeps the old height (cells grow when polished).
    if (watched == _content && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) {
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

int SidewaysScrollArea::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    if (_content == nullptr) return m.top() + m.bottom();
    const QSize content = _content->sizeHint();
    // The scroll bar takes room under the rows only when the content is wider than the view.
    const bool scrolls = content.width() > width - m.left() - m.right();
    const int bar = scrolls ? horizontalScrollBar()->sizeHint().height() : 0;
    return content.height() + bar + m.top() + m.bottom();
}

QSize SidewaysScrollArea::sizeHint() const {
    const QMargins m = contentsMargins();
    const int contentWidth = (_content ? _content->sizeHint().width() : 0) + m.left() + m.right();
    return {contentWidth, heightForWidth(contentWidth)};
}

QSize SidewaysScrollArea::minimumSizeHint() const { return {0, heightForWidth(0)}; }

}  // namespace quillon
