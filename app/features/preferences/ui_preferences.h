// What the user chooses about the assistant's look and behaviour, as one immutable record, plus
// the workspace size presets and the rule that turns a preset, a custom size and the work area
// into a panel size.
//
// `UiPreferences` is a value: the preferences controller replaces it as a whole on every change
// and views read the copy they were given. Pure data and functions; any thread.
#pragma once

#include "app/features/preferences/hotkey_binding.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

enum class ThemeMode { system, light, dark };

// "system", "light", "dark".
std::string themeModeName(ThemeMode mode);
// "light" and "dark" exactly; anything else (other letter case included) is system.
ThemeMode themeModeFromName(std::string_view name);

// A workspace size preset. Usable like an enum (`PanelSizePreset::wide`, switch), with its
// stored id, its label and the size it raises every panel to.
class PanelSizePreset {
public:
    enum Value { compact, comfortable, wide, large };

    constexpr PanelSizePreset(Value value = comfortable) : _value(value) {}
    constexpr operator Value() const { return _value; }

    // All presets in their order.
    static constexpr std::array<Value, 4> all() { return {compact, comfortable, wide, large}; }
    // The preset whose id equals the text exactly; comfortable for anything else.
    static PanelSizePreset fromId(std::string_view id);

    // "compact", "comfortable", "wide", "large".
    std::string id() const;
    // "Compact", "Comfortable", "Wide", "Large".
    QString label() const;
    // The size every panel is raised to, per dimension, before the work-area cap (logical
    // pixels, not multiplied by the UI scale); absent for compact, which keeps the base sizes.
    std::optional<QSizeF> raisedSize() const;

private:
    Value _value;
};

// The size of a panel of base size `base` (already scaled): the custom size when given, else
// the preset's size; within a work area never wider than 72 % nor taller than 82 % of it, and
// never smaller than the base on account of the work area.
QSizeF resolveWorkspaceSize(QSizeF base, std::optional<QSizeF> custom, PanelSizePreset preset,
                            std::optional<QSizeF> workArea);

struct UiPreferences {
    static constexpr int kMaxPinnedTools = 12;
    static constexpr int kMaxRecentTools = 8;
    // The text-size range the settings slider offers. A scale from anywhere else (an edited
    // file, a caller) is held to it: 1000 would make a window tens of thousands of pixels wide,
    // 1e308 one of no size at all.
    static constexpr double kMinUiScale = 0.9;
    static constexpr double kMaxUiScale = 1.3;

    ThemeMode themeMode = ThemeMode::system;
    double uiScale = 1.0;
    PanelSizePreset panelSize = PanelSizePreset::comfortable;
    std::optional<double> panelWidth;
    std::optional<double> panelHeight;
    HotkeyBinding hotkey;
    std::optional<double> orbX;
    std::optional<double> orbY;
    // Most recently pinned first.
    QStringList pinnedTools;
    // Newest first.
    QStringList recentTools;

    // The fields a copy changes; a field left empty keeps its value.
    struct Changes {
        std::optional<ThemeMode> themeMode = std::nullopt;
        std::optional<double> uiScale = std::nullopt;
        std::optional<PanelSizePreset> panelSize = std::nullopt;
        std::optional<double> panelWidth = std::nullopt;
        std::optional<double> panelHeight = std::nullopt;
        std::optional<HotkeyBinding> hotkey = std::nullopt;
        std::optional<double> orbX = std::nullopt;
        std::optional<double> orbY = std::nullopt;
        std::optional<QStringList> pinnedTools = std::nullopt;
        std::optional<QStringList> recentTools = std::nullopt;
        // Makes panelWidth and panelHeight absent, whatever was given for them.
        bool clearCustomPanelSize = false;
    };
    UiPreferences copyWith(const Changes& changes) const;

    // (panelWidth, panelHeight) when both are present.
    std::optional<QSizeF> customPanelSize() const;

    bool operator==(const UiPreferences&) const = default;
};

// The scale held to [kMinUiScale, kMaxUiScale]; NaN, which has no place in the range, gives 1.0.
double clampUiScale(double scale);

}  // namespace quillon
