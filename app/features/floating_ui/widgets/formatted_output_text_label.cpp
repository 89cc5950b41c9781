#include "app/features/floating_ui/widgets/formatted_output_text_label.h"

#include "app/features/floating_ui/widgets/formatted_output_rich_text.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

// The one label whose selection is shown; selecting in another clears it.
QPointer<FormattedTextLabel>& selectionHolder() {
    static QPointer<FormattedTextLabel> holder;
    return holder;
}

// Inserts `text` in `format`, every line feed, carriage return and paragraph separator starting
// a new paragraph of the same format. Each of them counts alone (a CR LF makes two), so a text
// appended in pieces gives the same paragraphs as the whole text at once.
void insertRun(QTextCursor& cursor, QStringView text, const QTextCharFormat& format) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u != u'\n' && u != u'\r' && u != 0x2029) continue;
        if (i > start) cursor.insertText(text.sliced(start, i - start).toString(), format);
        cursor.insertBlock();
        start = i + 1;
    }
    if (start < text.size()) cursor.insertText(text.sliced(start).toString(), format);
}

// Whether `next` is `shown` with its last run longer and maybe further runs after it.
bool extendsSpans(const std::vector<InlineSpan>& shown, const std::vector<InlineSpan>& next) {
    if (shown.empty() || next.size() < shown.size()) return false;
    const std::size_t last = shown.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        if (!(shown[i] == next[i])) return false;
    }
    return next[last].mark == shown[last].mark && next[last].text.startsWith(shown[last].text);
}

QString withShortcut(const QString& text, QKeySequence::StandardKey key) {
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    return shortcut.isEmpty() ? text : text + u'\t' + shortcut;
}

}  // namespace

FormattedTextLabel::FormattedTextLabel(QWidget* parent) : QWidget(parent), _doc(new QTextDocument(this)) {
    _doc->setUndoRedoEnabled(false);
    _doc->setDocumentMargin(0);
    QTextOption option = _doc->defaultTextOption();
    // A word longer than the line (an address, a path) breaks rather than running off the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _doc->setDefaultTextOption(option);
    _doc->setDefaultFont(font());

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::IBeamCursor);
    // Selecting must not take the focus from the panel's fields.
    setFocusPolicy(Qt::NoFocus);
    // The text only grows at its bottom while it streams: a taller label paints only what is new.
    setAttribute(Qt::WA_StaticContents);
}

FormattedTextLabel::~FormattedTextLabel() = default;

void FormattedTextLabel::clearDocument() {
    _doc->clear();
    _anchor = _position = 0;
    _dragging = false;
}

void FormattedTextLabel::appendSpans(QTextCursor& cursor, const std::vector<InlineSpan>& spans, std::size_t first,
                                     qsizetype skipInFirst, const FormattedOutputStyle& style) {
    for (std::size_t i = first; i < spans.size(); ++i) {
        const QStringView text = QStringView(spans[i].text).sliced(i == first ? skipInFirst : 0);
        insertRun(cursor, text, formattedCharFormat(spans[i].mark, style));
    }
}

void FormattedTextLabel::appendVerbatim(QTextCursor& cursor, QStringView text) {
    insertRun(cursor, text, QTextCharFormat());
}

void FormattedTextLabel::showSpans(const std::vector<InlineSpan>& spans, const FormattedOutputStyle& style,
                                   bool mayAppend) {
    if (mayAppend && _shown == Shown::spans && extendsSpans(_spans, spans)) {
        const std::size_t last = _spans.size() - 1;
        QTextCursor cursor(_doc);
        cursor.movePosition(QTextCursor::End);
        const int from = cursor.position();
        // One edit, so the grown paragraph is laid out once.
        cursor.beginEditBlock();
        appendSpans(cursor, spans, last, _spans[last].text.size(), style);
        cursor.endEditBlock();
        _spans = spans;
        changedFrom(from);
        return;
    }
    clearDocument();
    QTextCursor cursor(_doc);
    cursor.beginEditBlock();
    appendSpans(cursor, spans, 0, 0, style);
    cursor.endEditBlock();
    _shown = Shown::spans;
    _spans = spans;
    _verbatim.clear();
    changedFrom(0);
}

