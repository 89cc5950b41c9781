#include "app/features/floating_ui/widgets/formatted_output_text_label.h"

#include "app/features/floating_ui/widgets/formatted_output_rich_text.h"

#include <QEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>

#include <algorithm>

namespace quillon {

namespace {

// The character formats that a whole rich-text render gives each mark, read from a render of
// one run per mark, so appended text is formatted exactly as a fresh render would format it.
// Null if that render did not give one run per mark (the caller then renders whole).
struct MarkFormats {
    QString monospaceFamily;
    QColor codeMarkBackground;
    std::array<QTextCharFormat, 5> formats;
    bool complete = false;
};

const MarkFormats* markFormats(const FormattedOutputStyle& style) {
    static MarkFormats cache;
    static bool filled = false;
    if (!filled || cache.monospaceFamily != style.monospaceFamily ||
        cache.codeMarkBackground != style.codeMarkBackground) {
        const std::vector<InlineSpan> sample = {
            {QStringLiteral("a"), InlineMark::none},   {QStringLiteral("b"), InlineMark::bold},
            {QStringLiteral("c"), InlineMark::italic}, {QStringLiteral("d"), InlineMark::code},
            {QStringLiteral("e"), InlineMark::link}};
        QTextDocument doc;
        doc.setHtml(formattedRichText(sample, style));
        std::size_t i = 0;
        for (auto it = doc.begin().begin(); !it.atEnd() && i < cache.formats.size(); ++it, ++i) {
            cache.formats[i] = it.fragment().charFormat();
        }
        cache.complete = i == cache.formats.size() && doc.toRawText() == QStringLiteral("abcde");
        cache.monospaceFamily = style.monospaceFamily;
        cache.codeMarkBackground = style.codeMarkBackground;
        filled = true;
    }
    return cache.complete ? &cache : nullptr;
}

// How a verbatim render lays out its text: the format of its characters and whether a line
// feed becomes a new paragraph or a line break inside the one paragraph.
struct VerbatimFormat {
    int lineHeightPercent = -1;
    QTextCharFormat format;
    bool newParagraphPerLine = false;
    // The render gave back the text as typed, with the line feed in one of those two forms.
    bool usable = false;
};

const VerbatimFormat* verbatimFormat(int lineHeightPercent) {
    static VerbatimFormat cache;
    if (cache.lineHeightPercent != lineHeightPercent) {
        QTextDocument doc;
        doc.setHtml(formattedVerbatimRichText(u"a\nb", lineHeightPercent));
        cache.lineHeightPercent = lineHeightPercent;
        cache.newParagraphPerLine = doc.blockCount() > 1;
        const QString raw = doc.toRawText();
        cache.usable = raw == QStringLiteral("a\u2029b") || raw == QStringLiteral("a\u2028b");
        const auto it = doc.begin().begin();
        if (!it.atEnd()) cache.format = it.fragment().charFormat();
    }
    return cache.usable ? &cache : nullptr;
}

// Text that an insert puts into the document exactly as the rich-text parser would: no control
// characters (a line feed only where allowed), no separators or spaces the parser treats apart.
bool appendsAsTyped(QStringView text, bool lineFeeds) {
    return std::none_of(text.begin(), text.end(), [lineFeeds](QChar c) {
        const char16_t u = c.unicode();
        if (u == u'\n') return !lineFeeds;
        return u < 0x20 || u == 0x7F || u == 0x00A0 || u == 0x2028 || u == 0x2029 || u == 0xFEFF;
    });
}

// Whether `next` is `shown` with its last run longer and maybe further runs after it.
bool extendsSpans(const std::vector<InlineSpan>& shown, const std::vector<InlineSpan>& next) {
    if (shown.empty() || next.size() < shown.size()) return false;
    const std::size_t last = shown.size() - 1;
    if (shown[last].text.isEmpty()) return false;
    for (std::size_t i = 0; i < last; ++i) {
        if (!(shown[i] == next[i])) return false;
    }
    return next[last].mark == shown[last].mark && next[last].text.startsWith(shown[last].text);
}

}  // namespace

FormattedTextLabel::FormattedTextLabel(QWidget* parent) : QLabel(parent) {}

void FormattedTextLabel::setLabelText(const QString& text) {
    _shown = Shown::other;
    if (text == this->text() && !_documentAhead) return;
    forget();
    if (_documentAhead) {
        // The label would take the same text as unchanged and keep the appended document.
        clear();
        _documentAhead = false;
    }
    _populated = false;
    setText(text);
}

void FormattedTextLabel::showSpans(const std::vector<InlineSpan>& spans, const FormattedOutputStyle& style,
                                   bool mayAppend) {
    if (mayAppend && _shown == Shown::spans && extendsSpans(_spans, spans)) {
        const std::size_t last = _spans.size() - 1;
        const bool typed = std::all_of(spans.begin() + static_cast<std::ptrdiff_t>(last), spans.end(),
                                       [](const InlineSpan& s) { return appendsAsTyped(s.text, false); });
        const MarkFormats* marks = typed ? markFormats(style) : nullptr;
        QTextDocument* doc = marks ? populatedDocument() : nullptr;
        if (doc) {
            const auto format = [marks](InlineMark mark) { return marks->formats[static_cast<std::size_t>(mark)]; };
            QTextCursor cursor(doc);
            cursor.movePosition(QTextCursor::End);
            cursor.beginEditBlock();
            cursor.insertText(spans[last].text.sliced(_spans[last].text.size()), format(spans[last].mark));
            for (std::size_t i = last + 1; i < spans.size(); ++i) cursor.insertText(spans[i].text, format(spans[i].mark));
            cursor.endEditBlock();
            _spans = spans;
            appended();
            return;
        }
    }
    setLabelText(formattedRichText(spans, style));
    _shown = Shown::spans;
    _spans = spans;
}

void FormattedTextLabel::showVerbatim(const QString& text, int lineHeightPercent, bool mayAppend) {
    if (mayAppend && _shown == Shown::verbatim && !_verbatim.isEmpty() && text.size() > _verbatim.size() &&
        text.startsWith(_verbatim)) {
        const QStringView added = QStringView(text).sliced(_verbatim.size());
        const VerbatimFormat* verbatim = appendsAsTyped(added, true) ? verbatimFormat(lineHeightPercent) : nullptr;
        QTextDocument* doc = verbatim ? populatedDocument() : nullptr;
        if (doc) {
            QString insert = added.toString();
            if (!verbatim->newParagraphPerLine) insert.replace(u'\n', QChar::LineSeparator);
            QTextCursor cursor(doc);
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(insert, verbatim->format);
            _verbatim = text;
            appended();
            return;
        }
    }
    setLabelText(formattedVerbatimRichText(text, lineHeightPercent));
    _shown = Shown::verbatim;
    _verbatim = text;
}

const QTextDocument* FormattedTextLabel::document() const {
    if (textFormat() != Qt::RichText) return nullptr;
    // The label fills its document lazily, at its first layout.
    QLabel::heightForWidth(std::max(1, width()));
    return findChild<QTextDocument*>();
}

// The document behind the label once it holds the label's text; an insert before the label
// filled it would be overwritten.
QTextDocument* FormattedTextLabel::populatedDocument() {
    if (textFormat() != Qt::RichText) return nullptr;
    if (!_populated) {
        // One layout, at the width the label is drawn at, which the next paint needs anyway.
        QLabel::heightForWidth(std::max(1, width()));
        _populated = true;
    }
    auto* doc = findChild<QTextDocument*>();
    if (!doc || doc->isEmpty()) return nullptr;
    return doc;
}

void FormattedTextLabel::appended() {
    _documentAhead = true;
    forget();
    updateGeometry();
    update();
}

int FormattedTextLabel::heightForWidth(int width) const {
    for (const Measured& m : _measured) {
        if (m.width == width) return m.height;
    }
    const int height = QLabel::heightForWidth(width);
    _measured[_next] = {width, height};
    _next = (_next + 1) % _measured.size();
    return height;
}

// One line at the nominal width: every layout the label stands in takes its height from
// heightForWidth, so laying the text out once more just for a hint would be wasted. The hint
// does not follow the label's own width either, since layouts cache what hints give.
QSize FormattedTextLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    return {kNominalWidth, fontMetrics().height() + m.top() + m.bottom()};
}

// Word-wrapped text takes the width it is given, so it asks for none of its own.
QSize FormattedTextLabel::minimumSizeHint() const { return {0, 0}; }

bool FormattedTextLabel::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::PolishRequest:
    case QEvent::Polish:
    case QEvent::ContentsRectChange:
    case QEvent::LayoutDirectionChange:
        forget();
        break;
    default:
        break;
    }
    return QLabel::event(event);
}

void FormattedTextLabel::forget() const {
    _measured.fill(Measured{});
    _next = 0;
}

}  // namespace quillon
