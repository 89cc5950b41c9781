#include "app/features/floating_ui/widgets/theme/theme_cross_fade.h"

#include <QBackingStore>
#include <QEvent>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillon {

namespace {

// Logical pixels of one band copied or painted a turn: a small part of a frame even on a full
// workspace, the first touch of its fresh memory included.
constexpr int kBandHeight = 100;
// Logical pixels given back a frame: the views repaint them.
constexpr int kRevealHeight = 200;

}  // namespace

ThemeCrossFade::ThemeCrossFade(QWidget* view) : QWidget(view) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Opaque, so the views beneath paint nothing while covered; it writes every pixel it covers,
    // transparent ones included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    if (view) view->installEventFilter(this);
}

bool ThemeCrossFade::begin() {
    QWidget* view = parentWidget();
    // The old picture is still the one on screen: the capture goes on.
    if (_capturing) return true;
    if (_covering) {
        // A change during a change starts from the blend on screen, made in place of the old
        // picture: the new one is painted again over the same memory.
        if (_blend > 0.0 && prepared()) {
            QPainter mix(&_from);
            mix.setCompositionMode(QPainter::CompositionMode_Source);
            mix.setOpacity(_blend);
            mix.drawImage(QPointF(0, 0), _to);
        }
        _blend = 0.0;
        _preparedRows = 0;
        _revealedRows = 0;
        setGeometry(view->rect());
        raise();
        update();
        return true;
    }
    const QImage* shown = windowPixels();
    if (!shown) return false;
    const double ratio = shown->devicePixelRatio();
    const bool wholeRatio = ratio == std::round(ratio);
    // Fresh memory, touched a band a turn: the first touch of a page costs more than copying it.
    _from = QImage(_area.size(), shown->format());
    _from.setDevicePixelRatio(ratio);
    _to = QImage(_area.size(), shown->format());
    _to.setDevicePixelRatio(ratio);
    _ratio = ratio;
    _rows = _area.height();
    _capturedRows = 0;
    _preparedRows = 0;
    _revealedRows = 0;
    // Bands end on whole logical pixels, so each band's edge pixels are painted once.
    _bandRows = wholeRatio ? kBandHeight * static_cast<int>(ratio) : _rows;
    _revealRows = wholeRatio ? kRevealHeight * static_cast<int>(ratio) : _rows;
    _blend = 0.0;
    _capturing = true;
    return true;
}

const QImage* ThemeCrossFade::windowPixels() {
    QWidget* view = parentWidget();
    if (!view || !view->isVisible() || view->width() <= 0 || view->height() <= 0) return nullptr;
    QWidget* top = view->window();
    QBackingStore* store = top->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return nullptr;
    const auto* shown = static_cast<const QImage*>(device);
    if (shown->depth() != 32) return nullptr;
    const double ratio = shown->devicePixelRatio();
    const QPoint origin = view->mapTo(top, QPoint(0, 0));
    // At a ratio that is not a whole number a view inside the window starts part of the way into
    // a device pixel, and its picture would not line up with the window's.
    if (ratio < 1.0 || (ratio != std::round(ratio) && origin != QPoint(0, 0))) return nullptr;
    const QRect area(QPoint(static_cast<int>(std::lround(origin.x() * ratio)), static_cast<int>(std::lround(origin.y() * ratio))),
                     QSize(static_cast<int>(std::ceil(view->width() * ratio)), static_cast<int>(std::ceil(view->height() * ratio))));
    if (!shown->rect().contains(area)) return nullptr;
    // A capture under way goes on only over the same pixels.
    if (_capturing && (area != _area || shown->format() != _from.format())) return nullptr;
    _area = area;
    return shown;
}

bool ThemeCrossFade::captureStep() {
    if (_covering) return true;
    if (!_capturing) return false;
    const QImage* shown = windowPixels();
    if (!shown) {
        // The window went, or changed size or place: nothing is covered yet, nothing to give back.
        cancel();
        return false;
    }
    const int first = _capturedRows;
    const int end = std::min(_rows, first + _bandRows);
    const auto rowBytes = static_cast<std::size_t>(_area.width()) * 4;
    for (int y = first; y < end; ++y) {
        std::memcpy(_from.scanLine(y), shown->constScanLine(_area.top() + y) + static_cast<std::ptrdiff_t>(_area.left()) * 4,
                    rowBytes);
    }
    _capturedRows = end;
    if (_capturedRows < _rows) return false;
    _capturing = false;
    _covering = true;
    setGeometry(parentWidget()->rect());
    raise();
    show();
    update();
    return true;
}

bool ThemeCrossFade::prepareStep() {
    if (!_covering) return false;
    if (prepared()) return true;
    QWidget* view = parentWidget();
    const int first = _preparedRows;
    const int end = std::min(_rows, first + _bandRows);
    const int top = static_cast<int>(std::floor(first / _ratio));
    const int bottom = static_cast<int>(std::ceil(end / _ratio));
    const QRect band(0, top, view->width(), bottom - top);
    // The views paint over transparent pixels in a translucent window, as in the store.
    for (int y = first; y < end; ++y) std::memset(_to.scanLine(y), 0, static_cast<std::size_t>(_to.bytesPerLine()));
    // render() leaves out what lies beneath an opaque child, as a repaint of the window does: the
    // cover stops being opaque for the painting and draws nothing into it.
    _painting = true;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    view->render(&_to, band.topLeft(), QRegion(band), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    _painting = false;
    _preparedRows = end;
    if (prepared()) update();
    return prepared();
}

void ThemeCrossFade::setBlend(double t) {
    const double blend = std::clamp(t, 0.0, 1.0);
    if (blend == _blend) return;
    _blend = blend;
    if (_covering && prepared()) update();
}

bool ThemeCrossFade::revealStep() {
    if (!_covering) return true;
    QWidget* view = parentWidget();
    // Only the new picture shows from here: the bands given back are what the views paint.
    _blend = 1.0;
    _revealedRows = std::min(_rows, _revealedRows + _revealRows);
    const int covered = _rows - _revealedRows;
    if (covered <= 0 || !view) {
        cancel();
        return true;
    }
    // A shorter cover exposes only the band below it to a repaint.
    setGeometry(0, 0, view->width(), static_cast<int>(std::ceil(covered / _ratio)));
    return false;
}

void ThemeCrossFade::cancel() {
    _capturing = false;
    _covering = false;
    hide();
    _from = QImage();
    _to = QImage();
    _rows = 0;
    _preparedRows = 0;
    _revealedRows = 0;
}

void ThemeCrossFade::paintEvent(QPaintEvent*) {
    if (_painting || !_covering) return;
    QPainter painter(this);
    // Source with an opacity mixes linearly, the pixels' alpha included.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!prepared()) {
        painter.drawImage(QPointF(0, 0), _from);
        return;
    }
    // The new picture over the old one at the blend's opacity: the same steps as a change
    // during a change folds the blend into the old picture with, so it starts from these pixels.
    if (_blend < 1.0) painter.drawImage(QPointF(0, 0), _from);
    if (_blend > 0.0) {
        painter.setOpacity(_blend);
        painter.drawImage(QPointF(0, 0), _to);
    }
}

bool ThemeCrossFade::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (_covering || _capturing)) {
        switch (event->type()) {
            // The pictures are of the old size.
            case QEvent::Resize: cancel(); break;
            // A child added later would lie above the cover.
            case QEvent::ChildAdded: raise(); break;
            default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillon
