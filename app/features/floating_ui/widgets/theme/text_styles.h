// The named text styles of the window's theme: the fifteen styles of the Material 3 type scale
// (display, headline, title, body and label, each large, medium and small), multiplied by the
// user's UI scale so that a change of the scale resizes every text at once.
//
// Plain values; any thread builds them, but `font()` reads the application font, so fonts are
// made on the UI thread.
#pragma once

#include <QColor>
#include <QFont>

#include <optional>

namespace quillon {

struct TextStyle {
    // Font size and line height in logical pixels (already scaled).
    double size = 14.0;
    double lineHeight = 20.0;
    // 400 regular, 500 medium, 600 semi-bold, 700 bold.
    int weight = 400;
    // Extra space between letters, logical pixels.
    double letterSpacing = 0.0;
    // When absent the view draws the text in its own default colour.
    std::optional<QColor> color;

    // The application's font family at this size and weight.
    QFont font() const;
    TextStyle withColor(const QColor& value) const;
    TextStyle withWeight(int value) const;
    // Size and line height multiplied by `factor`; spacing and colour kept.
    TextStyle scaled(double factor) const;

    bool operator==(const TextStyle&) const = default;
};

struct TextStyles {
    TextStyle displayLarge;
    TextStyle displayMedium;
    TextStyle displaySmall;
    TextStyle headlineLarge;
    TextStyle headlineMedium;
    TextStyle headlineSmall;
    TextStyle titleLarge;
    TextStyle titleMedium;
    TextStyle titleSmall;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    TextStyle labelLarge;
    TextStyle labelMedium;
    TextStyle labelSmall;

    // The type scale at UI scale `uiScale` (1.0 gives the base sizes; non-positive or non-finite
    // scales are taken as 1.0).
    static TextStyles forScale(double uiScale);

    bool operator==(const TextStyles&) const = default;
};

}  // namespace quillon
