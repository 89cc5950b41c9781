/*
 * Supplies the two notes the definition box shows, for a kept paste and for a refused one, and
 * hands them with the line limits to KeptPasteField.
 */
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_definition_field.h"

namespace quillon {

PersonalDefinitionField::PersonalDefinitionField(int minLines, int maxLines, QWidget* parent)
    : KeptPasteField(minLines, maxLines,
                     {.kept = QStringLiteral("Showing the start of %1 characters. Import sends all of them."),
                      .tooLong = QStringLiteral(
                          "That text is too long to import: a definition may have at most %1 characters.")},
                     parent) {}

}  // namespace quillon
