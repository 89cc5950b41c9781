/*
 * Draws, measures and selects word-wrapped rich text straight from a QTextDocument. The source is
 * kept as either runs or HTML, and rebuild turns it into a fresh document, which also drops the
 * selection and the kept heights. Measuring, painting, hit testing and key moves go through
 * layOut, so the document may change width between them and each asks for the width it needs. One
 * text cursor, tied to the current document, holds the selection that mouse, keys, painting and
 * copying share.
 */
#include "app/features/floating_ui/widgets/workspaces/research/pieces_view.h"

#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/base/text_copy_menu.h"
#include "app/features/writing/word_diff.h"

#include "app/core/kit/text.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QStringView>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cmath>

namespace quillon {

namespace {

// A long wrapped text hints a line of about this many "x" widths, as a label does.
constexpr int kHintLineChars = 80;
// Heights kept per text: the widths with and without a scroll bar, and one to spare.
constexpr std::size_t kKeptHeights = 3;

// Pairs a platform key binding with the cursor move that keyPressEvent makes for it.
struct SelectionKey {
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation move;
};

constexpr std::array kSelectionKeys{
    SelectionKey{QKeySequence::SelectNextChar, QTextCursor::NextCharacter},
    SelectionKey{QKeySequence::SelectPreviousChar, QTextCursor::PreviousCharacter},
    SelectionKey{QKeySequence::SelectNextWord, QTextCursor::NextWord},
    SelectionKey{QKeySequence::SelectPreviousWord, QTextCursor::PreviousWord},
    SelectionKey{QKeySequence::SelectNextLine, QTextCursor::Down},
    SelectionKey{QKeySequence::SelectPreviousLine, QTextCursor::Up},
    SelectionKey{QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine},
    SelectionKey{QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine},
    SelectionKey{QKeySequence::SelectStartOfDocument, QTextCursor::Start},
    SelectionKey{QKeySequence::SelectEndOfDocument, QTextCursor::End},
};

}  // namespace

PiecesView::PiecesView(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without focus the copy and selection keys would not arrive here; a click gives it, the Tab
    // key does not.
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    // Builds an empty document at once, since the other methods dereference _document without a
    // null check.
    rebuild();
}

// Defined here because the header only forward-declares QTextDocument, and unique_ptr needs the
// complete type to delete it.
PiecesView::~PiecesView() = default;

void PiecesView::setRuns(std::vector<Run> runs) {
    // rebuild prefers _html whenever it is set, so leaving it would hide the new runs.
    _html.reset();
    _runs = std::move(runs);
    QString plain;
    // Joined without separators, just as rebuild inserts the runs: "wor" and "ds" in two formats
    // reach the word measure as "words".
    for (const Run& run : _runs) plain += run.text;
    setPlain(std::move(plain));
    rebuild();
}

// _plain is filled by rebuild from the parsed document. The widest word is reset here because this
// path does not go through setPlain.
void PiecesView::setHtml(const QString& html) {
    _html = html;
    _runs.clear();
    _longestWord.reset();
    rebuild();
}

void PiecesView::setPlain(QString plain) {
    _plain = std::move(plain);
    // Only the widest word depends on the text. The advances in _wordWidths depend on the font and
    // stay for the next text.
    _longestWord.reset();
}

void PiecesView::rebuild() {
    // A fresh document has no layout yet: parsing it lays nothing out, and the first width it is
    // measured or drawn at is the one layout it gets.
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font());
    QTextOption option = document->defaultTextOption();
    option.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Breaks lines only between words, so a word wider than the view would stick out. That is why
    // minimumSizeHint asks for the width of the longest one.
    option.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(option);
    if (_html) {
        document->setHtml(*_html);
        // Read back after parsing, so the word measures see the text with entities decoded and
        // white space folded.
        _plain = document->toPlainText();
    } else {
        QTextCursor cursor(document.get());
        // Groups the inserts, so the document handles one change instead of one per run.
        cursor.beginEditBlock();
        for (const Run& run : _runs) cursor.insertText(run.text, run.format);
        cursor.endEditBlock();
    }
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    // Replaces the default document margin, so the text starts at the widget's edge and the
    // measured height is that of the text alone.
    frame.setMargin(0);
    document->rootFrame()->setFrameFormat(frame);
    _document = std::move(document);
    // The old cursor belonged to the document just replaced. The new one starts at position 0 with
    // nothing selected.
    _cursor = QTextCursor(_document.get());
    // Ends a drag under way, whose anchor lay in the old text; moves are ignored until the next
    // press.
    _selecting = false;
    _heights.clear();
    updateGeometry();
    update();
}

