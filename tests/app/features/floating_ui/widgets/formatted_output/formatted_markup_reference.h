// The mark-up parser and inline scanner as they were before they were tuned for speed, kept
// unchanged as the reference the tuned ones must match result for result (the differential test
// and fuzzer). Plain, obviously-correct code: never optimise it, never share it with the app.
// Pure functions; any thread.
#pragma once

#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"

namespace quillon::reference {

FormattedMarkupParse parseFormattedMarkup(QStringView text);
std::vector<FormattedBlock> parseFormattedBlocks(QStringView text);
InlineSpans inlineSpans(QStringView text);
InlineSpans titleAwareSpans(QStringView text);
bool looksLikeTitle(QStringView candidate);

}  // namespace quillon::reference
