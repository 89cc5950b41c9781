/*
 * Turns the base sizes below into a FloatingMetrics value and answers questions about it. scaled
 * clamps the scale once, multiplies each base by it and passes the panel sizes, but not the orb,
 * through resolveWorkspaceSize. panelSizeFor and reservedPanelSize then only read the finished
 * fields, so they do no scaling of their own and their answers already reflect the preset, custom
 * size and work area.
 */
#include "app/features/floating_ui/models/floating_metrics.h"

#include <algorithm>
#include <array>

namespace quillon {

namespace {

// Logical pixels at scale 1. If the clamp leaves a scale of 1.25 as it is, the orb becomes 70 by
// 70, the padding 22.5 and the gap 12.5.
constexpr QSizeF kOrbBase{56, 56};
constexpr QSizeF kMenuBase{320, 560};
constexpr QSizeF kWorkspaceBase{360, 560};
constexpr QSizeF kMeetingNotetakerBase{380, 640};
constexpr QSizeF kDataBase{440, 620};
constexpr QSizeF kPresentationsBase{400, 600};
constexpr QSizeF kDocumentsBase{420, 600};
constexpr QSizeF kResearchDesignBase{420, 600};
constexpr QSizeF kDocumentReviewBase{440, 620};
constexpr QSizeF kGrantsBase{440, 600};
constexpr QSizeF kResearchCommsBase{440, 600};
constexpr QSizeF kResearchProjectsBase{520, 680};
constexpr QSizeF kSettingsBase{320, 480};
constexpr double kPaddingBase = 18.0;
constexpr double kGapBase = 10.0;

}  // namespace

FloatingMetrics FloatingMetrics::scaled(double scale, PanelSizePreset panelSize, std::optional<QSizeF> workArea,
                                        std::optional<QSizeF> custom) {
    // Every size below is finite and of a size a screen can show, whatever scale was asked for.
    scale = clampUiScale(scale);
    // Captures by reference, so it must stay below the clamp: each panel then uses the clamped
    // scale, the same one the orb, padding and gap get.
    const auto panel = [&](QSizeF base) { return resolveWorkspaceSize(base * scale, custom, panelSize, workArea); };
    FloatingMetrics m;
    m.orb = kOrbBase * scale;
    m.menu = panel(kMenuBase);
    m.workspace = panel(kWorkspaceBase);
    m.meetingNotetaker = panel(kMeetingNotetakerBase);
    m.data = panel(kDataBase);
    m.presentations = panel(kPresentationsBase);
    m.documents = panel(kDocumentsBase);
    m.researchDesign = panel(kResearchDesignBase);
    m.documentReview = panel(kDocumentReviewBase);
    m.grants = panel(kGrantsBase);
    m.researchComms = panel(kResearchCommsBase);
    m.researchProjects = panel(kResearchProjectsBase);
    m.settings = panel(kSettingsBase);
    m.padding = kPaddingBase * scale;
    m.gap = kGapBase * scale;
    return m;
}

std::optional<QSizeF> FloatingMetrics::panelSizeFor(FloatingUiMode mode,
                                                    std::optional<AssistantCategory> category) const {
    // The category matters in this mode alone. Categories without a case here, such as writing and
    // askAi, leave the inner switch and get the workspace size from the outer one.
    if (mode == FloatingUiMode::selectionWorkbench && category) {
        switch (*category) {
        case AssistantCategory::data: return data;
        case AssistantCategory::presentations: return presentations;
        case AssistantCategory::documents: return documents;
        case AssistantCategory::researchDesign: return researchDesign;
        case AssistantCategory::documentReview: return documentReview;
        case AssistantCategory::grants: return grants;
        case AssistantCategory::researchComms: return researchComms;
        default: break;
        }
    }
    switch (mode) {
    case FloatingUiMode::collapsed: return std::nullopt;
    case FloatingUiMode::expanded: return menu;
    case FloatingUiMode::settings: return settings;
    case FloatingUiMode::meetingNotetaker: return meetingNotetaker;
    case FloatingUiMode::researchProjects: return researchProjects;
    case FloatingUiMode::selectionWorkbench:
    case FloatingUiMode::commandPalette:
    case FloatingUiMode::personalApps:
    case FloatingUiMode::catalogLab:
    case FloatingUiMode::usageMeter: return workspace;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new mode is left out.
    return workspace;
}

QSizeF FloatingMetrics::reservedPanelSize() const {
    // A new panel field has to be added here too, or the window would not reserve room for it.
    const std::array<QSizeF, 12> panels = {menu,          workspace, meetingNotetaker, data,
                                           presentations, documents, researchDesign,   documentReview,
                                           grants,        researchComms, researchProjects, settings};
    double width = 0;
    double height = 0;
    // Width and height are maximised apart and may come from different panels. With the bare base
    // sizes both come from researchProjects, 520 by 680.
    for (const auto& size : panels) {
        width = std::max(width, size.width());
        height = std::max(height, size.height());
    }
    return {width, height};
}

}  // namespace quillon
