// A deep copy of every clipboard format, so the user's clipboard can be put back after the host
// used it, independent of the program that placed it there (which may have exited or rendered
// on demand). Memory formats are copied byte for byte; bitmaps, metafiles and palettes are
// duplicated. Owner-drawn and private handle formats cannot be copied and make the copy
// incomplete. Used on the platform thread while the clipboard is open.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace quillon::host {

class Win32ClipboardContents {
public:
    // The clipboard must be open.
    static std::shared_ptr<Win32ClipboardContents> capture();

    Win32ClipboardContents() = default;
    Win32ClipboardContents(const Win32ClipboardContents&) = delete;
    Win32ClipboardContents& operator=(const Win32ClipboardContents&) = delete;
    ~Win32ClipboardContents();

    bool complete() const { return _complete; }
    std::size_t formatCount() const { return _formats.size(); }
    // The clipboard must be open and emptied. Hands every copy to the clipboard (once); false
    // when any could not be set.
    bool restore();

private:
    enum class Kind { memory, bitmap, enhancedMetafile, metafilePicture, palette };
    struct Format {
        UINT id = 0;
        Kind kind = Kind::memory;
        HANDLE handle = nullptr;
    };
    static void release(Format& format);

    std::vector<Format> _formats;
    bool _complete = true;
};

}  // namespace quillon::host
