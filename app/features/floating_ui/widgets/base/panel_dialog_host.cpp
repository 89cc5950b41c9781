/*
 * Keeps a stack of open dialogs, each a full-size scrim layer holding a rounded frame that holds
 * the content. open() pushes a layer, lays it out and shows it. Closing by value, scrim or Escape
 * goes through closeAt(), which pops layers from the top and runs their callbacks, while the
 * destructor runs the remaining callbacks itself. exec() wraps open() in a coroutine whose
 * callback stores the value and wakes the waiter from the event loop. Geometry is recomputed when
 * a dialog opens, when the panel is shown or resized, and when the theme changes.
 */
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace quillon {

namespace {

constexpr char kHostName[] = "panel-dialog-host";

// Shared by exec() and its close callback. `done` covers a dialog that closes before the task
// awaits: await_ready() then skips the suspension, `waiter` stays null and the timer has nothing
// to resume.
struct DialogWait {
    QVariant value;
    bool done = false;
    std::coroutine_handle<> waiter;
};

// Holds a plain pointer: the awaiting frame keeps the state alive (see app/core/kit/async.h).
struct DialogAwaiter {
    DialogWait* state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    void await_resume() const noexcept {}
};

// The rounded box a dialog's content sits in.
class DialogFrame : public QWidget {
public:
    DialogFrame(PanelDialogKind kind, QWidget* parent) : QWidget(parent), _kind(kind) {
        // paintShadow() reads this name to tell a sheet from a dialog, so changing it here alone
        // would give sheets the dialog's shadow.
        setObjectName(kind == PanelDialogKind::dialog ? QStringLiteral("panel-dialog")
                                                      : QStringLiteral("panel-bottom-sheet"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

protected:
    // Presses on the frame's own background stay in the dialog and never reach the scrim.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

    void paintEvent(QPaintEvent*) override {
        const ColorScheme& c = Theme::current().colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        if (_kind == PanelDialogKind::dialog) {
            shape.addRoundedRect(QRectF(rect()), Theme::kDialogRadius, Theme::kDialogRadius);
            painter.fillPath(shape, c.surfaceContainerHigh);
        } else {
            const double r = PanelDialogHost::kSheetRadius;
            // Rounded on top only: the box runs on below the bottom edge.
            shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
            painter.fillPath(shape, c.surfaceContainerLow);
        }
    }

private:
    PanelDialogKind _kind;
};

}  // namespace

// One open dialog: the scrim over the whole panel, which takes every press, and its frame.
class PanelDialogLayer : public QWidget {
public:
    PanelDialogLayer(PanelDialogHost* host, bool dismissible) : QWidget(host), _host(host), _dismissible(dismissible) {
        // The layer must be able to take focus itself, since open() gives it the keys when the
        // content accepts none.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const ColorScheme& c = Theme::current().colors();
        painter.fillRect(rect(), StateColors::forScheme(c).scrim);
        paintShadow(painter, c);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        // Presses inside the frame go to the frame; only the scrim itself dismisses.
        if (_dismissible && rect().contains(event->position().toPoint())) dismiss();
    }
    // Keys that the content leaves unhandled travel up the parents to here, so Escape also works
    // while a child of the content has the focus.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && _dismissible) {
            event->accept();
            dismiss();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }

private:
    // A soft shadow under the dialog lifts it off the dimmed panel: rings of the shadow colour,
    // fainter as they grow, offset downwards. A sheet rises from the bottom edge and casts it
    // upwards only.
    void paintShadow(QPainter& painter, const ColorScheme& c) {
        // The frame is the layer's one direct child, as the content is parented to the frame, so
        // the unnamed search finds it.
        const QWidget* frame = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        if (!frame || !frame->isVisible()) return;
        const bool sheet = frame->objectName() == QLatin1String("panel-bottom-sheet");
        const double radius = sheet ? PanelDialogHost::kSheetRadius : Theme::kDialogRadius;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF box = QRectF(frame->geometry()).translated(0, sheet ? -2 : 4);
        // Largest ring first: ring 6 spreads 12 pixels at opacity 0.22 / 6, about 0.037, and ring
        // 1 spreads 2 pixels at 0.22. The rings overlap, so the shade builds up towards the frame.
        for (int ring = kShadowRings; ring >= 1; --ring) {
            const double spread = ring * 2.0;
            painter.setBrush(withOpacity(c.shadow, kShadowOpacity / ring));
            painter.drawRoundedRect(box.adjusted(-spread, -spread, spread, spread + (sheet ? radius : 0)),
                                    radius + spread, radius + spread);
        }
    }

    static constexpr int kShadowRings = 6;
    static constexpr double kShadowOpacity = 0.22;

    void dismiss() {
        // The layer finds its place by pointer at the time of closing. One that has already been
        // popped but still awaits deletion finds no entry and does nothing.
        for (std::size_t i = 0; i < _host->_layers.size(); ++i) {
            if (_host->_layers[i].layer == this) {
                _host->closeAt(i, QVariant());
                return;
            }
        }
    }

    PanelDialogHost* _host;
    bool _dismissible;
};

PanelDialogHost::PanelDialogHost(QWidget* panel) : QWidget(panel), _panel(panel) {
    setObjectName(QLatin1String(kHostName));
    setAttribute(Qt::WA_NoSystemBackground);
    // Hidden until the first open(), or the empty host would lie over the panel and take its
    // presses.
    hide();
    panel->installEventFilter(this);
    _themeListener = Theme::listen([this](const Theme&) {
        relayout();
        update();
    });
}

PanelDialogHost::~PanelDialogHost() {
    // Every dialog still open ends as dismissed, so no awaiting task waits for ever.
    auto layers = std::move(_layers);
    // The stack is empty before any callback runs, so depth() and topContent() report no dialog
    // from inside one. The widgets are still there: QWidget's destructor deletes them as children
    // afterwards.
    _layers.clear();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (it->onClosed) it->onClosed(QVariant());
    }
}

PanelDialogHost* PanelDialogHost::forPanel(QWidget* panel) {
    if (!panel) return nullptr;
    // Searching the panel's direct children keeps to one host per panel, so all its dialogs share
    // one stack.
    for (QObject* child : panel->children()) {
        if (auto* host = qobject_cast<PanelDialogHost*>(child)) return host;
    }
    return new PanelDialogHost(panel);
}

PanelDialogHost* PanelDialogHost::of(const QWidget* inside) {
    for (const QWidget* w = inside; w; w = w->parentWidget()) {
        if (auto* host = qobject_cast<PanelDialogHost*>(const_cast<QWidget*>(w))) return host;
    }
    return nullptr;
}

// Finds the layer that is an ancestor of `inside`, which need not be the top one. A null widget,
// or one outside every layer, gives false and closes nothing.
bool PanelDialogHost::closeFrom(const QWidget* inside, const QVariant& value) {
    PanelDialogHost* host = of(inside);
    if (!host) return false;
    for (std::size_t i = 0; i < host->_layers.size(); ++i) {
        const QWidget* layer = host->_layers[i].layer;
        for (const QWidget* w = inside; w; w = w->parentWidget()) {
            if (w == layer) {
                host->closeAt(i, value);
                return true;
            }
        }
    }
    return false;
}

void PanelDialogHost::open(QWidget* content, PanelDialogOptions options, OnClosed onClosed) {
    auto* layer = new PanelDialogLayer(this, options.dismissible);
    auto* frame = new DialogFrame(options.kind, layer);
    // Adding the content to the layout makes the frame its parent, so deleting the layer later
    // deletes the content too.
    if (content) frame->layout()->addWidget(content);
    // Pushed before relayout(), which only places layers in the stack, so the new one has its
    // geometry before it is shown.
    _layers.push_back(Layer{layer, frame, content, options, std::move(onClosed)});
    relayout();
    show();
    raise();
    layer->show();
    layer->raise();
    frame->show();
    // Keys go to the top dialog (Escape dismisses) without activating the window.
    if (content && content->focusPolicy() != Qt::NoFocus) {
        content->setFocus(Qt::OtherFocusReason);
    } else {
        layer->setFocus(Qt::OtherFocusReason);
    }
}

// The state is shared because the callback and its timer may outlive this frame, while the frame's
// own copy keeps the awaiter's plain pointer valid.
QCoro::Task<QVariant> PanelDialogHost::exec(QWidget* content, PanelDialogOptions options) {
    auto state = std::make_shared<DialogWait>();
    open(content, options, [state](const QVariant& value) {
        state->value = value;
        state->done = true;
        // From the event loop, so the closing press (or the destructor) finishes first.
        QTimer::singleShot(0, [state] {
            // The handle is cleared before resuming, so it is used once. The timer has no context
            // object and thus still fires after the host is destroyed.
            if (auto h = std::exchange(state->waiter, nullptr)) h.resume();
        });
    });
    co_await DialogAwaiter{state.get()};
    // The host may be gone by now, so nothing after the await touches its members.
    QVariant result = state->value;
    co_return result;
}

void PanelDialogHost::close(const QVariant& value) {
    if (!_layers.empty()) closeAt(_layers.size() - 1, value);
}

// Pops from the top down to `index`, and only the layer at `index` gets `value`. With three
// dialogs open, closeAt(0, v) closes 2 and 1 with an empty value, then 0 with v. An index past the
// end does nothing.
void PanelDialogHost::closeAt(std::size_t index, const QVariant& value) {
    while (index < _layers.size()) {
        Layer layer = std::move(_layers.back());
        _layers.pop_back();
        const bool target = _layers.size() == index;
        // The pointer is null if the widget was deleted elsewhere. Deletion is deferred because
        // dismiss() gets here from the layer's own mouse or key handler, which must still return
        // into a live object.
        if (layer.layer) {
            layer.layer->hide();
            layer.layer->deleteLater();
        }
        // Done before the callback, so the callback already finds the panel uncovered when the
        // last dialog closes.
        if (_layers.empty()) hide();
        if (layer.onClosed) layer.onClosed(target ? value : QVariant());
    }
}

QWidget* PanelDialogHost::topContent() const {
    return _layers.empty() ? nullptr : _layers.back().content.data();
}

QWidget* PanelDialogHost::topFrame() const {
    return _layers.empty() ? nullptr : _layers.back().frame.data();
}

bool PanelDialogHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _panel && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) relayout();
    return QWidget::eventFilter(watched, event);
}

