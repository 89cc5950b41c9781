// FloatingMetrics: the sizes of the floating window's parts (orb, every panel, the padding
// around them and the gap between them) at the user's UI scale, with the panel sizes resolved
// by the workspace size preset, the custom size and the work area; and the rule that picks the
// panel size for a mode and category.
//
// A plain value in logical pixels, made afresh on every layout pass and every build of the
// assistant view. Pure; any thread.
#pragma once

#include "app/features/floating_ui/models/assistant_category.h"
#include "app/features/floating_ui/models/floating_ui_mode.h"
#include "app/features/preferences/ui_preferences.h"

#include <QSizeF>

#include <optional>

namespace quillon {

struct FloatingMetrics {
    QSizeF orb;
    QSizeF menu;
    QSizeF workspace;
    QSizeF meetingNotetaker;
    QSizeF data;
    QSizeF presentations;
    QSizeF documents;
    QSizeF researchDesign;
    QSizeF documentReview;
    QSizeF grants;
    QSizeF researchComms;
    QSizeF researchProjects;
    QSizeF settings;
    // Around orb and panel, forming the window.
    double padding = 18.0;
    // Between orb and panel.
    double gap = 10.0;

    // Every base size times `scale`; the panel sizes (not the orb) then go through
    // resolveWorkspaceSize with the custom size, the preset and the work area.
    static FloatingMetrics scaled(double scale, PanelSizePreset panelSize = PanelSizePreset::comfortable,
                                  std::optional<QSizeF> workArea = std::nullopt,
                                  std::optional<QSizeF> custom = std::nullopt);

    // The painted panel's size; absent for `collapsed`.
    std::optional<QSizeF> panelSizeFor(FloatingUiMode mode, std::optional<AssistantCategory> category) const;

    // The largest width and, separately, the largest height of the twelve panel sizes: what the
    // window keeps so that it never grows when another panel opens.
    QSizeF reservedPanelSize() const;

    bool operator==(const FloatingMetrics&) const = default;
};

}  // namespace quillon
