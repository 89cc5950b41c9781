// The last capture strategy: asks the target to copy its selection (the copy message, then at
// most three injected Ctrl+C) and reads the clipboard, giving the user's clipboard back after.
// Platform thread; blocks for well under two seconds in the worst case.
#pragma once

#include "host/logic/selection/selection_system_api.h"

#include <chrono>
#include <string>

namespace quillon::host {

struct ClipboardCopyResult {
    std::u16string text;
    // False only when the user's clipboard could not be given back exactly.
    bool clipboardRestored = true;
};

class ClipboardCopier {
public:
    static constexpr std::chrono::milliseconds kAfterActivation{100};
    static constexpr std::chrono::milliseconds kAfterCopyMessage{40};
    static constexpr int kCopyChordAttempts = 3;
    static constexpr std::chrono::milliseconds kSequencePoll{40};
    static constexpr int kSequencePolls = 10;

    explicit ClipboardCopier(const SelectionSystemApi& api) : _api(api) {}

    // Never touches the clipboard of a console window (Ctrl+C would interrupt its program),
    // never touches a clipboard it could not copy first, and injects Ctrl+C only while the
    // target is in the foreground.
    ClipboardCopyResult copySelection(WindowHandle target) const;

private:
    bool isConsole(WindowHandle window) const;
    const SelectionSystemApi& _api;
};

}  // namespace quillon::host
