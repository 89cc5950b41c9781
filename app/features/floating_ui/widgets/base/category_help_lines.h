// The help lines of each task category: three or four plain sentences on what the category's
// workspace does and what it never does on its own. Eleven categories have lines; askAi has
// none, and no help is offered for it.
//
// Constant data; UI thread (the texts are QStrings made on first use).
#pragma once

#include "app/features/floating_ui/models/assistant_category.h"

#include <QStringList>

namespace quillon {

// The category's lines in order; empty for askAi.
const QStringList& categoryHelpLines(AssistantCategory category);

}  // namespace quillon
