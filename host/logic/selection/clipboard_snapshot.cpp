/*
 * Keeps a copy of the clipboard from take until it is put back by restore or by the destructor.
 * _contents tells whether there is a copy, and _restored whether a restore has finished and how,
 * so a finished restore is not repeated.
 */
#include "host/logic/selection/clipboard_snapshot.h"

#include "host/logic/selection/clipboard_access.h"

#include <utility>

namespace quillon::host {

ClipboardSnapshot ClipboardSnapshot::take(const SelectionSystemApi& api) {
    ClipboardSnapshot snapshot(api);
    if (!ClipboardAccess(api).open()) return snapshot;
    snapshot._contents = api.copyClipboardContents();
    api.closeClipboard();
    return snapshot;
}

ClipboardSnapshot::ClipboardSnapshot(ClipboardSnapshot&& other) noexcept
    : _api(other._api), _contents(std::move(other._contents)), _restored(other._restored) {
    // A moved-from optional still holds a value; without the reset the source's destructor would
    // restore as well.
    other._contents.reset();
    other._restored.reset();
}

ClipboardSnapshot::~ClipboardSnapshot() {
    if (_contents && !_restored) {
        try {
            restore();
        } catch (...) {
            // A destructor must not throw; the user's clipboard is lost either way.
        }
    }
}

bool ClipboardSnapshot::restore() {
    if (_restored) return *_restored;
    if (!_contents) return false;
    bool ok = false;
    if (ClipboardAccess(*_api).open()) {
        ok = _api->emptyClipboard();
        // A clipboard that held no formats is given back by emptying it alone.
        if (ok && _contents->formatCount > 0) ok = _api->restoreClipboardContents(*_contents);
        _api->closeClipboard();
    }
    // An incomplete copy is put back as far as it goes, but reports false.
    _restored = ok && _contents->complete;
    return *_restored;
}

}  // namespace quillon::host
