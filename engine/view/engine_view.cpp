#include "engine/view/engine_view.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace quillon::engine {

EngineView::EngineView(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

EngineView::~EngineView() = default;

void EngineView::setWindowFlagsLive(Qt::WindowFlags flags) {
    if (flags == windowFlags()) {
        return;
    }
    if (QWindow* native = windowHandle(); native != nullptr && testAttribute(Qt::WA_WState_Created)) {
        overrideWindowFlags(flags);
        native->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
}

void EngineView::setWindowFlagLive(Qt::WindowType flag, bool on) {
    Qt::WindowFlags next = windowFlags();
    next.setFlag(flag, on);
    setWindowFlagsLive(next);
}

void EngineView::setNextFrameCallback(std::function<void()> callback) {
    _nextFrame = std::move(callback);
    update();
}

bool EngineView::event(QEvent* event) {
    // Each child is watched from the moment it arrives: a child shown for the first time sizes
    // itself to its hint after it was polished, so it is fitted again once it is shown.
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            child->installEventFilter(this);
        }
    }
    return QWidget::event(event);
}

bool EngineView::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Resize) && watched->parent() == this) {
        auto* child = static_cast<QWidget*>(watched);
        if (!child->isWindow() && child->geometry() != rect()) {
            child->setGeometry(rect());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EngineView::paintEvent(QPaintEvent* /*event*/) {
    // Nothing of its own to paint: the translucent background stays clear under the children.
    Q_EMIT framePainted();
    if (_nextFrame) {
        QTimer::singleShot(0, this, [this] {
            if (auto callback = std::exchange(_nextFrame, nullptr)) {
                callback();
            }
        });
    }
}

void EngineView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _fitChildren();
}

void EngineView::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        Q_EMIT closed();
    }
}

void EngineView::_fitChildren() {
    for (QObject* object : children()) {
        if (auto* child = qobject_cast<QWidget*>(object); child != nullptr && !child->isWindow()) {
            child->setGeometry(rect());
        }
    }
}

}  // namespace quillon::engine
