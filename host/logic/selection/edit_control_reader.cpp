/*
 * Asks the control for its selection bounds and then its whole text, and cuts the selection out. A
 * plain edit control's bounds index the text directly; a rich edit control's go through
 * richEditPositions first. Bounds that do not fit the text give nullopt, not a shortened
 * selection.
 */
#include "host/logic/selection/edit_control_reader.h"

#include "host/logic/selection/selection_text.h"

#include <vector>

namespace quillon::host {
namespace {

constexpr std::size_t kClassNameUnits = 256;

// Index into `text` of every position 0..n, counting CR LF as one position.
std::vector<std::size_t> richEditPositions(const std::u16string& text) {
    // For "ab", CR LF, "cd" the offsets are 0, 1, 2, 4, 5, 6, so position 3, just after the break,
    // is index 4.
    std::vector<std::size_t> offsets;
    offsets.reserve(text.size() + 1);
    std::size_t i = 0;
    while (i < text.size()) {
        offsets.push_back(i);
        i += (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
    }
    offsets.push_back(text.size());
    return offsets;
}

}  // namespace

std::optional<EditControlSelection> EditControlReader::read(WindowHandle control) const {
    if (control == 0) return std::nullopt;
    const std::optional<EditSelection> bounds = _api.editSelection(control);
    // A bare caret has equal bounds and stops here, before the text is fetched. From here on 0 <=
    // start < end, so checking the end alone covers both.
    if (!bounds || bounds->start < 0 || bounds->end <= bounds->start) return std::nullopt;
    const std::optional<std::u16string> text = _api.controlText(control);
    if (!text) return std::nullopt;

    std::size_t from = 0;
    std::size_t to = 0;
    if (isRichEditClass(_api.windowClassName(control, kClassNameUnits))) {
        const std::vector<std::size_t> offsets = richEditPositions(*text);
        // The list has one entry more than the text has positions to step over, which makes the
        // end of the text a valid bound.
        const auto positions = static_cast<std::int64_t>(offsets.size() - 1);
        if (bounds->end > positions) return std::nullopt;
        from = offsets[static_cast<std::size_t>(bounds->start)];
        to = offsets[static_cast<std::size_t>(bounds->end)];
    } else {
        if (bounds->end > static_cast<std::int64_t>(text->size())) return std::nullopt;
        from = static_cast<std::size_t>(bounds->start);
        to = static_cast<std::size_t>(bounds->end);
    }
    return EditControlSelection{text->substr(from, to - from), bounds->start, bounds->end};
}

}  // namespace quillon::host
