/*
 * Shows one text in a card, either as the marked pieces of a word comparison or as formatted
 * output, with one of two stacked bodies visible at a time. apply() compares new fields with the
 * previous ones and touches just the parts that differ: tint, height limits, visible body,
 * content. refreshPieces() turns the pieces into formatted runs, or into the escaped mark-up of
 * piecesHtml() when a piece holds white space beyond single inner spaces. restyle() redraws the
 * pieces on a theme change, because their colours are fixed in the document when it is built.
 */
#include "app/features/floating_ui/widgets/workspaces/research/writing_pane.h"

#include "app/core/kit/text.h"
#include "app/features/floating_ui/widgets/base/content_scroll_area.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/research/pieces_view.h"

#include <QVBoxLayout>

#include <algorithm>

#include <utility>

namespace quillon {

namespace {

// A theme without container colours marks words with the plain primary or error colour.
QColor markFill(const ColorScheme& colors, DiffKind kind) {
    if (kind == DiffKind::delete_) return colors.errorContainer.isValid() ? colors.errorContainer : colors.error;
    return colors.primaryContainer.isValid() ? colors.primaryContainer : colors.primary;
}

// Tests the container colour, as markFill() does, and not the ink itself, so both come from the
// same pair: a theme without a valid errorContainer gives onError ink on an error fill.
QColor markInk(const ColorScheme& colors, DiffKind kind) {
    if (kind == DiffKind::delete_) {
        return colors.errorContainer.isValid() ? colors.onErrorContainer : colors.onError;
    }
    return colors.primaryContainer.isValid() ? colors.onPrimaryContainer : colors.onPrimary;
}

// Whether mark-up would show the text as it stands: words and single spaces only. The comparison's
// pieces are; the whole text it returns unmarked above its size cap may not be.
bool plainRun(const QString& text) {
    // Mark-up folds two spaces into one, so "a  b" drawn as a raw run would look wider than the
    // same text in mark-up. An empty text passes both checks.
    if (text.startsWith(u' ') || text.endsWith(u' ') || text.contains(QStringLiteral("  "))) return false;
    // A tab or a line break also fails, since mark-up needs its own handling for them.
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c != u' ' && isEcmaWhiteSpace(c.unicode()); });
}

}  // namespace

WritingPane::WritingPane(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    _piecesScroll = new ContentScrollArea(content);
    _piecesScroll->setHeightLimits(kMinHeight, _fields.maxHeight);
    // Rich text only for the marks; every run of user text is escaped before it gets here.
    _pieces = new PiecesView;
    _pieces->setObjectName(QStringLiteral("writing-pane-pieces"));
    _piecesScroll->setContent(_pieces);
    stack->addWidget(_piecesScroll);

    // The short text of a fresh preview starts at the top of its pane.
    _markupBox = new QWidget(content);
    _markupBox->setMinimumHeight(kMinHeight);
    auto* boxColumn = new QVBoxLayout(_markupBox);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(0);
    _markup = new FormattedOutputView({.maxHeight = _fields.maxHeight});
    _markup->setObjectName(QStringLiteral("writing-pane-markup"));
    boxColumn->addWidget(_markup);
    boxColumn->addStretch(1);
    stack->addWidget(_markupBox);

    _card = new OverlayCard({.child = content, .padding = QMargins(kPadding, kPadding, kPadding, kPadding)}, this);
    column->addWidget(_card);

    // Until the first apply() there are no pieces, so the mark-up box is the body left showing.
    OverlayChildList::setShown(_piecesScroll, false);
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    restyle();
}

WritingPane::~WritingPane() = default;

