// MeetingExportFile: the document the backend made from a meeting's tab for download: its id
// (for downloadDocument) and the file name it suggests.
//
// An immutable value, made by fromJson; the saved-meeting page downloads it. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <QString>

#include <string>

namespace quillon {

struct MeetingExportFile {
    std::string id = std::string();
    QString filename = QString();

    // From the export reply object: each member in its text form (3 becomes "3"), empty when
    // missing or null. Never throws.
    static MeetingExportFile fromJson(const Json& object);
};

}  // namespace quillon
