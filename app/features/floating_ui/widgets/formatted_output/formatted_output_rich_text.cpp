/*
 * Builds the two drawn forms of a text's styled runs: a Qt rich text string and a character
 * format. The string is put together run by run inside one paragraph, each run escaped and its
 * look written as inline style. Both functions switch over the same marks separately, so a change
 * to how a mark looks belongs in both.
 */
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_rich_text.h"

#include <QFont>
#include <QStringList>

namespace quillon {

namespace {

// Alpha is written as a fraction with three decimals: 31 of 255 becomes 0.122.
QString cssColor(const QColor& color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

// Quotes and backslashes cannot occur in a family name we pass, but a family from the system
// is outside our control, so it is quoted defensively.
QString cssFamily(const QString& family) {
    QString quoted = family;
    quoted.remove(u'\'').remove(u'\\').remove(u'<').remove(u'>').remove(u'&').remove(u'"');
    return u'\'' + quoted + u'\'';
}

void appendEscaped(QString& html, QStringView text) { html += text.toString().toHtmlEscaped(); }

const QString kParagraphStart = QStringLiteral("<p style=\"margin:0; white-space:pre-wrap\">");
const QString kParagraphEnd = QStringLiteral("</p>");

}  // namespace

QString formattedRichText(const InlineSpans& spans, const FormattedOutputStyle& style) {
    QString html = kParagraphStart;
    for (const InlineSpan& span : spans) {
        switch (span.mark) {
        // Unmarked text gets no span, so it must skip the closing tag after the switch.
        case InlineMark::none:
            appendEscaped(html, span.text);
            continue;
        case InlineMark::bold:
            html += QStringLiteral("<span style=\"font-weight:700\">");
            break;
        case InlineMark::italic:
            html += QStringLiteral("<span style=\"font-style:italic\">");
            break;
        case InlineMark::code:
            // One arg call fills both places in a single pass, so a percent sign in the family
            // name is not taken for a place.
            html += QStringLiteral("<span style=\"font-family:%1; background-color:%2\">")
                        .arg(cssFamily(style.monospaceFamily), cssColor(style.codeMarkBackground));
            break;
        case InlineMark::link:
            html += QStringLiteral("<span style=\"text-decoration:underline\">");
            break;
        }
        appendEscaped(html, span.text);
        html += QStringLiteral("</span>");
    }
    html += kParagraphEnd;
    return html;
}

QTextCharFormat formattedCharFormat(InlineMark mark, const FormattedOutputStyle& style) {
    QTextCharFormat format;
    switch (mark) {
    // Sets no property, so the run keeps the document's default look.
    case InlineMark::none:
        break;
    case InlineMark::bold:
        format.setFontWeight(QFont::Bold);
        break;
    case InlineMark::italic:
        format.setFontItalic(true);
        break;
    case InlineMark::code:
        format.setFontFamilies(QStringList{style.monospaceFamily});
        format.setBackground(style.codeMarkBackground);
        break;
    case InlineMark::link:
        format.setFontUnderline(true);
        break;
    }
    return format;
}

}  // namespace quillon
