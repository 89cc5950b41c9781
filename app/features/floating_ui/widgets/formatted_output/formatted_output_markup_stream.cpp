#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup_stream.h"

#include <iterator>
#include <utility>

namespace quillon {

void FormattedMarkupStream::reset(const QString& text) {
    _text = text;
    _settledLength = 0;
    _settledBlockCount = 0;
    _blocks.clear();
    parseRest();
}

qsizetype FormattedMarkupStream::append(QStringView delta) {
    if (delta.isEmpty()) return static_cast<qsizetype>(_blocks.size());
    const qsizetype firstChanged = _settledBlockCount;
    _text += delta;
    parseRest();
    return firstChanged;
}

void FormattedMarkupStream::parseRest() {
    FormattedMarkupParse rest = parseFormattedMarkup(QStringView(_text).sliced(_settledLength));
    if (_settledBlockCount == 0) {
        // A whole text (or one with nothing settled yet) takes the parse's blocks as they are:
        // moving the blocks of a long result one by one cost a fifth of its first paint.
        _blocks = std::move(rest.blocks);
    } else {
        _blocks.resize(static_cast<std::size_t>(_settledBlockCount));
        _blocks.insert(_blocks.end(), std::make_move_iterator(rest.blocks.begin()),
                       std::make_move_iterator(rest.blocks.end()));
    }
    _settledBlockCount += rest.settledBlockCount;
    _settledLength += rest.settledLength;
}

}  // namespace quillon