// The colour enters through the palette at paint time, so a change needs a repaint but no new
// document or layout. An invalid colour leaves the widget's own palette in force.
void PiecesView::setTextColor(const QColor& color) {
    if (color == _color) return;
    _color = color;
    update();
}

void PiecesView::layOut(int width) const {
    // A negative text width tells QTextDocument not to wrap, so it is raised to 0. A fresh
    // document stands at -1 and therefore differs from any target, which gives it its first
    // layout.
    const qreal target = std::max(0, width);
    if (_document->textWidth() != target) _document->setTextWidth(target);
}

int PiecesView::heightForWidth(int width) const {
    const auto found = std::find_if(_heights.begin(), _heights.end(),
                                    [width](const std::pair<int, int>& kept) { return kept.first == width; });
    // Returns before layOut, so a known width costs no layout and leaves the document at the width
    // it has.
    if (found != _heights.end()) return found->second;
    layOut(width);
    // Rounded up: 40.2 becomes 41, or the last line could lose a row of pixels.
    const int height = static_cast<int>(std::ceil(_document->documentLayout()->documentSize().height()));
    // Drops the entry measured first, not the one unused longest: after 300, 285 and 270, a
    // request for 260 pushes out 300.
    if (_heights.size() >= kKeptHeights) _heights.erase(_heights.begin());
    _heights.emplace_back(width, height);
    return height;
}

int PiecesView::longestWordWidth() const {
    if (_longestWord) return *_longestWord;
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QStringView word : diffWordsOf(_plain)) {
        // The hash outlives the text the view points into, so its key has to be an own copy.
        const QString text = word.toString();
        auto found = _wordWidths.constFind(text);
        if (found == _wordWidths.constEnd()) found = _wordWidths.insert(text, metrics.horizontalAdvance(text));
        widest = std::max(widest, *found);
    }
    _longestWord = widest;
    return widest;
}

QSize PiecesView::sizeHint() const {
    const QFontMetrics metrics(font());
    const int line = kHintLineChars * metrics.horizontalAdvance(u'x');
    // A short text hints its own one-line width; only a text that may fit one line is measured.
    int hintWidth = line;
    // A cheap estimate decides whether measuring is worth it. With "x" and the average character
    // both 7 wide, a line is 560 and the limit 1120: 159 characters (1113) are measured, 160 are
    // not and hint the full line.
    if (_plain.size() * metrics.averageCharWidth() < 2 * line) {
        hintWidth = std::min(line, metrics.horizontalAdvance(_plain));
    }
    // A single word longer than the hinted line still widens the hint.
    hintWidth = std::max(hintWidth, longestWordWidth());
    // The height goes by width, and the scroll area asks for it at its own: laying the text out
    // here at a width it may never get would cost a layout per hint.
    return {hintWidth, _heights.empty() ? metrics.height() : _heights.back().second};
}

QSize PiecesView::minimumSizeHint() const { return {longestWordWidth(), QFontMetrics(font()).height()}; }

void PiecesView::paintEvent(QPaintEvent* event) {
    // heightForWidth may have left the document at another width since the last paint.
    layOut(width());
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    if (_color.isValid()) context.palette.setColor(QPalette::Text, _color);
    context.clip = event->rect();
    if (_cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = _cursor;
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        selection.format.setBackground(context.palette.brush(group, QPalette::Highlight));
        selection.format.setForeground(context.palette.brush(group, QPalette::HighlightedText));
        context.selections.append(selection);
    }
    painter.setClipRect(event->rect());
    _document->documentLayout()->draw(&painter, context);
}

// A fuzzy hit takes the nearest position for a point beside the text. A miss is reported as -1,
// which becomes the start of the text. The layout has to match the painted width, or the point
// would fall on another word.
int PiecesView::positionAt(const QPoint& point) const {
    layOut(width());
    return std::max(0, _document->documentLayout()->hitTest(point, Qt::FuzzyHit));
}