// Takes its colours from the current theme at the moment of the call, so a string kept across a
// theme change has stale colours.
QString WritingPane::piecesHtml(const std::vector<DiffPiece>& pieces, DiffKind highlightKind) {
    const ColorScheme& colors = Theme::current().colors();
    QString html;
    for (const DiffPiece& piece : pieces) {
        QString style;
        // The second test matters when a caller passes equal as the kind to highlight: without it
        // every unchanged word would be painted.
        if (piece.kind == highlightKind && piece.kind != DiffKind::equal) {
            style += QStringLiteral("background-color:%1;color:%2;")
                         .arg(markFill(colors, piece.kind).name(QColor::HexRgb),
                              markInk(colors, piece.kind).name(QColor::HexRgb));
        }
        // Independent of the highlight: a deleted piece is struck through even where inserts are
        // the marked kind.
        if (piece.kind == DiffKind::delete_) style += QStringLiteral("text-decoration:line-through;");
        // Line breaks inside a piece read as breaks, not as one run-on line.
        QString run = piece.text.toHtmlEscaped();
        // Comes after the escaping; the other way round the inserted break would itself be escaped
        // and show as text.
        run.replace(u'\n', QStringLiteral("<br>"));
        if (style.isEmpty()) {
            html += run;
        } else {
            // Both arguments go in with one call, so a "%1" or "%2" inside the user's text stays
            // as typed and is not taken for a placeholder.
            html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, run);
        }
        // The space stands outside the styled part, so two marked neighbours show as separate
        // words and not one bar of colour.
        html += u' ';
    }
    return html;
}

void WritingPane::restyle() {
    const Theme& theme = Theme::current();
    _pieces->setFont(theme.text().bodySmall.font());
    _pieces->setTextColor(theme.colors().onSurface);
    // The constructor calls this before any pieces are set, and refreshPieces() dereferences the
    // optional without a test.
    if (_fields.pieces) refreshPieces();
}

void WritingPane::refreshPieces() {
    const std::vector<DiffPiece>& pieces = *_fields.pieces;
    // One unsuitable piece sends the whole list through mark-up, because the document is set in
    // one go.
    if (!std::all_of(pieces.begin(), pieces.end(), [](const DiffPiece& piece) { return plainRun(piece.text); })) {
        _pieces->setHtml(piecesHtml(pieces, _fields.highlightKind));
        _piecesScroll->updateGeometry();
        return;
    }
    // The same runs and formats the mark-up gives, built without parsing it.
    const ColorScheme& colors = Theme::current().colors();
    std::vector<PiecesView::Run> runs;
    runs.reserve(pieces.size() * 2);
    for (const DiffPiece& piece : pieces) {
        QTextCharFormat format;
        if (piece.kind == _fields.highlightKind && piece.kind != DiffKind::equal) {
            // Rebuilding the colour from its rgb value drops the alpha, which matches the
            // six-digit colour names used in the mark-up.
            format.setBackground(QColor::fromRgb(markFill(colors, piece.kind).rgb()));
            format.setForeground(QColor::fromRgb(markInk(colors, piece.kind).rgb()));
        }
        if (piece.kind == DiffKind::delete_) format.setFontStrikeOut(true);
        runs.push_back({piece.text, format});
        runs.push_back({QStringLiteral(" "), QTextCharFormat()});
    }
    _pieces->setRuns(std::move(runs));
    _piecesScroll->updateGeometry();
}

void WritingPane::apply(Fields fields) {
    // The first call must go through even when its fields equal the defaults, or the card and the
    // bodies would not be set up from them.
    if (_applied && fields == _fields) return;
    const bool first = !_applied;
    _applied = true;
    Fields previous = std::exchange(_fields, std::move(fields));
    if (first || previous.highlighted != _fields.highlighted) {
        // Starts from the card's present fields so that its child and padding survive the change
        // of tint.
        OverlayCard::Fields card = _card->fields();
        card.highlighted = _fields.highlighted;
        _card->apply(std::move(card));
    }
    if (first || previous.maxHeight != _fields.maxHeight) {
        _piecesScroll->setHeightLimits(kMinHeight, _fields.maxHeight);
        _markup->setMaxHeight(_fields.maxHeight);
    }
    const bool withPieces = _fields.pieces.has_value();
    OverlayChildList::setShown(_piecesScroll, withPieces);
    OverlayChildList::setShown(_markupBox, !withPieces);
    if (withPieces) {
        if (first || previous.pieces != _fields.pieces || previous.highlightKind != _fields.highlightKind) {
            refreshPieces();
        }
    } else if (_markup->text() != _fields.text) {
        // Compared with the view's own text and not the previous fields: text that arrived while
        // pieces were showing was not passed on, so the view may be behind.
        _markup->setText(_fields.text);
    }
}

}  // namespace quillon
