// SheetChangeRequest: what the spreadsheet workspace asks the backend to plan or carry out
// (planSheetChange, executeSheetChange): the tool, the workbook and sheet, the user's
// instruction, the second workbook of two-file tools and the tool's options.
//
// A plain value; any thread.
#pragma once

#include "app/core/kit/json.h"

#include <string>

namespace quillon {

struct SheetChangeRequest {
    std::string toolId;
    std::string fileId;
    std::string sheet;
    std::string instruction;
    // Empty unless the tool works on two workbooks.
    std::string secondFileId;
    // The tool's options by name, sent in this order.
    nlohmann::ordered_map<std::string, std::string> options;

    // The request body: tool_id, file_id, sheet, instruction, second_file_id, options.
    Json toJson() const;
};

}  // namespace quillon
