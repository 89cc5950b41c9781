/*
 * Remembers which rectangles and child window were last applied and calls the region system only
 * when a change calls for it. setRegions stores the new rectangles and runs applyRegions, which
 * clears, skips or rebuilds the shapes. Hit tests read the current rectangles, even if applying
 * them failed.
 */
#include "host/logic/regions/click_through_regions.h"

#include <utility>

namespace quillon::host {

ClickThroughRegions::ClickThroughRegions(WindowId window, RegionSystem system)
    : _window(window), _system(std::move(system)) {}

void ClickThroughRegions::setRegions(std::vector<HostRect> regions) {
    _regions = std::move(regions);
    applyRegions();
}

RegionMetrics ClickThroughRegions::currentMetrics() const {
    return regionMetrics(_system.windowDpi(), _regions.size() == 1);
}

std::optional<RegionShape> ClickThroughRegions::buildRegion(RegionOffset offset) const {
    return buildRegionShape(_regions, offset, currentMetrics());
}

void ClickThroughRegions::applyRegions() {
    if (_window == 0) {
        return;
    }
    const WindowId child = _system.firstChild();
    if (_regions.empty()) {
        // With no region applied there is nothing to clear, so repeated empty publications make no
        // window calls.
        if (!_regionApplied) {
            return;
        }
        _system.setWindowRegion(_window, nullptr);
        if (child != 0) {
            _system.setWindowRegion(child, nullptr);
        }
        _regionApplied = false;
        _regionChild = 0;
        _appliedRegions.clear();
        return;
    }
    // The child is compared too, because a new child window needs the shape even when the
    // rectangles are the same.
    if (_regionApplied && child == _regionChild && _regions == _appliedRegions) {
        return;
    }
    const RegionMetrics metrics = currentMetrics();
    const std::optional<RegionShape> mainShape =
        buildRegionShape(_regions, _system.clientOffsetInWindow(), metrics);
    // Returning before the state is recorded makes the next call try again, even with unchanged
    // rectangles.
    if (!mainShape || !_system.setWindowRegion(_window, &*mainShape)) {
        return;
    }
    if (child != 0) {
        const RegionOffset origin = _system.childOriginInClient(child);
        // The negated origin turns client coordinates into the child's own: a child at (0, 30)
        // gets the rectangles moved up by 30.
        const std::optional<RegionShape> childShape =
            buildRegionShape(_regions, RegionOffset{-origin.dx, -origin.dy}, metrics);
        // A child that refuses its region keeps its old one; the main window's shape decides
        // where clicks go through, so the new state is recorded all the same.
        if (childShape) {
            _system.setWindowRegion(child, &*childShape);
        }
    }
    _regionApplied = true;
    _regionChild = child;
    _appliedRegions = _regions;
}

RegionHit ClickThroughRegions::hitTest(std::int32_t clientX, std::int32_t clientY) const {
    return hitTestRegions(_regions, clientX, clientY);
}

}  // namespace quillon::host