void FormattedTextLabel::showVerbatim(const QString& text, int lineHeightPercent, bool mayAppend) {
    if (mayAppend && _shown == Shown::verbatim && lineHeightPercent == _lineHeightPercent &&
        text.size() >= _verbatim.size() && text.startsWith(_verbatim)) {
        if (text.size() == _verbatim.size()) return;
        QTextCursor cursor(_doc);
        cursor.movePosition(QTextCursor::End);
        const int from = cursor.position();
        cursor.beginEditBlock();
        appendVerbatim(cursor, QStringView(text).sliced(_verbatim.size()));
        cursor.endEditBlock();
        _verbatim = text;
        changedFrom(from);
        return;
    }
    clearDocument();
    QTextCursor cursor(_doc);
    cursor.beginEditBlock();
    QTextBlockFormat lines;
    lines.setLineHeight(lineHeightPercent, QTextBlockFormat::ProportionalHeight);
    // Every later line takes the first one's format.
    cursor.setBlockFormat(lines);
    appendVerbatim(cursor, text);
    cursor.endEditBlock();
    _shown = Shown::verbatim;
    _verbatim = text;
    _lineHeightPercent = lineHeightPercent;
    _spans.clear();
    changedFrom(0);
}

QString FormattedTextLabel::plainText() const { return _doc->toPlainText(); }

void FormattedTextLabel::changedFrom(int from) {
    _measured.fill(Measured{});
    _next = 0;
    updateGeometry();
    const int last = _doc->characterCount() - 1;
    _anchor = std::min(_anchor, last);
    _position = std::min(_position, last);
    if (from <= 0 || width() <= 0 || _doc->textWidth() != width()) {
        update();
        return;
    }
    // Appending can move the last word of the line it starts on down to the next one, but
    // leaves the lines before that one as they were: paint from the line before.
    const QTextBlock block = _doc->findBlock(from - 1);
    const QTextLayout* layout = block.layout();
    qreal top = _doc->documentLayout()->blockBoundingRect(block).top();
    if (layout && layout->lineCount() > 0) {
        QTextLine line = layout->lineForTextPosition(from - 1 - block.position());
        if (line.isValid() && line.lineNumber() > 0) line = layout->lineAt(line.lineNumber() - 1);
        if (line.isValid()) top += line.y();
    }
    const int y = std::max(0, static_cast<int>(std::floor(top)));
    update(QRect(0, y, width(), std::max(0, height() - y)));
}

void FormattedTextLabel::layOutAt(int width) const {
    const qreal wanted = std::max(0, width);
    if (_doc->textWidth() != wanted) _doc->setTextWidth(wanted);
}

int FormattedTextLabel::heightForWidth(int width) const {
    for (const Measured& m : _measured) {
        if (m.width == width) return m.height;
    }
    layOutAt(width);
    const int height = static_cast<int>(std::ceil(_doc->size().height()));
    _measured[_next] = {width, height};
    _next = (_next + 1) % _measured.size();
    return height;
}

// One line at the width the label has (the nominal one before it is placed): every layout the
// label stands in takes its height from heightForWidth, so laying the text out once more just
// for a hint would be wasted. A layout that turns the hint into a height-for-width question
// (the card round a code block does) then asks at the width the text is laid out at already.
QSize FormattedTextLabel::sizeHint() const {
    const int width = testAttribute(Qt::WA_Resized) && this->width() > 0 ? this->width() : kNominalWidth;
    return {width, fontMetrics().height()};
}

// Wrapped text takes the width it is given, so it asks for none of its own.
QSize FormattedTextLabel::minimumSizeHint() const { return {0, 0}; }

bool FormattedTextLabel::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
        _doc->setDefaultFont(font());
        changedFrom(0);
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void FormattedTextLabel::paintEvent(QPaintEvent* event) {
    layOutAt(width());
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(event->rect());
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    if (hasSelectedText()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = selectionCursor();
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    painter.setClipRect(event->rect());
    _doc->documentLayout()->draw(&painter, context);
}

void FormattedTextLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // New lines wrap everywhere; a change of height alone only shows more or less.
    if (event->oldSize().width() != event->size().width()) update();
}

