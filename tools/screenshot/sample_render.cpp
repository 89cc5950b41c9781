#include "tools/screenshot/sample_render.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quillon::screenshot {

namespace {

// A sample with no content still gets a visible strip.
constexpr int kMinPanelHeight = 40;

}  // namespace

QSize scaledSampleSize(const SampleView& view, double uiScale) {
    const auto scale = [uiScale](int logical) { return static_cast<int>(std::lround(logical * uiScale)); };
    return {scale(view.width), view.height > 0 ? scale(view.height) : 0};
}

std::unique_ptr<QWidget> showSample(const SampleView& view, const Theme& theme) {
    Theme::setCurrent(theme);
    auto panel = std::make_unique<QWidget>();
    panel->setObjectName(QStringLiteral("screenshot-panel"));
    panel->setAttribute(Qt::WA_DontShowOnScreen);
    theme.applyTo(panel.get());
    panel->setAutoFillBackground(true);
    const QSize size = scaledSampleSize(view, theme.uiScale());
    // Built at its final width, so views that read their width while being built see it.
    panel->resize(size.width(), std::max(size.height(), kMinPanelHeight));
    view.build(panel.get());
    panel->setFixedWidth(size.width());
    int height = size.height();
    if (height <= 0) {
        const QLayout* layout = panel->layout();
        height = layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(size.width())
                                                       : panel->sizeHint().height();
    }
    panel->setFixedHeight(std::max(height, kMinPanelHeight));
    panel->show();
    // The focused field of a sample shows its focus ring only in the active window.
    QApplication::setActiveWindow(panel.get());
    // Three rounds: layouts settle, then queued shows and geometry updates land.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return panel;
}

std::optional<double> parsePixelRatio(QStringView text) {
    bool ok = false;
    const double ratio = text.trimmed().toDouble(&ok);
    if (!ok || text.trimmed() != text || !std::isfinite(ratio) || ratio < kMinPixelRatio || ratio > kMaxPixelRatio) {
        return std::nullopt;
    }
    return ratio;
}

}  // namespace quillon::screenshot
