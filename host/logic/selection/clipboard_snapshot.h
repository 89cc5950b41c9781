// The user's clipboard, copied before the host puts anything there and put back afterwards.
// Every format that can be copied is copied deeply, so putting it back does not depend on the
// program that owned it. Taken and restored on the platform thread; the destructor restores a
// snapshot that was not restored yet, so every path (exceptions included) gives it back.
#pragma once

#include "host/logic/selection/selection_system_api.h"

#include <optional>

namespace quillon::host {

class ClipboardSnapshot {
public:
    // Opens the clipboard (with retries), copies it and closes it. When it cannot be opened or
    // read, the snapshot is not taken and the caller must leave the clipboard alone.
    static ClipboardSnapshot take(const SelectionSystemApi& api);

    ClipboardSnapshot(ClipboardSnapshot&& other) noexcept;
    ClipboardSnapshot& operator=(ClipboardSnapshot&&) = delete;
    ClipboardSnapshot(const ClipboardSnapshot&) = delete;
    ClipboardSnapshot& operator=(const ClipboardSnapshot&) = delete;
    ~ClipboardSnapshot();

    bool taken() const { return _contents.has_value(); }
    // Puts the copy back (once; later calls return the first result). True only when the
    // clipboard holds exactly what it held before: every format was copied and set back.
    bool restore();

private:
    explicit ClipboardSnapshot(const SelectionSystemApi& api) : _api(&api) {}

    const SelectionSystemApi* _api;
    std::optional<ClipboardContents> _contents;
    std::optional<bool> _restored;
};

}  // namespace quillon::host
