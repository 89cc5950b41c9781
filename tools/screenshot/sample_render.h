// How the screenshot tool draws a sample: the panel it is built in, at the size the application
// would give that panel at the theme's UI scale, laid out, shown off screen and made the active
// window (the offscreen platform never activates a window, and without that no field shows its
// focus ring). Also the reading of the tool's --pixel-ratio argument.
//
// UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/theme/theme.h"
#include "tools/screenshot/sample_views.h"

#include <QSize>
#include <QStringView>

#include <memory>
#include <optional>

class QWidget;

namespace quillon::screenshot {

// The device pixel ratios the tool draws at; anything else is refused.
inline constexpr double kMinPixelRatio = 0.5;
inline constexpr double kMaxPixelRatio = 4.0;

// The sample's own size (given at UI scale 1.0) times the UI scale, as the application sizes its
// panels; a height of 0 stays 0 (the content decides).
QSize scaledSampleSize(const SampleView& view, double uiScale);

// Sets `theme` as the current theme, builds the sample into a fresh panel and shows it, laid out
// and active. The panel is never on screen; grab() draws it.
std::unique_ptr<QWidget> showSample(const SampleView& view, const Theme& theme);

// The ratio written as a plain decimal number within the bounds above, or nothing.
std::optional<double> parsePixelRatio(QStringView text);

}  // namespace quillon::screenshot
