/*
 * Writes a complete PDF by hand: layOut turns the title and the classified lines into positioned
 * Line records, and pdfBytes flows these down the pages and then emits the numbered objects, the
 * cross-reference table and the trailer. Text is converted to single WinAnsi bytes before it is
 * measured, so wrapping and drawing work on the same bytes. Object numbers follow from the order
 * in which objects are pushed, and references to them are written as literals, so order and
 * references must change together.
 */
#include "tools/backend/files/pdf_writer.h"

#include "tools/backend/files/document_lines.h"

#include <QByteArrayList>
#include <QList>

#include <array>
#include <map>
#include <vector>

namespace quillon::backend {

namespace {

// Also written as literals in each page's MediaBox; the two must agree.
constexpr double kPageWidth = 595;   // A4, in points
constexpr double kPageHeight = 842;
constexpr double kMargin = 56;
constexpr double kTitleSize = 18;
constexpr double kHeadingSize = 13;
constexpr double kBodySize = 11;
// Baseline distance as a multiple of the type size: 11 pt body text advances 15.4 pt.
constexpr double kLeading = 1.4;
// Room for a bullet or number left of the item's text, and the indent of its wrapped lines.
constexpr double kListIndent = 18;
// Bold Helvetica runs a little wider than the regular widths below.
constexpr double kBoldWidthFactor = 1.06;

// Widths of Helvetica for the printable ASCII range (32 to 126), in thousandths of the size.
constexpr std::array<int, 95> kHelveticaWidths = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // space to /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0 to ?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @ to O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P to _
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // ` to o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // p to ~
constexpr int kOtherWidth = 1000;  // wide on purpose, so an accented line never overruns

// The code of a character in WinAnsiEncoding, or '?' when it has none.
unsigned char winAnsi(char32_t c) {
    // As a space, a tab becomes a place where wrapped can break the line.
    if (c == U'\t') return ' ';
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    // Characters that WinAnsi keeps in 0x80 to 0x9F, where their codes differ from Unicode; those
    // handled above map to themselves.
    static const std::map<char32_t, unsigned char> specials = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
        {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
        {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
        {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
    const auto found = specials.find(c);
    return found == specials.end() ? '?' : found->second;
}

QByteArray encoded(const QString& text) {
    QByteArray out;
    for (const char32_t c : text.toUcs4()) out.append(static_cast<char>(winAnsi(c)));
    return out;
}

// Width in points: the sum of the glyph widths times size / 1000. A regular "A" at 11 pt is 667 *
// 11 / 1000, about 7.3.
double widthOf(const QByteArray& line, double size, bool bold) {
    double units = 0;
    for (const char c : line) {
        const auto u = static_cast<unsigned char>(c);
        units += u >= 32 && u <= 126 ? kHelveticaWidths[u - 32] : kOtherWidth;
    }
    return units * size / 1000.0 * (bold ? kBoldWidthFactor : 1.0);
}

// Greedy wrap at spaces; a word wider than the line is cut where it overruns.
std::vector<QByteArray> wrapped(const QByteArray& text, double width, double size, bool bold) {
    std::vector<QByteArray> lines;
    QByteArray current;
    for (const QByteArray& word : text.split(' ')) {
        // Runs of spaces yield empty words, so they shrink to a single space in the output.
        if (word.isEmpty()) continue;
        const QByteArray candidate = current.isEmpty() ? word : current + ' ' + word;
        if (widthOf(candidate, size, bold) <= width) {
            current = candidate;
            continue;
        }
        if (!current.isEmpty()) lines.push_back(current);
        current = word;
        // One byte is one character here, so a cut cannot split a character. At least one byte is
        // taken each time, so the loop ends even if a single glyph is wider than the line.
        while (widthOf(current, size, bold) > width && current.size() > 1) {
            qsizetype fit = 1;
            while (fit < current.size() && widthOf(current.left(fit + 1), size, bold) <= width) ++fit;
            lines.push_back(current.left(fit));
            current = current.mid(fit);
        }
    }
    // Empty text still yields one empty line, which keeps its vertical space on the page.
    if (!current.isEmpty() || lines.empty()) lines.push_back(current);
    return lines;
}

// Parentheses and backslashes would end or alter a PDF literal string, so they get a backslash;
// the bullet byte 0x95 becomes \225.
QByteArray pdfString(const QByteArray& text) {
    QByteArray out = "(";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            out.append('\\').append(c);
        } else if (u >= 0x80) {
            // Octal escapes keep the content stream plain ASCII.
            out.append('\\').append(QByteArray::number(u, 8).rightJustified(3, '0'));
        } else {
            out.append(c);
        }
    }
    return out + ")";
}

// The title as a PDF text string: UTF-16BE behind a byte-order mark, in hex.
QByteArray textString(const QString& text) {
    // The mark FE FF tells readers that the string is UTF-16BE: "A" gives <FEFF0041>. Hex digits
    // need no escaping.
    QByteArray utf16 = "\xFE\xFF";
    for (const QChar c : text) {
        utf16.append(static_cast<char>(c.unicode() >> 8));
        utf16.append(static_cast<char>(c.unicode() & 0xff));
    }
    return "<" + utf16.toHex().toUpper() + ">";
}

// One piece of text to draw in a single face. Sizes and distances are in points, with indent
// measured from the left margin.
struct Line {
    QByteArray text;
    double size = kBodySize;
    bool bold = false;
    double indent = 0;
    double gapBefore = 0;
    // Drawn on the baseline of the line before (a list item after its bullet).
    bool sameBaseline = false;
};

// Appends `content` (its "**" markers dropped) wrapped to the page, behind `marker` when given.
void addWrapped(std::vector<Line>& out, const QString& content, double size, bool bold, double indent, double gap,
                const QByteArray& marker = {}) {
    // 595 - 2 * 56 = 483 pt for plain text, 465 for list items.
    const double width = kPageWidth - 2 * kMargin - indent;
    QString plain;
    for (const TextRun& run : textRuns(content)) plain += run.text;
    const std::vector<QByteArray> pieces = wrapped(encoded(plain), width, size, bold);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const bool first = i == 0;
        // The marker goes in as a Line of its own, one list indent to the left, and takes the gap.
        // The text after it is flagged sameBaseline, so it does not move down again.
        if (first && !marker.isEmpty()) out.push_back({marker, size, bold, indent - kListIndent, gap, false});
        out.push_back({pieces[i], size, bold, indent, first ? gap : 0, first && !marker.isEmpty()});
    }
}

std::vector<Line> layOut(const QString& title, const QString& text) {
    std::vector<Line> out;
    if (!title.trimmed().isEmpty()) addWrapped(out, title.trimmed(), kTitleSize, true, 0, 0);
    int number = 0;
    for (const DocumentLine& line : documentLines(text)) {
        switch (line.kind) {
        case DocumentLine::Kind::heading:
            addWrapped(out, line.text, line.level == 1 ? kHeadingSize + 2 : kHeadingSize, true, 0, kBodySize * 0.6);
            break;
        case DocumentLine::Kind::bullet:
            addWrapped(out, line.text, kBodySize, false, kListIndent, 0, QByteArray(1, static_cast<char>(0x95)));
            break;
        case DocumentLine::Kind::numbered:
            // Numbers are counted here, as PDF text has no automatic lists; other lines in between
            // do not reset the count.
            number = line.startsList ? 1 : number + 1;
            addWrapped(out, line.text, kBodySize, false, kListIndent, 0, QByteArray::number(number) + '.');
            break;
        case DocumentLine::Kind::tableRow:
            // A row as one line of its cells, the header bold: a page of text has no grid.
            addWrapped(out, line.cells.join(QStringLiteral("  |  ")), kBodySize, line.startsTable, 0,
                       line.startsTable ? kBodySize * 0.3 : 0);
            break;
        case DocumentLine::Kind::plain:
            addWrapped(out, line.text, kBodySize, false, 0, kBodySize * 0.3);
            break;
        }
    }
    return out;
}

}  // namespace

QByteArray pdfBytes(const QString& title, const QString& text) {
    const std::vector<Line> lines = layOut(title, text);

    // Pages: each a content stream of the lines that fit.
    std::vector<QByteArray> pages;
    QByteArray stream;
    // PDF measures y upwards from the bottom edge, so text starts at 842 - 56 = 786 and y falls.
    double y = kPageHeight - kMargin;
    bool pageHasLines = false;
    for (const Line& line : lines) {
        const bool sameBaseline = line.sameBaseline;
        const double step = line.size * kLeading + line.gapBefore;
        // A sameBaseline line never starts a page, which keeps an item beside its marker.
        // Requiring pageHasLines avoids pushing an empty page.
        if (!sameBaseline && pageHasLines && y - step < kMargin) {
            pages.push_back(stream);
            stream.clear();
            y = kPageHeight - kMargin;
            pageHasLines = false;
        }
        // The first line of a page drops by its size alone, without leading or gap: body text then
        // sits at 786 - 11 = 775.
        if (!sameBaseline) y -= pageHasLines ? step : line.size;
        stream += "BT /" + QByteArray(line.bold ? "F2" : "F1") + ' ' + QByteArray::number(line.size) + " Tf " +
                  QByteArray::number(kMargin + line.indent, 'f', 2) + ' ' + QByteArray::number(y, 'f', 2) + " Td " +
                  pdfString(line.text) + " Tj ET\n";
        pageHasLines = true;
    }
    // The last page, or a single blank one when there was nothing to draw.
    pages.push_back(stream);

    // Objects: 1 catalog, 2 pages, 3 and 4 fonts, 5 info, then a page and its content per page.
    const int pageCount = static_cast<int>(pages.size());
    std::vector<QByteArray> objects;
    QByteArray kids;
    // Page i is object 6 + 2i and its content 7 + 2i, so the second page is 8 and 9. The loop that
    // pushes them must keep that alternation.
    for (int i = 0; i < pageCount; ++i) kids += QByteArray::number(6 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pageCount) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
    objects.push_back("<< /Title " + textString(title.trimmed()) + " /Producer (Quillon stand-in backend) >>");
    for (int i = 0; i < pageCount; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R "
                          "/F2 4 0 R >> >> /Contents " +
                          QByteArray::number(7 + 2 * i) + " 0 R >>");
        const QByteArray& content = pages[static_cast<std::size_t>(i)];
        // Length counts the bytes between the stream keywords, final line break included.
        objects.push_back("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                          "endstream");
    }

    // The comment with bytes above 127 marks the file as binary for transfer tools.
    QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<qsizetype> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended: the header is 15 bytes, so object 1 is at offset
        // 15.
        offsets.push_back(out.size());
        out += QByteArray::number(static_cast<qulonglong>(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The count includes entry 0, the head of the free list: one page gives 7 objects and a size
    // of 8.
    out += "xref\n0 " + QByteArray::number(static_cast<qulonglong>(objects.size() + 1)) + "\n";
    out += "0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, so the zero padding and the space before the line break
    // matter.
    for (const qsizetype offset : offsets) out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(static_cast<qulonglong>(objects.size() + 1)) +
           " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

}  // namespace quillon::backend
