/*
 * Stacks a header over one hint line and fills both through apply, which the constructor runs once
 * the layout stands and every later change of fields runs again on the same widgets.
 */
#include "app/features/floating_ui/widgets/shell/floating_assistant_placeholder_panel.h"

#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"

#include <QVBoxLayout>

namespace quillon {

namespace {
// The hint's padding inside the panel: left, top, right, bottom.
constexpr int kHintPaddingX = 12;
constexpr int kHintPaddingTop = 4;
}  // namespace

FloatingAssistantPlaceholderPanel::FloatingAssistantPlaceholderPanel(Fields fields, QWidget* parent)
    : QWidget(parent), _header(new OverlayHeader(this)), _hint(new OverlayHint(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_header);
    auto* hintRow = new QVBoxLayout();
    hintRow->setContentsMargins(kHintPaddingX, kHintPaddingTop, kHintPaddingX, 0);
    hintRow->addWidget(_hint);
    column->addLayout(hintRow);
    // Takes the spare height, so the header and the hint stay together at the top of a tall panel.
    column->addStretch(1);
    apply(std::move(fields));
}

FloatingAssistantPlaceholderPanel::~FloatingAssistantPlaceholderPanel() = default;

void FloatingAssistantPlaceholderPanel::apply(Fields fields) {
    // Built afresh on each call, so a subtitle or Back handler absent from the new fields is not
    // carried over from the previous ones.
    OverlayHeader::Fields header;
    header.title = fields.title;
    header.icon = fields.icon;
    header.onBack = std::move(fields.onBack);
    header.subtitle = fields.subtitle;
    _header->apply(std::move(header));
    _hint->apply({.text = fields.hint, .isError = fields.hintIsError});
    _hint->setVisible(!fields.hint.isEmpty());
}

}  // namespace quillon
