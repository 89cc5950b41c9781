/*
 * Takes a snapshot of the clipboard that can be put back later. Capturing walks the formats and
 * duplicates each handle in the way its kind needs; restoring hands the duplicates to the
 * clipboard, and the destructor frees those that were not handed over. A null handle marks a
 * duplicate that has been given away, which prevents a double free. Neither capture nor restore
 * opens the clipboard, so the caller must hold it open, and restore does not empty it.
 */
#include "host/win/selection/win32_clipboard_contents.h"

#include <cstring>

namespace quillon::host {
namespace {

HGLOBAL copyMemory(HANDLE source) {
    const SIZE_T size = GlobalSize(source);
    if (size == 0) return nullptr;
    const void* from = GlobalLock(source);
    if (from == nullptr) return nullptr;
    // The clipboard accepts only movable memory, so the copy is allocated that way to be ready for
    // restore.
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (copy != nullptr) {
        if (void* to = GlobalLock(copy)) {
            std::memcpy(to, from, size);
            GlobalUnlock(copy);
        } else {
            GlobalFree(copy);
            copy = nullptr;
        }
    }
    GlobalUnlock(source);
    return copy;
}

// The block contains a metafile handle, so copying its bytes alone would leave both blocks sharing
// one metafile that the clipboard's owner may delete. The metafile is therefore duplicated too.
HGLOBAL copyMetafilePicture(HANDLE source) {
    const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(source));
    if (picture == nullptr) return nullptr;
    METAFILEPICT duplicate = *picture;
    GlobalUnlock(source);
    duplicate.hMF = CopyMetaFileW(duplicate.hMF, nullptr);
    if (duplicate.hMF == nullptr) return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    void* to = copy != nullptr ? GlobalLock(copy) : nullptr;
    if (to == nullptr) {
        if (copy != nullptr) GlobalFree(copy);
        // With no block to hold it, the duplicated metafile would otherwise leak.
        DeleteMetaFile(duplicate.hMF);
        return nullptr;
    }
    std::memcpy(to, &duplicate, sizeof duplicate);
    GlobalUnlock(copy);
    return copy;
}

HPALETTE copyPalette(HANDLE source) {
    WORD entries = 0;
    // For a palette, GetObject writes just the number of entries, as a WORD.
    if (GetObjectW(source, sizeof entries, &entries) == 0 || entries == 0) return nullptr;
    // LOGPALETTE already contains one entry, so there is room for one more than needed: 16 entries
    // give 8 + 64 = 72 bytes where 68 would do.
    std::vector<unsigned char> buffer(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * entries);
    auto* palette = reinterpret_cast<LOGPALETTE*>(buffer.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = entries;
    if (GetPaletteEntries(static_cast<HPALETTE>(source), 0, entries, palette->palPalEntry) != entries) {
        return nullptr;
    }
    return CreatePalette(palette);
}

// These formats carry no data that can be duplicated in a general way: an owner-display item is
// drawn by its owner, and private or GDI-object handles have a meaning known only to the
// application that placed them.
bool isUncopyable(UINT format) {
    return format == CF_OWNERDISPLAY || (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST) ||
           (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST);
}

}  // namespace

std::shared_ptr<Win32ClipboardContents> Win32ClipboardContents::capture() {
    auto contents = std::make_shared<Win32ClipboardContents>();
    // Zero starts the enumeration, each format leads to the next, and zero ends it.
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        if (isUncopyable(format)) {
            contents->_complete = false;
            continue;
        }
        // May make the source application render a format it had only promised, which can fail.
        // The handle stays the clipboard's property, so it is copied and never freed here.
        HANDLE source = GetClipboardData(format);
        if (source == nullptr) {
            contents->_complete = false;
            continue;
        }
        Format copy{format, Kind::memory, nullptr};
        switch (format) {
            case CF_BITMAP:
            case CF_DSPBITMAP:
                copy.kind = Kind::bitmap;
                copy.handle = CopyImage(source, IMAGE_BITMAP, 0, 0, 0);
                break;
            case CF_ENHMETAFILE:
            case CF_DSPENHMETAFILE:
                copy.kind = Kind::enhancedMetafile;
                copy.handle = CopyEnhMetaFileW(static_cast<HENHMETAFILE>(source), nullptr);
                break;
            case CF_METAFILEPICT:
            case CF_DSPMETAFILEPICT:
                copy.kind = Kind::metafilePicture;
                copy.handle = copyMetafilePicture(source);
                break;
            case CF_PALETTE:
                copy.kind = Kind::palette;
                copy.handle = copyPalette(source);
                break;
            default:
                copy.handle = copyMemory(source);
                break;
        }
        if (copy.handle == nullptr) {
            contents->_complete = false;
            continue;
        }
        contents->_formats.push_back(copy);
    }
    return contents;
}

void Win32ClipboardContents::release(Format& format) {
    if (format.handle == nullptr) return;
    switch (format.kind) {
        case Kind::memory: GlobalFree(format.handle); break;
        case Kind::bitmap:
        case Kind::palette: DeleteObject(format.handle); break;
        case Kind::enhancedMetafile: DeleteEnhMetaFile(static_cast<HENHMETAFILE>(format.handle)); break;
        case Kind::metafilePicture:
            if (auto* picture = static_cast<METAFILEPICT*>(GlobalLock(format.handle))) {
                // The metafile goes first, because its handle can be read only while the block
                // still exists.
                DeleteMetaFile(picture->hMF);
                GlobalUnlock(format.handle);
            }
            GlobalFree(format.handle);
            break;
    }
    format.handle = nullptr;
}

Win32ClipboardContents::~Win32ClipboardContents() {
    for (Format& format : _formats) release(format);
}

bool Win32ClipboardContents::restore() {
    // One refusal does not stop the loop: if the second of three formats fails, the first and
    // third are still placed and the result is false. An empty snapshot gives true.
    bool all = true;
    for (Format& format : _formats) {
        if (format.handle == nullptr) {
            all = false;  // already handed over by an earlier restore
            continue;
        }
        if (SetClipboardData(format.id, format.handle) != nullptr) {
            format.handle = nullptr;  // the clipboard owns it now
        } else {
            all = false;
        }
    }
    return all;
}

}  // namespace quillon::host
