#include "app/features/floating_ui/widgets/formatted_output/formatted_output_text_label.h"

#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/base/text_copy_menu.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_rich_text.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <utility>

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

void appendSpans(QTextCursor& cursor, const InlineSpans& spans, qsizetype first, qsizetype skipInFirst,
                 const FormattedOutputStyle& style) {
    for (qsizetype i = first; i < spans.size(); ++i) {
        const QStringView text = QStringView(spans[i].text).sliced(i == first ? skipInFirst : 0);
        insertRun(cursor, text, formattedCharFormat(spans[i].mark, style));
    }
}

// Gives every code mark of `document` (the only runs with a background) the background `colour`.
void recolourCodeMarks(QTextDocument& document, const QColor& colour) {
    std::vector<std::pair<int, int>> marks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().hasProperty(QTextFormat::BackgroundBrush)) {
                marks.emplace_back(fragment.position(), fragment.position() + fragment.length());
            }
        }
    }
    if (marks.empty()) return;
    QTextCharFormat background;
    background.setBackground(colour);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const auto& [start, end] : marks) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(background);
    }
    cursor.endEditBlock();
}

void appendVerbatim(QTextCursor& cursor, QStringView text) { insertRun(cursor, text, QTextCharFormat()); }

// A tab counts as this many spaces where the document sets no tab stops.
constexpr int kTabSpaces = 4;

// A soft-wrapped line of verbatim text (code) continues under its own first character, not at
// the left edge, so the wrapped part still reads as the same indented line: each paragraph from
// the one holding `from` on gets a left margin as wide as its leading white space and a first
// line pulled back by as much.
void hangIndents(QTextDocument& document, int from) {
    const QFontMetricsF metrics(document.defaultFont());
    const double tabStop = document.defaultTextOption().tabStopDistance();
    // Runs of spaces are measured whole, so the font's letter spacing counts as it does in the line.
    const auto spaces = [&metrics](int count) {
        return count > 0 ? metrics.horizontalAdvance(QString(count, QLatin1Char(' '))) : 0.0;
    };
    for (QTextBlock block = document.findBlock(from); block.isValid(); block = block.next()) {
        const QString text = block.text();
        double indent = 0;
        int pending = 0;
        for (const QChar c : text) {
            if (c == QLatin1Char(' ')) {
                ++pending;
            } else if (c == QLatin1Char('\t')) {
                // To the next tab stop, as the line itself is drawn.
                indent += spaces(pending);
                pending = 0;
                indent = tabStop > 0 ? (std::floor(indent / tabStop + 1e-9) + 1) * tabStop : indent + spaces(kTabSpaces);
            } else {
                break;
            }
        }
        indent += spaces(pending);
        QTextBlockFormat format = block.blockFormat();
        if (format.leftMargin() == indent && format.textIndent() == -indent) continue;
        format.setLeftMargin(indent);
        format.setTextIndent(-indent);
        QTextCursor(block).setBlockFormat(format);
    }
}

// Past this many characters without a break opportunity, lines break anywhere: the word-first
// search would cost the square of the run's length (see FormattedTextCopy::setBreakAnywhere).
constexpr qsizetype kMaxUnbrokenChars = 1'000;

// Counts the characters since the last white space across pieces of one text.
struct UnbrokenRun {
    qsizetype current = 0;
    bool tooLong = false;

    void add(QStringView text) {
        for (const QChar c : text) {
            current = c.isSpace() ? 0 : current + 1;
            if (current > kMaxUnbrokenChars) {
                tooLong = true;
                return;
            }
        }
    }
};

// What assistive technology reads: the text, as a static text (a rich-text QLabel says as much).
class FormattedTextAccessible : public QAccessibleWidget {
public:
    explicit FormattedTextAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<const FormattedTextLabel*>(widget())->plainText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* accessibleText(const QString& className, QObject* object) {
    if (className != QLatin1String(FormattedTextLabel::staticMetaObject.className()) || !object->isWidgetType()) {
        return nullptr;
    }
    return new FormattedTextAccessible(static_cast<QWidget*>(object));
}

}  // namespace

