// The blocks of a text that grows at its end, as a streamed tool result does: each delta parses
// only the part after the last place that nothing appended can change (normally the start of
// the last block), so a long answer costs about its length in all, not its length per delta.
// The blocks are always exactly parseFormattedBlocks(text()).
//
// Owned by the view that shows the text; UI thread (not shared).
#pragma once

#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace quillon {

class FormattedMarkupStream {
public:
    // Starts over with `text`; every block may have changed.
    void reset(const QString& text = {});

    // Appends `delta`. Returns the index of the first block that may differ from before the
    // call; the blocks before it are the same values as before.
    qsizetype append(QStringView delta);

    const QString& text() const { return _text; }
    const std::vector<FormattedBlock>& blocks() const { return _blocks; }
    // Blocks that no appended text can change any more.
    qsizetype settledBlockCount() const { return _settledBlockCount; }

private:
    void parseRest();

    QString _text;
    qsizetype _settledLength = 0;
    qsizetype _settledBlockCount = 0;
    std::vector<FormattedBlock> _blocks;
};

}  // namespace quillon
