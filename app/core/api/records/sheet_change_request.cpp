/*
 * Builds the request body with all six members present: an unused second file goes out as an empty
 * string, and no options as an empty object rather than null.
 */
#include "app/core/api/records/sheet_change_request.h"

namespace quillon {

Json SheetChangeRequest::toJson() const {
    Json chosen = Json::object();
    for (const auto& [name, value] : options) chosen[name] = value;
    Json body = Json::object();
    body["tool_id"] = toolId;
    body["file_id"] = fileId;
    body["sheet"] = sheet;
    body["instruction"] = instruction;
    body["second_file_id"] = secondFileId;
    body["options"] = std::move(chosen);
    return body;
}

}  // namespace quillon
