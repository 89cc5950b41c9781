// PersonalDefinitionField: the import dialog's box for a pasted tool definition. An export is one
// line of compact JSON, so a long paste is kept aside whole while the box shows its start (see
// KeptPasteField), and a definition past kMaxLength is refused with a note that says so.
//
// Owned by its parent widget. UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/workspaces/personal_apps/kept_paste_field.h"

#include <QString>

namespace quillon {

class PersonalDefinitionField : public KeptPasteField {
    Q_OBJECT

public:
    PersonalDefinitionField(int minLines, int maxLines, QWidget* parent = nullptr);

    // The whole definition: the kept paste while the box shows its start, else the box's text.
    QString definition() const { return wholeText(); }
    void setDefinition(const QString& text) { setWholeText(text); }
};

}  // namespace quillon
