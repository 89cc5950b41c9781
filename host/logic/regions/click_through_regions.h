// The clickable rectangles the application publishes and the window regions built from them:
// the main window and the engine's child window take the shape of the orb and the open panel so
// every click elsewhere reaches the application underneath. Owned by HostWindowChannel; used on
// the platform thread. The application publishes after every frame, so an unchanged publication
// must not touch the windows.
#pragma once

#include "host/logic/regions/region_hit_test.h"
#include "host/logic/regions/region_shape.h"
#include "host/logic/regions/region_system.h"

#include <vector>

namespace quillon::host {

class ClickThroughRegions {
public:
    // `window` is the main window, 0 when there is none (nothing is then applied).
    ClickThroughRegions(WindowId window, RegionSystem system);

    // Replaces the rectangles (physical pixels, main client coordinates) and applies them.
    void setRegions(std::vector<HostRect> regions);
    // Brings the window regions in line with the rectangles.
    void applyRegions();
    // The region for the current rectangles moved by `offset`, at the window's DPI.
    std::optional<RegionShape> buildRegion(RegionOffset offset) const;
    RegionHit hitTest(std::int32_t clientX, std::int32_t clientY) const;

    const std::vector<HostRect>& regions() const { return _regions; }
    bool regionApplied() const { return _regionApplied; }
    WindowId regionChild() const { return _regionChild; }
    const std::vector<HostRect>& appliedRegions() const { return _appliedRegions; }

private:
    RegionMetrics currentMetrics() const;

    WindowId _window;
    RegionSystem _system;
    std::vector<HostRect> _regions;
    bool _regionApplied = false;
    WindowId _regionChild = 0;
    std::vector<HostRect> _appliedRegions;
};

}  // namespace quillon::host
