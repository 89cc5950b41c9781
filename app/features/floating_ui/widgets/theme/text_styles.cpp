/*
 * Builds the type scale from unscaled literals, passing each through `scaled` with one checked
 * factor, and makes a QFont only when `font()` is called; the modifiers return changed copies, so
 * a shared style stays as it was.
 */
#include "app/features/floating_ui/widgets/theme/text_styles.h"

#include <QGuiApplication>

#include <cmath>

namespace quillon {

namespace {

constexpr TextStyle base(double size, double lineHeight, int weight, double letterSpacing) {
    return TextStyle{.size = size, .lineHeight = lineHeight, .weight = weight, .letterSpacing = letterSpacing, .color = std::nullopt};
}

}  // namespace

// A size of 8.25 (11 at scale 0.75) becomes 8 pixels; the floor of 1 is there because QFont
// rejects pixel sizes of zero or less. Line height and colour have no place in a QFont, so they
// are not carried over.
QFont TextStyle::font() const {
    QFont result = QGuiApplication::font();
    // Whole pixels: fractional point sizes would depend on the screen's logical DPI.
    result.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    result.setWeight(static_cast<QFont::Weight>(weight));
    // Absolute spacing adds pixels; as a percentage, 0.5 would squeeze the letters together.
    result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return result;
}

TextStyle TextStyle::withColor(const QColor& value) const {
    TextStyle copy = *this;
    copy.color = value;
    return copy;
}

TextStyle TextStyle::withWeight(int value) const {
    TextStyle copy = *this;
    copy.weight = value;
    return copy;
}

// Factors compound on an already scaled style, and `factor` is not checked here.
TextStyle TextStyle::scaled(double factor) const {
    TextStyle copy = *this;
    copy.size *= factor;
    copy.lineHeight *= factor;
    return copy;
}

TextStyles TextStyles::forScale(double uiScale) {
    // NaN, infinity, zero and negatives fall back to 1.0, the same rule the Theme constructor
    // applies to its own scale, so text and paddings agree.
    const double s = (std::isfinite(uiScale) && uiScale > 0.0) ? uiScale : 1.0;
    // At 1.5, bodyLarge becomes size 24 and line height 36, with spacing still 0.5.
    return TextStyles{
        .displayLarge = base(57, 64, 400, -0.25).scaled(s),
        .displayMedium = base(45, 52, 400, 0).scaled(s),
        .displaySmall = base(36, 44, 400, 0).scaled(s),
        .headlineLarge = base(32, 40, 400, 0).scaled(s),
        .headlineMedium = base(28, 36, 400, 0).scaled(s),
        .headlineSmall = base(24, 32, 400, 0).scaled(s),
        .titleLarge = base(22, 28, 400, 0).scaled(s),
        .titleMedium = base(16, 24, 500, 0.15).scaled(s),
        .titleSmall = base(14, 20, 500, 0.1).scaled(s),
        .bodyLarge = base(16, 24, 400, 0.5).scaled(s),
        .bodyMedium = base(14, 20, 400, 0.25).scaled(s),
        .bodySmall = base(12, 16, 400, 0.4).scaled(s),
        .labelLarge = base(14, 20, 500, 0.1).scaled(s),
        .labelMedium = base(12, 16, 500, 0.5).scaled(s),
        .labelSmall = base(11, 16, 500, 0.5).scaled(s),
    };
}

}  // namespace quillon
