/*
 * Translates theme modes and panel presets to and from their stored names, works out panel sizes
 * and makes changed copies of the preferences record. Unknown names fall back to a default instead
 * of failing. For a panel size, a custom size takes precedence over the preset, and the work-area
 * limit is applied last. The functions share no mutable state.
 */
#include "app/features/preferences/ui_preferences.h"

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {
// A panel never grows past these shares of the work area.
constexpr double kMaxWorkAreaWidthShare = 0.72;
constexpr double kMaxWorkAreaHeightShare = 0.82;
}  // namespace

std::string themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return "light";
    case ThemeMode::dark:
        return "dark";
    case ThemeMode::system:
        break;
    }
    return "system";
}

ThemeMode themeModeFromName(std::string_view name) {
    if (name == "light") return ThemeMode::light;
    if (name == "dark") return ThemeMode::dark;
    return ThemeMode::system;
}

PanelSizePreset PanelSizePreset::fromId(std::string_view id) {
    for (const auto preset : all()) {
        if (PanelSizePreset(preset).id() == id) {
            return preset;
        }
    }
    return comfortable;
}

// fromId matches these texts, so changing one makes a preference stored under the old text read as
// comfortable.
std::string PanelSizePreset::id() const {
    switch (_value) {
    case compact:
        return "compact";
    case comfortable:
        return "comfortable";
    case wide:
        return "wide";
    case large:
        return "large";
    }
    return "comfortable";
}

QString PanelSizePreset::label() const {
    switch (_value) {
    case compact:
        return QStringLiteral("Compact");
    case comfortable:
        return QStringLiteral("Comfortable");
    case wide:
        return QStringLiteral("Wide");
    case large:
        return QStringLiteral("Large");
    }
    return QStringLiteral("Comfortable");
}

std::optional<QSizeF> PanelSizePreset::raisedSize() const {
    switch (_value) {
    case compact:
        return std::nullopt;
    case comfortable:
        return QSizeF(520, 720);
    case wide:
        return QSizeF(720, 720);
    case large:
        return QSizeF(900, 800);
    }
    return std::nullopt;
}

QSizeF resolveWorkspaceSize(QSizeF base, std::optional<QSizeF> custom, PanelSizePreset preset,
                            std::optional<QSizeF> workArea) {
    QSizeF target = base;
    if (custom) {
        target = *custom;
    } else if (const auto raised = preset.raisedSize()) {
        // A preset only enlarges: a base already larger in one dimension keeps that dimension.
        target = QSizeF(std::max(base.width(), raised->width()),
                        std::max(base.height(), raised->height()));
    }
    if (!workArea) {
        return target;
    }
    // Example: base 400 x 600, preset wide, work area 1000 x 800. The target is 720 x 720; the
    // limits are max(400, 720) = 720 and max(600, 656) = 656, so the result is 720 x 656. A custom
    // size smaller than the base is not raised to it.
    return QSizeF(
        std::min(target.width(), std::max(base.width(), kMaxWorkAreaWidthShare * workArea->width())),
        std::min(target.height(), std::max(base.height(), kMaxWorkAreaHeightShare * workArea->height())));
}

double clampUiScale(double scale) {
    // Tested first because NaN compares false with both bounds, so std::clamp would hand it back
    // unchanged.
    if (std::isnan(scale)) return 1.0;
    return std::clamp(scale, UiPreferences::kMinUiScale, UiPreferences::kMaxUiScale);
}

UiPreferences UiPreferences::copyWith(const Changes& changes) const {
    UiPreferences next = *this;
    if (changes.themeMode) next.themeMode = *changes.themeMode;
    if (changes.uiScale) next.uiScale = *changes.uiScale;
    if (changes.panelSize) next.panelSize = *changes.panelSize;
    // An empty optional means no change, so it cannot clear a size. The flag below does that, and
    // it comes last to win over a width or height given with it.
    if (changes.panelWidth) next.panelWidth = changes.panelWidth;
    if (changes.panelHeight) next.panelHeight = changes.panelHeight;
    if (changes.hotkey) next.hotkey = *changes.hotkey;
    if (changes.orbX) next.orbX = changes.orbX;
    if (changes.orbY) next.orbY = changes.orbY;
    if (changes.pinnedTools) next.pinnedTools = *changes.pinnedTools;
    if (changes.recentTools) next.recentTools = *changes.recentTools;
    if (changes.clearCustomPanelSize) {
        next.panelWidth.reset();
        next.panelHeight.reset();
    }
    return next;
}

std::optional<QSizeF> UiPreferences::customPanelSize() const {
    if (panelWidth && panelHeight) {
        return QSizeF(*panelWidth, *panelHeight);
    }
    return std::nullopt;
}

}  // namespace quillon
