// Reads selected text and identity through UI Automation: the text pattern of one element, of
// the focused element's ancestors inside the target window, or of the first text elements of a
// subtree; the value pattern; AutomationId and runtime id. Every read is empty when the system
// has no automation client. Platform thread.
#pragma once

#include "host/logic/selection/selection_system_api.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quillon::host {

class AutomationTextReader {
public:
    static constexpr std::size_t kMaxUnitsPerRange = 100000;
    static constexpr std::size_t kMaxAncestors = 12;
    static constexpr std::size_t kMaxSubtreeTextElements = 60;

    explicit AutomationTextReader(const SelectionSystemApi& api) : _api(api) {}

    // The selected ranges' text joined without a separator, as UTF-8; empty without a pattern.
    std::string textPatternSelection(const AutomationElement& element) const;
    // The first non-empty selection among the element and its control-view ancestors, walking
    // up while they stay inside `target`, and only when one of them has a window in `target`.
    std::string selectionFromFocusAncestors(const AutomationElement& element,
                                            WindowHandle target) const;
    std::string selectionFromSubtree(const AutomationElement& element) const;

    std::optional<ElementValue> value(const AutomationElement& element) const;
    std::string automationId(const AutomationElement& element) const;
    // Signed decimals joined by "," without spaces.
    std::string runtimeIdText(const AutomationElement& element) const;

private:
    bool windowInTarget(WindowHandle window, WindowHandle target) const;
    const SelectionSystemApi& _api;
};

}  // namespace quillon::host
