#include "host/logic/selection/selection_capture.h"

#include "host/logic/selection/automation_text_reader.h"
#include "host/logic/selection/clipboard_copier.h"
#include "host/logic/selection/edit_control_reader.h"
#include "host/logic/selection/foreground_tracker.h"
#include "host/logic/selection/selection_text.h"
#include "host/logic/selection/window_activator.h"

namespace quillon::host {
namespace {

// While the copy runs, clicks and focus must reach the target, not the topmost host window.
class HostPassThroughGuard {
public:
    explicit HostPassThroughGuard(const SelectionSystemApi& api)
        : _api(api), _saved(api.beginHostPassThrough()) {}
    ~HostPassThroughGuard() { _api.endHostPassThrough(_saved); }
    HostPassThroughGuard(const HostPassThroughGuard&) = delete;
    HostPassThroughGuard& operator=(const HostPassThroughGuard&) = delete;

private:
    const SelectionSystemApi& _api;
    std::uint64_t _saved;
};

}  // namespace

WindowHandle SelectionCapture::chooseTarget() const {
    WindowHandle target = _api.foregroundWindow();
    if (target == 0 || _foreground.isHostWindow(target)) target = _foreground.remembered();
    if (target == 0 || _foreground.isHostWindow(target) || !_api.isWindow(target)) return 0;
    return target;
}

AutomationElement SelectionCapture::findFocusedElement(WindowHandle target) const {
    if (!_api.automationAvailable()) return {};
    const AutomationElement windowElement = _api.elementForWindow(target);
    if (windowElement) {
        if (AutomationElement focused = _api.focusedInSubtree(windowElement)) return focused;
    }
    if (AutomationElement focused = _api.focusedElement()) {
        const WindowHandle window = _api.elementWindow(focused);
        if (window != 0 && WindowActivator(_api).rootOrSelf(window) == target) return focused;
    }
    return windowElement;
}

bool SelectionCapture::isPasswordField(const AutomationElement& focused,
                                       WindowHandle focusWindow) const {
    if (focused && _api.elementIsPassword(focused)) return true;
    return focusWindow != 0 && isEditLikeClass(_api.windowClassName(focusWindow, kClassNameUnits)) &&
           (_api.windowStyle(focusWindow) & kPasswordStyle) != 0;
}

WindowHandle SelectionCapture::editControlFor(WindowHandle focusWindow, WindowHandle target) const {
    const auto editLike = [&](WindowHandle window) {
        return window != 0 && isEditLikeClass(_api.windowClassName(window, kClassNameUnits));
    };
    if (editLike(focusWindow)) return focusWindow;
    if (editLike(target)) return target;
    for (const WindowHandle child : _api.descendantWindows(target)) {
        if (editLike(child)) return child;
    }
    return 0;
}

CaptureOutcome SelectionCapture::capture() const {
    CaptureOutcome outcome;
    const WindowHandle target = chooseTarget();
    if (target == 0) {
        outcome.error = SelectionError::noTarget;
        return outcome;
    }

    CapturedSelection& selection = outcome.selection;
    selection.window = target;
    selection.processId = _api.windowProcessId(target);
    selection.processName = imageFileName(_api.processImagePath(selection.processId));
    selection.appKind = appKindForProcess(selection.processName);
    selection.windowTitle = toUtf8(_api.windowTitle(target, kWindowTitleUnits));
    const bool isWord = selection.appKind == "word";
    const bool isPowerPoint = selection.appKind == "powerpoint";

    const AutomationElement focused = findFocusedElement(target);
    const WindowHandle focusWindow = focused ? _api.elementWindow(focused) : 0;
    if (isPasswordField(focused, focusWindow)) {
        outcome.error = SelectionError::password;
        return outcome;
    }

    const AutomationTextReader automation(_api);
    const std::optional<ElementValue> value = automation.value(focused);
    std::string text;
    WindowHandle reportedControl = focusWindow;

    if (isWord || isPowerPoint) {
        std::u16string office;
        const auto app = isWord ? OfficeApplication::word : OfficeApplication::powerPoint;
        if (_api.officeSelection(app, &office, nullptr) == OfficeOutcome::done) {
            text = toUtf8(trimTrailingBreaks(std::move(office)));
            if (!text.empty()) selection.captureMethod = isWord ? kMethodWord : kMethodPowerPoint;
        }
    }
    if (text.empty() && focused) text = automation.selectionFromFocusAncestors(focused, target);
    if (text.empty() && focused) text = automation.selectionFromSubtree(focused);
    if (text.empty() && _api.automationAvailable()) {
        text = automation.selectionFromSubtree(_api.elementForWindow(target));
    }

    const WindowHandle control = editControlFor(focusWindow, target);
    if (text.empty() && control != 0 && (_api.windowStyle(control) & kPasswordStyle) == 0) {
        if (const auto read = EditControlReader(_api).read(control)) {
            text = toUtf8(read->text);
            selection.captureMethod = kMethodEditSelection;
            selection.selStart = read->start;
            selection.selEnd = read->end;
            reportedControl = control;
        }
    }

    // Office documents never get the keystroke copy: their automation is the way in, and an
    // injected Ctrl+C there would only add to the user's clipboard history.
    if (text.empty() && !isWord && !isPowerPoint) {
        ClipboardCopyResult copied;
        {
            const HostPassThroughGuard passThrough(_api);
            WindowActivator(_api).waitForMouseRelease();
            copied = ClipboardCopier(_api).copySelection(target);
        }
        selection.clipboardRestored = copied.clipboardRestored;
        if (!copied.text.empty()) {
            text = toUtf8(copied.text);
            selection.captureMethod = kMethodClipboard;
        }
    }

    if (text.empty()) {
        outcome.error = SelectionError::emptySelection;
        return outcome;
    }
    selection.text = cutUtf8(std::move(text));
    selection.controlWindow = reportedControl;
    selection.className = toUtf8(
        _api.windowClassName(reportedControl != 0 ? reportedControl : target, kClassNameUnits));
    selection.automationId = automation.automationId(focused);
    selection.runtimeId = automation.runtimeIdText(focused);

    if (reportedControl != 0 && isEditLikeClass(_api.windowClassName(reportedControl, kClassNameUnits))) {
        selection.replaceStrategy = kStrategyEditReplace;
    } else if (isWord) {
        selection.replaceStrategy = kStrategyWord;
    } else if (isPowerPoint) {
        selection.replaceStrategy = kStrategyPowerPoint;
    } else if (value && !value->value.empty() && toUtf8(value->value) == selection.text) {
        selection.replaceStrategy = kStrategyValuePattern;
    } else {
        selection.replaceStrategy = kStrategyClipboardPaste;
    }
    selection.canNativeReplace = selection.replaceStrategy != kStrategyClipboardPaste;
    return outcome;
}

}  // namespace quillon::host
