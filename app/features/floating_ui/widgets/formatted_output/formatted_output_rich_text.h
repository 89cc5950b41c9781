// The rich text that the formatted output view hands to its table cells, and the character
// formats of the marks in its selectable texts. Backend text is escaped before it becomes
// mark-up, so tags, entities and addresses in it are shown as typed; link marks become
// underlined text, never anchors, so nothing in a result can be activated.
//
// Pure functions; UI thread (they read the style's fonts).
#pragma once

#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_style.h"

#include <QString>
#include <QTextCharFormat>
#include <QStringView>

#include <vector>

namespace quillon {

// The runs as one paragraph of rich text; white space is kept as typed.
QString formattedRichText(const InlineSpans& spans, const FormattedOutputStyle& style);

// The character format a run of `mark` is drawn in where runs are inserted into a document
// directly; it looks as the rich text above does.
QTextCharFormat formattedCharFormat(InlineMark mark, const FormattedOutputStyle& style);

}  // namespace quillon