void PanelDialogHost::relayout() {
    if (!_panel) return;
    setGeometry(_panel->rect());
    for (const Layer& layer : _layers) placeLayer(layer);
}

void PanelDialogHost::placeLayer(const Layer& layer) {
    if (!layer.layer || !layer.frame) return;
    layer.layer->setGeometry(rect());
    const PanelDialogOptions& o = layer.options;
    QWidget* frame = layer.frame;
    // Wrapped text gets taller as the box gets narrower, so the height is asked for at the final
    // width when the layout supports that.
    const auto heightFor = [frame](int width) {
        const QLayout* l = frame->layout();
        return l->hasHeightForWidth() ? l->totalHeightForWidth(width) : l->totalSizeHint().height();
    };
    if (o.kind == PanelDialogKind::dialog) {
        const int room = width() - o.insets.left() - o.insets.right();
        // In a panel of 400 by 600 with the default insets, `room` is 356. Content that wants 480
        // gets 356; content that wants 120 is widened to 200 and placed at x = 22 + 156 / 2 = 100.
        // A height of 300 is centred in the 544 left, at y = 150.
        const int w = std::max(0, std::min({o.maxWidth, room, std::max(frame->layout()->totalSizeHint().width(), 0)}));
        const int frameWidth = std::max(w, std::min(room, 200));
        const int maxHeight = height() - o.insets.top() - o.insets.bottom();
        const int h = std::max(0, std::min(heightFor(frameWidth), maxHeight));
        const int x = o.insets.left() + (room - frameWidth) / 2;
        const int y = o.insets.top() + (maxHeight - h) / 2;
        frame->setGeometry(x, y, frameWidth, h);
    } else {
        const int w = std::min(o.maxWidth, width());
        // A panel 600 high allows 337, the share being less than 600 - 28. In one only 40 high the
        // top inset decides instead: 12 against 22.
        const int maxHeight = std::min(static_cast<int>(height() * kSheetMaxHeightShare), height() - o.insets.top());
        const int h = std::max(0, std::min(heightFor(w), maxHeight));
        frame->setGeometry((width() - w) / 2, height() - h, w, h);
    }
}

}  // namespace quillon