FormattedTextLabel::FormattedTextLabel(QWidget* parent) : QWidget(parent) {
    [[maybe_unused]] static const bool accessible = (QAccessible::installFactory(accessibleText), true);
    _copies[0].setFont(font());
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

const QTextDocument* FormattedTextLabel::document() const { return &drawn().document(); }

FormattedTextCopy& FormattedTextLabel::drawn() const { return _copies[0]; }

int FormattedTextLabel::editCopies(int kept, const std::function<void(QTextCursor&)>& append) {
    int from = 0;
    for (std::size_t i = 0; i < (_spare ? 2u : 1u); ++i) {
        FormattedTextCopy& copy = _copies[i];
        QTextCursor cursor(&copy.document());
        // One edit, so the grown paragraph is laid out once.
        cursor.beginEditBlock();
        const int at = copy.keep(kept);
        cursor.movePosition(QTextCursor::End);
        append(cursor);
        cursor.endEditBlock();
        if (i == 0) from = at;
    }
    return from;
}

bool FormattedTextLabel::hasLongUnbrokenRun() const {
    UnbrokenRun run;
    if (_shown == Shown::verbatim) {
        run.add(_verbatim);
    } else {
        for (const InlineSpan& span : _spans) {
            if (run.tooLong) break;
            run.add(span.text);
        }
    }
    return run.tooLong;
}

void FormattedTextLabel::fitBreaks() {
    const bool anywhere = hasLongUnbrokenRun();
    for (std::size_t i = 0; i < (_spare ? 2u : 1u); ++i) _copies[i].setBreakAnywhere(anywhere);
}

void FormattedTextLabel::fill(FormattedTextCopy& copy) const {
    copy.clear();
    copy.setFont(font());
    copy.setBreakAnywhere(hasLongUnbrokenRun());
    QTextCursor cursor(&copy.document());
    cursor.beginEditBlock();
    if (_shown == Shown::verbatim) {
        QTextBlockFormat lines;
        lines.setLineHeight(_lineHeightPercent, QTextBlockFormat::ProportionalHeight);
        // Every later line takes the first one's format.
        cursor.setBlockFormat(lines);
        appendVerbatim(cursor, _verbatim);
        hangIndents(copy.document(), 0);
    } else {
        appendSpans(cursor, _spans, 0, 0, _style);
    }
    cursor.endEditBlock();
}

void FormattedTextLabel::cutOpenEnds() {
    for (std::size_t i = 0; i < (_spare ? 2u : 1u); ++i) _copies[i].cutOpenEnd(kCutLength);
}

void FormattedTextLabel::showSpans(const InlineSpans& spans, const FormattedOutputStyle& style,
                                   bool mayAppend) {
    if (mayAppend && _shown == Shown::spans && style == _style) {
        // What the runs shown and the new ones have in common stays: a mark that closes only in
        // this delta draws the runs again from where it opened, not the whole paragraph.
        qsizetype same = 0;
        int kept = 0;
        while (same < _spans.size() && same < spans.size() && _spans[same] == spans[same]) {
            kept += static_cast<int>(_spans[same].text.size());
            ++same;
        }
        qsizetype keptInNext = 0;
        if (same < _spans.size() && same < spans.size() && _spans[same].mark == spans[same].mark) {
            const QString& was = _spans[same].text;
            const QString& now = spans[same].text;
            while (keptInNext < was.size() && keptInNext < now.size() && was[keptInNext] == now[keptInNext]) ++keptInNext;
            kept += static_cast<int>(keptInNext);
        }
        if (kept > 0) {
            // The break mode first, so the grown text is laid out once, in the mode it needs.
            _spans = spans;
            fitBreaks();
            const int from = editCopies(kept, [&](QTextCursor& cursor) {
                appendSpans(cursor, _spans, same, keptInNext, style);
            });
            changedFrom(from);
            // Drawn the same either way, so after the paint region is known.
            cutOpenEnds();
            return;
        }
    }
    _shown = Shown::spans;
    _spans = spans;
    _style = style;
    _verbatim.clear();
    showAnew();
}

void FormattedTextLabel::showVerbatim(const QString& text, int lineHeightPercent, bool mayAppend) {
    if (mayAppend && _shown == Shown::verbatim && lineHeightPercent == _lineHeightPercent) {
        qsizetype same = 0;
        while (same < _verbatim.size() && same < text.size() && _verbatim[same] == text[same]) ++same;
        if (same == _verbatim.size() && same == text.size()) return;
        if (same > 0) {
            _verbatim = text;
            fitBreaks();
            const int from = editCopies(static_cast<int>(same), [&](QTextCursor& cursor) {
                const int grownFrom = cursor.position();
                appendVerbatim(cursor, QStringView(_verbatim).sliced(same));
                hangIndents(*cursor.document(), grownFrom);
            });
            changedFrom(from);
            return;
        }
    }
    _shown = Shown::verbatim;
    _verbatim = text;
    _lineHeightPercent = lineHeightPercent;
    _spans.clear();
    showAnew();
}

void FormattedTextLabel::recolour(const FormattedOutputStyle& style) {
    const bool marksChanged = style.codeMarkBackground != _style.codeMarkBackground;
    _style = style;
    if (!marksChanged || _shown != Shown::spans) return;
    for (std::size_t i = 0; i < (_spare ? 2u : 1u); ++i) recolourCodeMarks(_copies[i].document(), style.codeMarkBackground);
    update();
}

void FormattedTextLabel::showAnew() {
    fill(drawn());
    _spare = false;
    _anchor = _position = 0;
    _dragging = false;
    changedFrom(0);
}

QString FormattedTextLabel::plainText() const { return drawn().plainText(); }

void FormattedTextLabel::changedFrom(int from) {
    updateGeometry();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    const FormattedTextCopy& copy = drawn();
    const int last = copy.textLength();
    _anchor = std::min(_anchor, last);
    _position = std::min(_position, last);
    const QTextDocument& doc = copy.document();
    if (from <= 0 || width() <= 0 || copy.width() != width()) {
        update();
        return;
    }
    // Appending can move the last word of the line it starts on down to the next one, but
    // leaves the lines before that one as they were: paint from the line before.
    const QTextBlock block = doc.findBlock(from - 1);
    const QTextLayout* layout = block.layout();
    qreal top = doc.documentLayout()->blockBoundingRect(block).top();
    if (layout && layout->lineCount() > 0) {
        QTextLine line = layout->lineForTextPosition(from - 1 - block.position());
        if (line.isValid() && line.lineNumber() > 0) line = layout->lineAt(line.lineNumber() - 1);
        if (line.isValid()) top += line.y();
    }
    const int y = std::max(0, static_cast<int>(std::floor(top)));
    update(QRect(0, y, width(), std::max(0, height() - y)));
}

FormattedTextCopy& FormattedTextLabel::copyAt(int width) const {
    const qreal wanted = std::max(0, width);
    FormattedTextCopy& shown = _copies[0];
    FormattedTextCopy& spare = _copies[1];
    const bool own = width == this->width() || !testAttribute(Qt::WA_Resized);
    if (shown.width() == wanted) return shown;
    if (_spare && spare.width() == wanted) {
        if (!own) return spare;
        std::swap(shown, spare);
        return shown;
    }
    if (own) {
        shown.layOut(wanted);
        return shown;
    }
    if (!_spare) {
        fill(spare);
        _spare = true;
    }
    spare.layOut(wanted);
    return spare;
}

// The copies keep their layouts at the two widths last asked, so asking again costs nothing.
int FormattedTextLabel::heightForWidth(int width) const { return copyAt(width).height(); }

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
        // Sent again on every polish, whether or not the font differs.
        if (drawn().document().defaultFont() != font()) {
            drawn().setFont(font());
            _spare = false;
            changedFrom(0);
        }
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
    const FormattedTextCopy& copy = copyAt(width());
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
    copy.document().documentLayout()->draw(&painter, context);
}

void FormattedTextLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // New lines wrap everywhere; a change of height alone only shows more or less.
    if (event->oldSize().width() != event->size().width()) update();
}

int FormattedTextLabel::positionAt(const QPointF& point) const {
    const FormattedTextCopy& copy = copyAt(width());
    const int position = copy.document().documentLayout()->hitTest(point, Qt::FuzzyHit);
    return std::clamp(copy.textPosition(std::max(0, position)), 0, copy.textLength());
}

QTextCursor FormattedTextLabel::selectionCursor() const {
    // The drawn copy, laid out at the label's width.
    FormattedTextCopy& copy = copyAt(width());
    QTextCursor cursor(&copy.document());
    cursor.setPosition(copy.documentPosition(_anchor));
    cursor.setPosition(copy.documentPosition(_position), QTextCursor::KeepAnchor);
    return cursor;
}

void FormattedTextLabel::select(int anchor, int position) {
    const int last = drawn().textLength();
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
    return plainText().mid(std::min(_anchor, _position), std::abs(_position - _anchor));
}

void FormattedTextLabel::selectAll() { select(0, drawn().textLength()); }

void FormattedTextLabel::clearSelection() { select(_position, _position); }

void FormattedTextLabel::copy() const {
    if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
}

PanelMenu* FormattedTextLabel::createContextMenu() {
    return createTextCopyMenu(this, {.canCopy = hasSelectedText(),
                                     .canSelectAll = drawn().textLength() > 0,
                                     .copy = [this] { copy(); },
                                     .selectAll = [this] { selectAll(); }});
}

void FormattedTextLabel::contextMenuEvent(QContextMenuEvent* event) {
    PanelMenu* menu = createContextMenu();
    connect(menu, &PanelMenu::aboutToClose, menu, &QObject::deleteLater);
    menu->openAt(event->globalPos());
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
        // The paragraph of the text, whatever cuts its document holds.
        const QString text = plainText();
        qsizetype start = position;
        while (start > 0 && text[start - 1] != u'\n') --start;
        qsizetype end = position;
        while (end < text.size() && text[end] != u'\n') ++end;
        select(static_cast<int>(start), static_cast<int>(end));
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
    const int at = positionAt(event->position());
    FormattedTextCopy& copy = drawn();
    QTextCursor cursor(&copy.document());
    cursor.setPosition(copy.documentPosition(at));
    cursor.select(QTextCursor::WordUnderCursor);
    if (cursor.hasSelection()) select(copy.textPosition(cursor.anchor()), copy.textPosition(cursor.position()));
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
