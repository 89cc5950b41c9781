/*
 * Scales a colour's existing alpha rather than replacing it: alpha 0.5 at opacity 0.5 gives 0.25,
 * clamped to 0 to 1.
 */
#include "app/features/floating_ui/widgets/color_scheme.h"

#include <algorithm>

namespace quillon {

QColor withOpacity(const QColor& color, double opacity) {
    QColor result = color;
    result.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return result;
}

}  // namespace quillon
