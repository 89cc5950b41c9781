/*
 * Mixes two rules: a mistyped "executable" quietly reads as not executable, whereas mistyped lists
 * throw.
 */
#include "app/core/api/records/sheet_plan.h"

#include "app/core/api/records/record_reading.h"

namespace quillon {

SheetPlan SheetPlan::fromJson(const Json& object) {
    SheetPlan r;
    const auto executable = object.find("executable");
    // The text "true" or the number 1 does not make a plan executable; the boolean test also keeps
    // get from throwing.
    r._executable = executable != object.end() && executable->is_boolean() && executable->get<bool>();
    r._changes = strictTextListMember(object, "changes");
    r._warnings = strictTextListMember(object, "warnings");
    r._summary = textFormMember(object, "summary");
    r._previewText = textFormMember(object, "preview_text");
    return r;
}

}  // namespace quillon