int FormattedTextLabel::positionAt(const QPointF& point) const {
    layOutAt(width());
    const int position = _doc->documentLayout()->hitTest(point, Qt::FuzzyHit);
    return std::clamp(position, 0, _doc->characterCount() - 1);
}

QTextCursor FormattedTextLabel::selectionCursor() const {
    QTextCursor cursor(_doc);
    cursor.setPosition(_anchor);
    cursor.setPosition(_position, QTextCursor::KeepAnchor);
    return cursor;
}

void FormattedTextLabel::select(int anchor, int position) {
    const int last = _doc->characterCount() - 1;
    anchor = std::clamp(anchor, 0, last);
    position = std::clamp(position, 0, last);
    if (anchor != position) {
        QPointer<FormattedTextLabel>& holder = selectionHolder();
        if (holder && holder != this) holder->clearSelection();
        holder = this;
    }
    if (anchor == _anchor && position == _position) return;
    _anchor = anchor;
    _position = position;
    update();
}

void FormattedTextLabel::setSelection(int start, int length) { select(start, start + std::max(0, length)); }

QString FormattedTextLabel::selectedText() const {
    if (!hasSelectedText()) return {};
    return selectionCursor().selection().toPlainText();
}

void FormattedTextLabel::selectAll() { select(0, _doc->characterCount() - 1); }

void FormattedTextLabel::clearSelection() { select(_position, _position); }

void FormattedTextLabel::copy() const {
    if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
}

QMenu* FormattedTextLabel::createContextMenu() {
    auto* menu = new QMenu(this);
    QAction* copyAction = menu->addAction(withShortcut(tr("&Copy"), QKeySequence::Copy));
    copyAction->setObjectName(QStringLiteral("copy"));
    copyAction->setEnabled(hasSelectedText());
    connect(copyAction, &QAction::triggered, this, &FormattedTextLabel::copy);
    menu->addSeparator();
    QAction* allAction = menu->addAction(withShortcut(tr("Select All"), QKeySequence::SelectAll));
    allAction->setObjectName(QStringLiteral("select-all"));
    allAction->setEnabled(!_doc->isEmpty());
    connect(allAction, &QAction::triggered, this, &FormattedTextLabel::selectAll);
    return menu;
}

void FormattedTextLabel::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Shown without a loop of its own, so nothing runs nested inside this event.
    menu->popup(event->globalPos());
    event->accept();
}

void FormattedTextLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const QPoint at = event->position().toPoint();
    const bool tripleClick = _sinceDoubleClick.isValid() &&
                             _sinceDoubleClick.elapsed() < QApplication::doubleClickInterval() &&
                             (at - _doubleClickAt).manhattanLength() < QApplication::startDragDistance();
    _sinceDoubleClick.invalidate();
    const int position = positionAt(event->position());
    if (tripleClick) {
        QTextCursor cursor(_doc);
        cursor.setPosition(position);
        cursor.movePosition(QTextCursor::StartOfBlock);
        const int start = cursor.position();
        cursor.movePosition(QTextCursor::EndOfBlock);
        select(start, cursor.position());
        _dragging = false;
        return;
    }
    select(event->modifiers() & Qt::ShiftModifier ? _anchor : position, position);
    _dragging = true;
}

void FormattedTextLabel::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    select(_anchor, positionAt(event->position()));
}

void FormattedTextLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    _dragging = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelectedText() && clipboard->supportsSelection()) clipboard->setText(selectedText(), QClipboard::Selection);
}

void FormattedTextLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    QTextCursor cursor(_doc);
    cursor.setPosition(positionAt(event->position()));
    cursor.select(QTextCursor::WordUnderCursor);
    if (cursor.hasSelection()) select(cursor.anchor(), cursor.position());
    _dragging = false;
    _sinceDoubleClick.start();
    _doubleClickAt = event->position().toPoint();
}

void FormattedTextLabel::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillon
