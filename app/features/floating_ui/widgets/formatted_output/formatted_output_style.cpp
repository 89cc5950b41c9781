#include "app/features/floating_ui/widgets/formatted_output/formatted_output_style.h"

#include "app/features/floating_ui/widgets/theme/color_scheme.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QFontDatabase>

namespace quillon {

namespace {

constexpr double kFrameFillOpacity = 0.35;

}  // namespace

FormattedOutputStyle FormattedOutputStyle::fromTheme(const Theme& theme) {
    const ColorScheme& c = theme.colors();
    const TextStyles& t = theme.text();
    FormattedOutputStyle style;
    style.base = t.bodySmall;
    style.heading1 = t.titleSmall.withWeight(700);
    style.heading2 = t.bodyLarge.withWeight(700);
    style.heading3 = t.bodyMedium.withWeight(600);
    style.monospaceFamily = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    // Black at 0x1F on a light surface, its light counterpart on a dark one.
    style.codeMarkBackground = StateColors::forScheme(c).inlineCodeBackground;
    style.quoteBar = c.primary;
    style.frameBorder = theme.dividerColor();
    // Every generated scheme has the lowest container; an unset one falls back to the surface.
    style.frameFill = withOpacity(c.surfaceContainerLowest.isValid() ? c.surfaceContainerLowest : c.surface,
                                  kFrameFillOpacity);
    style.tableRule = theme.dividerColor();
    style.text = c.onSurface;
    style.selection = c.primary;
    style.selectedText = c.onPrimary;
    return style;
}

const TextStyle& FormattedOutputStyle::heading(int level) const {
    return level <= 1 ? heading1 : level == 2 ? heading2 : heading3;
}

QFont FormattedOutputStyle::monospaceFont() const {
    QFont font = base.font();
    font.setFamily(monospaceFamily);
    font.setStyleHint(QFont::Monospace);
    return font;
}

}  // namespace quillon
