// Reads the text the user selected in the application they were working in: picks the target
// window, finds the focused element, refuses password fields, then tries the strategies in a
// fixed order (Word or PowerPoint automation, the UI Automation text pattern three ways, the
// edit-control messages, and last a controlled copy through the clipboard) and decides how a
// later replacement will be attempted. Platform thread; a capture that reaches the clipboard
// copy blocks for up to a few seconds.
#pragma once

#include "host/logic/selection/captured_selection.h"
#include "host/logic/selection/selection_error.h"
#include "host/logic/selection/selection_system_api.h"

#include <optional>

namespace quillon::host {

class ForegroundTracker;

struct CaptureOutcome {
    std::optional<SelectionError> error;  // no_target, password or empty_selection
    CapturedSelection selection;          // filled when there is no error
};

class SelectionCapture {
public:
    static constexpr std::size_t kWindowTitleUnits = 512;
    static constexpr std::size_t kClassNameUnits = 256;
    static constexpr std::uint32_t kPasswordStyle = 0x20;  // ES_PASSWORD

    SelectionCapture(const SelectionSystemApi& api, const ForegroundTracker& foreground)
        : _api(api), _foreground(foreground) {}

    CaptureOutcome capture() const;

private:
    WindowHandle chooseTarget() const;
    AutomationElement findFocusedElement(WindowHandle target) const;
    bool isPasswordField(const AutomationElement& focused, WindowHandle focusWindow) const;
    WindowHandle editControlFor(WindowHandle focusWindow, WindowHandle target) const;

    const SelectionSystemApi& _api;
    const ForegroundTracker& _foreground;
};

}  // namespace quillon::host
