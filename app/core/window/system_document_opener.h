// SystemDocumentOpener: the production DocumentOpener. Windows: the shell's default verb through
// QDesktopServices. Elsewhere: xdg-open (found on PATH) started detached with the path as its only
// argument, never through a shell; accepted means the program started.
//
// Owned by the provider container; UI thread only.
#pragma once

#include "app/core/window/document_opener.h"

namespace quillon {

class SystemDocumentOpener : public DocumentOpener {
public:
    bool open(const QString& path) override;
};

}  // namespace quillon
