// Acts on a selection captured earlier: checks that it is still there and unchanged, writes a
// replacement with the native strategy the capture chose, pastes it through the clipboard when
// the user approved that, and puts text on the clipboard for "copyText". Keeps nothing between
// calls. Platform thread; a controlled paste blocks for up to a few seconds.
#pragma once

#include "host/logic/selection/selection_error.h"
#include "host/logic/selection/selection_request.h"
#include "host/logic/selection/selection_system_api.h"

#include <chrono>
#include <optional>
#include <string>

namespace quillon::host {

struct ReplaceOutcome {
    std::optional<SelectionError> error;
    std::string method;  // the strategy that wrote the text
    // Only for a controlled paste: whether the user's clipboard is back exactly as it was.
    std::optional<bool> clipboardRestored;
};

struct PasteResult {
    bool pasted = false;  // the target read the text we offered
    bool clipboardRestored = true;
};

class SelectionReplacer {
public:
    static constexpr std::size_t kClassNameUnits = 256;
    static constexpr std::chrono::milliseconds kAfterActivation{60};
    static constexpr std::chrono::milliseconds kAfterFailedActivation{120};
    static constexpr std::chrono::milliseconds kAfterReactivation{80};
    // How long a pasted-to program has to read the text before the clipboard is given back.
    static constexpr std::chrono::milliseconds kPasteTakenPoll{20};
    static constexpr std::chrono::milliseconds kPasteTakenTimeout{2000};

    explicit SelectionReplacer(const SelectionSystemApi& api) : _api(api) {}

    std::optional<SelectionError> validate(const SelectionRequest& request) const;
    ReplaceOutcome replace(const SelectionRequest& request) const;
    // Pastes `text` into `target` (or its edit `control`) through the clipboard. The text is
    // offered for rendering on demand, so the user's clipboard is given back only once the
    // target has read it (or the wait ran out); what we put there is kept out of clipboard
    // history and monitors.
    PasteResult controlledPaste(WindowHandle target, WindowHandle control,
                                const std::u16string& text) const;
    std::optional<SelectionError> copyText(const std::string& text) const;

private:
    std::string currentSelection(const SelectionRequest& request) const;
    std::optional<std::u16string> officeText(OfficeApplication app) const;
    bool replaceInEditControl(WindowHandle control, const std::u16string& expected,
                              const std::u16string& replacement) const;
    bool replaceInOffice(OfficeApplication app, const SelectionRequest& request) const;
    bool replaceByValuePattern(const SelectionRequest& request) const;
    bool waitForOfferTaken(std::chrono::milliseconds timeout) const;

    const SelectionSystemApi& _api;
};

}  // namespace quillon::host
