#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"

#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/shell/outset_paint_layer.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace quillon {

namespace {

constexpr double kBorderOpacity = 0.65;
// The shadow is smooth: it is computed at this share of the logical resolution.
constexpr double kShadowResolution = 0.5;

QPainterPath cardShape(QSizeF size) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), size), FloatingAssistantPanel::kCornerRadius,
                         FloatingAssistantPanel::kCornerRadius);
    return shape;
}

// The card's blurred shadow, `margin` wide on every side of a box of `size`: the blur of a box is
// the product of the blurs of its two extents, which stands in well for the rounded box at this
// blur. Kept for the last size and colour (the size changes only with a resize).
const QImage& shadowImage(QSize size, int margin, const QColor& color) {
    static QImage image;
    static QSize imageSize;
    static QRgb imageColor = 0;
    if (imageSize == size && imageColor == color.rgba() && !image.isNull()) return image;
    const double sigma = FloatingAssistantPanel::kShadowBlur * 0.57735 + 0.5;
    const auto profile = [&](int count, double from, double to) {
        std::vector<double> values(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const double t = (i + 0.5) / kShadowResolution - margin;
            values[static_cast<std::size_t>(i)] =
                0.5 * (std::erf((t - from) / (sigma * std::sqrt(2.0))) - std::erf((t - to) / (sigma * std::sqrt(2.0))));
        }
        return values;
    };
    const int w = static_cast<int>(std::ceil((size.width() + 2 * margin) * kShadowResolution));
    const int h = static_cast<int>(std::ceil((size.height() + 2 * margin) * kShadowResolution));
    const std::vector<double> across = profile(w, 0, size.width());
    const std::vector<double> down =
        profile(h, FloatingAssistantPanel::kShadowOffsetY, size.height() + FloatingAssistantPanel::kShadowOffsetY);
    image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    const double alpha = color.alphaF() * FloatingAssistantPanel::kShadowOpacity;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double a = alpha * across[static_cast<std::size_t>(x)] * down[static_cast<std::size_t>(y)];
            line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), static_cast<int>(std::lround(a * 255))));
        }
    }
    imageSize = size;
    imageColor = color.rgba();
    return image;
}

// The card's border, drawn over the content so the clipped corners keep a smooth edge.
class PanelBorder : public QWidget {
public:
    explicit PanelBorder(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(Theme::current().colors().outlineVariant, kBorderOpacity), 1));
        const double r = FloatingAssistantPanel::kCornerRadius;
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    }
};

}  // namespace

FloatingAssistantPanel::FloatingAssistantPanel(Actions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
    setAttribute(Qt::WA_TranslucentBackground);
    PanelMenu::markAsBounds(this);
    markAsWorkspaceHost(this);
    _handle = new PanelDragHandle({.onDragStart = _actions.onDragStart,
                                   .onDragUpdate = _actions.onDragUpdate,
                                   .onDragEnd = _actions.onDragEnd},
                                  this);
    _grip = new PanelResizeGrip(_actions.onResize, _actions.onResizeEnd, this);
    _grip->hide();
    _border = new PanelBorder(this);
    if (parent) {
        _shadow = new OutsetPaintLayer(this, kShadowMargin, [](QPainter& painter, QRect box) {
            const ColorScheme& colors = Theme::current().colors();
            const QColor shadow = colors.shadow.isValid() ? colors.shadow : QColor(Qt::black);
            const QImage& image = shadowImage(box.size(), kShadowMargin, shadow);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(box.adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin)), image);
        });
    }
}

FloatingAssistantPanel::~FloatingAssistantPanel() { delete _shadow; }

QWidget* FloatingAssistantPanel::shadowLayer() const { return _shadow; }

void FloatingAssistantPanel::setShowSizeControls(bool show) {
    if (show == _showSizeControls) return;
    _showSizeControls = show;
    _grip->setVisible(show);
    _handle->setTrailing(show ? _sizeMenuButton.data() : nullptr);
    _placeChildren();
}

void FloatingAssistantPanel::setSizeMenuButton(QWidget* button) {
    if (_sizeMenuButton && _sizeMenuButton != button) _sizeMenuButton->deleteLater();
    _sizeMenuButton = button;
    if (!button) return;
    button->setParent(_handle);
    button->hide();
    if (_showSizeControls) _handle->setTrailing(button);
}

void FloatingAssistantPanel::setContent(QWidget* content) {
    if (content == _content) return;
    if (_content) {
        // Later: the old content may be the sender of the click that changed the panel.
        _content->hide();
        _content->deleteLater();
    }
    _content = content;
    if (_content) {
        _content->setParent(this);
        _content->show();
    }
    _placeChildren();
}

void FloatingAssistantPanel::_placeChildren() {
    _handle->setGeometry(0, 0, width(), kDragBarHeight);
    _handle->setMask(QRegion(cardShape(size()).toFillPolygon().toPolygon()));
    if (_content) {
        const QRect box(0, kDragBarHeight, width(), std::max(0, height() - kDragBarHeight));
        _content->setGeometry(box);
        // Widgets cannot clip their children to a curve: the content is masked to the card's
        // shape (a square action bar must not poke out at the bottom corners).
        _content->setMask(QRegion(cardShape(size()).toFillPolygon().toPolygon()).translated(0, -kDragBarHeight));
    }
    _grip->move(width() - kGripSize - kGripInset, height() - kGripSize - kGripInset);
    _border->setGeometry(rect());
    // Above the content: the border, then the grip.
    _border->raise();
    _grip->raise();
    for (auto* menu : findChildren<PanelMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (menu->isOpen()) menu->raise();
    }
}

void FloatingAssistantPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeChildren();
}

void FloatingAssistantPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(cardShape(size()), Theme::current().colors().surface);
}

}  // namespace quillon
