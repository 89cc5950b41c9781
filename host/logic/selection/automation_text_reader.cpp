/*
 * Reads text and identity from automation elements through _api and converts what it gets to
 * UTF-8. The two searches, up through the ancestors and down through the subtree, hand their
 * candidates in order to textPatternSelection, and the first one with text wins. Nothing is
 * cached, so each public method checks the element and the client again before asking.
 */
#include "host/logic/selection/automation_text_reader.h"

#include "host/logic/selection/selection_text.h"
#include "host/logic/selection/window_activator.h"

#include <vector>

namespace quillon::host {

// The root of `window` is compared with `target` as given, so callers pass a root window as the
// target.
bool AutomationTextReader::windowInTarget(WindowHandle window, WindowHandle target) const {
    return window != 0 && WindowActivator(_api).rootOrSelf(window) == target;
}

std::string AutomationTextReader::textPatternSelection(const AutomationElement& element) const {
    if (!element || !_api.automationAvailable()) return {};
    const auto ranges = _api.selectedTextRanges(element, kMaxUnitsPerRange);
    if (!ranges) return {};
    std::string joined;
    for (const std::u16string& range : *ranges) joined += toUtf8(range);
    return joined;
}

std::string AutomationTextReader::selectionFromFocusAncestors(const AutomationElement& element,
                                                              WindowHandle target) const {
    if (!element || !_api.automationAvailable()) return {};
    ParentLookup lookup = _api.controlViewParent(element);
    // Without a walker there are no ancestors to vouch for the element, so its own window must lie
    // in the target.
    if (lookup.kind == ParentLookup::Kind::noWalker) {
        return windowInTarget(_api.elementWindow(element), target) ? textPatternSelection(element)
                                                                   : std::string();
    }
    std::vector<AutomationElement> collected;
    bool anyInTarget = false;
    AutomationElement current = element;
    while (collected.size() < kMaxAncestors) {
        const WindowHandle window = _api.elementWindow(current);
        // An element without a window of its own (0) is collected but proves nothing. If the
        // element and its parent give 0 and the grandparent's window is in the target, all three
        // are collected and searched.
        if (window != 0) {
            // A window outside the target ends the walk before that ancestor is collected; the
            // elements below it stay candidates.
            if (!windowInTarget(window, target)) break;
            anyInTarget = true;
        }
        collected.push_back(current);
        if (lookup.kind != ParentLookup::Kind::parent || !lookup.parent) break;
        current = lookup.parent;
        // The twelfth element ends the loop, so its parent is not looked up.
        if (collected.size() < kMaxAncestors) lookup = _api.controlViewParent(current);
    }
    // Text is read only after the walk, so nothing is taken from elements that no window tied to
    // the target.
    if (!anyInTarget) return {};
    for (const AutomationElement& candidate : collected) {
        std::string text = textPatternSelection(candidate);
        if (!text.empty()) return text;
    }
    return {};
}

std::string AutomationTextReader::selectionFromSubtree(const AutomationElement& element) const {
    if (!element || !_api.automationAvailable()) return {};
    for (const AutomationElement& candidate :
         _api.textElementsInSubtree(element, kMaxSubtreeTextElements)) {
        std::string text = textPatternSelection(candidate);
        if (!text.empty()) return text;
    }
    return {};
}

std::optional<ElementValue> AutomationTextReader::value(const AutomationElement& element) const {
    if (!element || !_api.automationAvailable()) return std::nullopt;
    return _api.elementValue(element);
}

std::string AutomationTextReader::automationId(const AutomationElement& element) const {
    if (!element || !_api.automationAvailable()) return {};
    const std::optional<std::u16string> id = _api.elementAutomationId(element);
    return id ? toUtf8(*id) : std::string();
}

std::string AutomationTextReader::runtimeIdText(const AutomationElement& element) const {
    if (!element || !_api.automationAvailable()) return {};
    std::string text;
    for (const std::int32_t part : _api.elementRuntimeId(element)) {
        // Empty text marks the first part, since a converted number is never empty: parts 42 and
        // -7 give "42,-7".
        if (!text.empty()) text += ',';
        text += std::to_string(part);
    }
    return text;
}

}  // namespace quillon::host
