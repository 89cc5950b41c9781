/*
 * Reads a run's reply leniently and leaves the three action flags optional, with no value_or, so
 * that a reply saying false stays distinct from one that does not mention the action.
 */
#include "app/core/api/records/personal_app_output.h"

#include "app/core/api/records/lenient_reading.h"

namespace quillon {

PersonalAppOutput PersonalAppOutput::fromJson(const Json& object) {
    return PersonalAppOutput{.outputText = lenientText(object, "output_text"),
                             .message = lenientText(object, "message"),
                             .allowCopy = lenientFlag(object, "allow_copy"),
                             .allowInsert = lenientFlag(object, "allow_insert"),
                             .allowExport = lenientFlag(object, "allow_export")};
}

}  // namespace quillon