QString PiecesView::selectedText() const {
    QString text = _cursor.selectedText();
    // QTextCursor marks paragraph and line breaks with Unicode separators, which plain text
    // elsewhere expects as newlines.
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void PiecesView::selectAll() {
    _cursor.select(QTextCursor::Document);
    update();
}

// With nothing selected both clipboards keep what they hold. The selection clipboard, where the
// platform has one, gets plain text; the ordinary one gets HTML too, so the formats survive a
// paste.
void PiecesView::copySelection(bool toSelectionClipboard) const {
    if (!_cursor.hasSelection()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (toSelectionClipboard) {
        if (clipboard->supportsSelection()) clipboard->setText(selectedText(), QClipboard::Selection);
        return;
    }
    // Not deleted here: setMimeData passes ownership to the clipboard.
    auto* data = new QMimeData;
    const QTextDocumentFragment fragment(_cursor);
    data->setText(selectedText());
    data->setHtml(fragment.toHtml());
    clipboard->setMimeData(data);
}

void PiecesView::mousePressEvent(QMouseEvent* event) {
    // Other buttons leave the cursor alone, so a right click keeps the selection its menu is to
    // copy.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int position = positionAt(event->position().toPoint());
    if (event->modifiers() & Qt::ShiftModifier) {
        // Keeps the anchor: with it at 4, a Shift click at 10 selects from 4 to 10.
        _cursor.setPosition(position, QTextCursor::KeepAnchor);
    } else {
        _cursor.setPosition(position);
    }
    _selecting = true;
    update();
}

void PiecesView::mouseMoveEvent(QMouseEvent* event) {
    // The flag is tested besides the button, since rebuild can clear it while the button is still
    // held.
    if (!_selecting || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    _cursor.setPosition(positionAt(event->position().toPoint()), QTextCursor::KeepAnchor);
    update();
}

void PiecesView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_selecting) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    _selecting = false;
    // After a plain click nothing is selected, and the call changes nothing.
    copySelection(true);
}

// Leaves _selecting false, so moving on does not stretch the word and the release that follows
// goes to the base class.
void PiecesView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    _cursor.setPosition(positionAt(event->position().toPoint()));
    _cursor.select(QTextCursor::WordUnderCursor);
    update();
    copySelection(true);
}

void PiecesView::contextMenuEvent(QContextMenuEvent* event) {
    PanelMenu* menu = createTextCopyMenu(this, {.canCopy = _cursor.hasSelection(),
                                                .canSelectAll = !_plain.isEmpty(),
                                                .copy = [this] { copySelection(false); },
                                                .selectAll = [this] { selectAll(); }});
    // Deletion waits for the event loop, because the menu is still running its own code when it
    // emits this signal.
    connect(menu, &PanelMenu::aboutToClose, menu, &QObject::deleteLater);
    menu->openAt(event->globalPos());
    event->accept();
}

void PiecesView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection(false);
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    for (const SelectionKey& key : kSelectionKeys) {
        if (event->matches(key.key)) {
            // Up, Down and the line ends depend on where lines break, so the layout must be at the
            // shown width first.
            layOut(width());
            _cursor.movePosition(key.move, QTextCursor::KeepAnchor);
            update();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void PiecesView::focusOutEvent(QFocusEvent* event) {
    // As a label does: the selection goes once the focus moves on, not when the window merely
    // loses activation.
    const Qt::FocusReason reason = event->reason();
    // Opening a popup such as the context menu also takes the focus; clearing then would leave its
    // Copy with nothing.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && _cursor.hasSelection()) {
        _cursor.clearSelection();
    }
    // Needed even when the selection stays, as paintEvent now picks the inactive highlight
    // colours.
    update();
    QWidget::focusOutEvent(event);
}

// The document took its font when it was built and the word advances were measured in it, so both
// are made anew from the kept source. The selection is lost with the old document.
void PiecesView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        _wordWidths.clear();
        _longestWord.reset();
        rebuild();
    }
    QWidget::changeEvent(event);
}

}  // namespace quillon
