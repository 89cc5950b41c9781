/*
 * Retries opening the clipboard while it is refused. A caller of open must close the clipboard
 * after a success; readText does so itself.
 */
#include "host/logic/selection/clipboard_access.h"

namespace quillon::host {

bool ClipboardAccess::open() const {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (_api.openClipboard()) return true;
        _api.sleep(kOpenRetryDelay);
    }
    return false;
}

std::optional<std::u16string> ClipboardAccess::readText() const {
    if (!open()) return std::nullopt;
    std::optional<std::u16string> text = _api.readClipboardText();
    // Closed even when no text was found, because other programs cannot open the clipboard until
    // then.
    _api.closeClipboard();
    return text;
}

}  // namespace quillon::host
