/*
 * Shows a text inside a card, in one of two forms fixed at construction: a scrolling plain label
 * or a mark-up view. Just one of _plain and _markup is made, and the later steps tell the forms
 * apart by whether _plain is null. apply() compares the new fields with those last shown and
 * passes on only what changed.
 */
#include "app/features/floating_ui/widgets/shell/workbench_text_pane.h"

#include "app/features/floating_ui/widgets/base/content_scroll_area.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillon {

WorkbenchTextPane::WorkbenchTextPane(Kind kind, QWidget* parent) : QWidget(parent), _kind(kind) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget* content = nullptr;
    if (_kind == Kind::plain) {
        _scroll = new ContentScrollArea;
        // The plain form keeps both limits on its scroll area. The mark-up form splits them: the
        // minimum on a surrounding box, the maximum on the view.
        _scroll->setHeightLimits(kMinHeight, kMaxHeight);
        _plain = new QLabel;
        _plain->setObjectName(QStringLiteral("workbench-pane-text"));
        // Never rich text, never a link: the selection shows as it was captured.
        _plain->setTextFormat(Qt::PlainText);
        _plain->setWordWrap(true);
        _plain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        _plain->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        _scroll->setContent(_plain);
        content = _scroll;
    } else {
        // The short text of a fresh preview starts at the top of its pane.
        auto* box = new QWidget;
        box->setMinimumHeight(kMinHeight);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(0);
        _markup = new FormattedOutputView({.maxHeight = kMaxHeight});
        _markup->setObjectName(QStringLiteral("workbench-pane-markup"));
        boxColumn->addWidget(_markup);
        // Takes the rest of the minimum height below a short text.
        boxColumn->addStretch(1);
        content = box;
    }
    _card = new OverlayCard({.child = content, .padding = QMargins(kPadding, kPadding, kPadding, kPadding)}, this);
    column->addWidget(_card);
    // restyle() dereferences _plain, so it is called and registered for the plain form only.
    if (_plain) {
        _themeListener = Theme::listen([this](const Theme&) { restyle(); });
        restyle();
    }
}

// The captured text reads in the body style, as the preview's paragraphs do.
void WorkbenchTextPane::restyle() {
    const Theme& theme = Theme::current();
    _plain->setFont(theme.text().bodyMedium.font());
    // The panel's style sheet decides label colours over a palette set here.
    _plain->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }")
                              .arg(theme.colors().onSurface.name(QColor::HexArgb)));
}

WorkbenchTextPane::~WorkbenchTextPane() = default;

void WorkbenchTextPane::apply(const Fields& fields) {
    if (fields.highlighted != _highlighted) {
        _highlighted = fields.highlighted;
        // Starts from the card's present fields, so its child and padding stay as they were and
        // only the highlight changes.
        OverlayCard::Fields card = _card->fields();
        card.highlighted = _highlighted;
        _card->apply(std::move(card));
    }
    // Tested after the highlight, which can change while the text stays the same. Equal text stops
    // here and costs no new layout.
    if (fields.text == _text) return;
    _text = fields.text;
    if (_plain) {
        _plain->setText(_text);
        // The new text may need another height within the limits, so the parent layout is told to
        // ask for the size again.
        _scroll->updateGeometry();
    } else {
        _markup->setText(_text);
    }
}

}  // namespace quillon
