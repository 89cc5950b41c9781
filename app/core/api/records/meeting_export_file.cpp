/*
 * Reads both members through textFormMember, turning an absent one into empty text; only the file
 * name becomes a QString.
 */
#include "app/core/api/records/meeting_export_file.h"

#include "app/core/api/records/record_reading.h"

namespace quillon {

MeetingExportFile MeetingExportFile::fromJson(const Json& object) {
    return {.id = textFormMember(object, "id").value_or(std::string()),
            .filename = toQString(textFormMember(object, "filename").value_or(std::string()))};
}

}  // namespace quillon
