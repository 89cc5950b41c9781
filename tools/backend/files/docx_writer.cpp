/*
 * Builds a Word package in memory: documentLines classifies the text, bodyOf turns the lines into
 * WordprocessingML paragraphs and tables, and docxBytes zips the result with the styles,
 * numbering, properties and relationship parts. The parts refer to each other by plain strings and
 * numbers, so a style id, numbering id or part name changed in one builder has to change in the
 * others too. bodyOf must run before numberingXml, because it hands out a numbering id per
 * numbered list and its count tells numberingXml how many to define.
 */
#include "tools/backend/files/docx_writer.h"

#include "tools/backend/files/document_lines.h"
#include "tools/backend/files/office_xml.h"
#include "tools/backend/files/zip_writer.h"

#include <QStringList>

#include <algorithm>

namespace quillon::backend {

namespace {

constexpr char kWordNamespace[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Numbering instance ids (w:numId). 1 and 2 are referenced by the two list styles; ids from 3
// upwards belong to the numbered lists of the text, so a further fixed id here would collide with
// them unless bodyOf and numberingXml move their base as well.
constexpr int kBulletList = 1;
constexpr int kNumberedList = 2;
// An A4 page less its two margins, in twentieths of a point (documentXml).
constexpr int kPageWidth = 11906;
constexpr int kPageMargin = 1440;
// 11906 - 2 * 1440 = 9026, the width that table shares out among its columns.
constexpr int kTextWidth = kPageWidth - 2 * kPageMargin;

// Splits the text at its bold markers and writes one w:r per run. `bold` forces every run bold
// whatever its markers say, which table uses for header cells.
QString runsXml(const QString& text, bool bold = false) {
    QString out;
    for (const TextRun& run : textRuns(text)) {
        out += QStringLiteral("<w:r>");
        if (bold || run.bold) out += QStringLiteral("<w:rPr><w:b/></w:rPr>");
        // Without xml:space="preserve" Word trims the blanks at the edges of a run, and words on
        // either side of a bold stretch would join up.
        out += QStringLiteral("<w:t xml:space=\"preserve\">") + xmlEscaped(run.text) + QStringLiteral("</w:t></w:r>");
    }
    return out;
}

// An empty style leaves the paragraph to the default style, Normal. With numberingId 0 no w:numPr
// is written, so a list style's own numbering applies; a positive id overrides it for this
// paragraph.
QString paragraph(const QString& style, const QString& text, int numberingId = 0) {
    QString properties;
    if (!style.isEmpty()) properties += QStringLiteral("<w:pStyle w:val=\"%1\"/>").arg(style);
    if (numberingId > 0) {
        properties += QStringLiteral("<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"%1\"/></w:numPr>").arg(numberingId);
    }
    // When present, w:pPr has to come before the runs of its paragraph; it is left out when there
    // is nothing to put in it.
    const QString head = properties.isEmpty() ? QString() : QStringLiteral("<w:pPr>") + properties + QStringLiteral("</w:pPr>");
    return QStringLiteral("<w:p>") + head + runsXml(text) + QStringLiteral("</w:p>");
}

// What bodyOf hands on: the markup for documentXml, and the list count that numberingXml needs to
// define the ids used in that markup.
struct Body {
    QString paragraphs;
    // One numbering instance per numbered list, so each list counts from 1.
    int numberedLists = 0;
};

// A table of `rows` (the first the header, repeated on every page and bold), as wide as the text
// with its columns equal; short rows are padded with empty cells, as Word wants every row to
// have one cell per column.
QString table(const std::vector<QStringList>& rows) {
    // Starts at 1 so the division below cannot be by zero when the rows have no cells.
    qsizetype columns = 1;
    for (const QStringList& row : rows) columns = std::max(columns, row.size());
    // Integer division drops the remainder, and the table width is then written as width * columns
    // so that it equals the sum of the grid columns. Four columns give 9026 / 4 = 2256 each and a
    // table of 9024.
    const int width = kTextWidth / static_cast<int>(columns);
    QString out = QStringLiteral("<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"%1\" w:type=\"dxa\"/>"
                                 "<w:tblLook w:val=\"04A0\"/></w:tblPr><w:tblGrid>")
                      .arg(width * columns);
    for (qsizetype c = 0; c < columns; ++c) out += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(width);
    out += QStringLiteral("</w:tblGrid>");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // w:tblHeader makes Word repeat the row at the top of each page the table reaches.
        const bool header = r == 0;
        out += header ? QStringLiteral("<w:tr><w:trPr><w:tblHeader/></w:trPr>") : QStringLiteral("<w:tr>");
        for (qsizetype c = 0; c < columns; ++c) {
            const QString cell = c < rows[r].size() ? rows[r][c] : QString();
            out += QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/></w:tcPr><w:p>"
                                  "<w:pPr><w:spacing w:after=\"0\"/></w:pPr>")
                       .arg(width);
            // A cell must hold at least one paragraph, so the w:p is written even for a padded,
            // empty cell, where it has no text of its own.
            out += runsXml(cell, header) + QStringLiteral("</w:p></w:tc>");
        }
        out += QStringLiteral("</w:tr>");
    }
    return out + QStringLiteral("</w:tbl>");
}

// Walks the classified lines once, appending markup in order. Table rows are the exception: they
// are gathered in tableRows and written together once the table ends, since the column count
// depends on the longest row.
Body bodyOf(const QString& title, const QString& text) {
    Body body;
    if (!title.trimmed().isEmpty()) body.paragraphs += paragraph(QStringLiteral("Title"), title.trimmed());
    // Stays 0 until a numbered line with startsList is met. A numbered line before that gets no id
    // of its own and falls back to the numbering of the ListNumber style.
    int currentList = 0;
    const std::vector<DocumentLine> lines = documentLines(text);
    std::vector<QStringList> tableRows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const DocumentLine& line = lines[i];
        switch (line.kind) {
        case DocumentLine::Kind::heading:
            body.paragraphs += paragraph(QStringLiteral("Heading%1").arg(line.level), line.text);
            break;
        case DocumentLine::Kind::bullet:
            body.paragraphs += paragraph(QStringLiteral("ListBullet"), line.text);
            break;
        case DocumentLine::Kind::numbered:
            // The count is raised before it is added, so the first list gets id 2 + 1 = 3 and the
            // second 4, the same ids the loop in numberingXml defines. Later items of a list reuse
            // currentList, even with other lines in between.
            if (line.startsList) currentList = kNumberedList + ++body.numberedLists;
            body.paragraphs += paragraph(QStringLiteral("ListNumber"), line.text, currentList);
            break;
        case DocumentLine::Kind::tableRow: {
            tableRows.push_back(line.cells);
            const bool last = i + 1 == lines.size();
            // Leaves the switch with the rows kept while the next line continues this table. Of
            // three rows followed by a row with startsTable, the first two stop here and the third
            // writes the table, so that two adjacent tables do not become one. `last` is tested
            // first, which keeps i + 1 in range.
            if (!last && lines[i + 1].kind == DocumentLine::Kind::tableRow && !lines[i + 1].startsTable) break;
            body.paragraphs += table(tableRows);
            tableRows.clear();
            // Word merges tables that touch and wants a paragraph after the last one.
            if (last || lines[i + 1].kind == DocumentLine::Kind::tableRow) body.paragraphs += paragraph(QString(), QString());
            break;
        }
        case DocumentLine::Kind::plain:
            body.paragraphs += paragraph(QString(), line.text);
            break;
        }
    }
    return body;
}

// w:sectPr must stay the last child of w:body. Its sizes are in twentieths of a point, and arg
// replaces every occurrence of a marker, so the single kPageMargin fills all four margins.
QByteArray documentXml(const Body& body) {
    return QByteArray(kOfficeXmlHead) + "<w:document xmlns:w=\"" + kWordNamespace + "\"><w:body>" +
           body.paragraphs.toUtf8() +
           QStringLiteral("<w:sectPr><w:pgSz w:w=\"%1\" w:h=\"16838\"/><w:pgMar w:top=\"%2\" w:right=\"%2\" "
                          "w:bottom=\"%2\" w:left=\"%2\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>")
               .arg(kPageWidth)
               .arg(kPageMargin)
               .toUtf8() +
           "</w:body></w:document>";
}

// One paragraph style derived from Normal, with the following paragraph going back to Normal. The
// four-string form of arg substitutes in one pass, so a percent sign inside an inserted value is
// not taken for a marker.
QString style(const QString& id, const QString& name, const QString& paragraphProperties, const QString& runProperties) {
    return QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"%1\"><w:name w:val=\"%2\"/>"
                          "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/>"
                          "<w:pPr>%3</w:pPr><w:rPr>%4</w:rPr></w:style>")
        .arg(id, name, paragraphProperties, runProperties);
}

// Defines each style id that paragraph and table write: Title, Heading1 to Heading3, ListBullet,
// ListNumber and TableGrid. Normal comes as the default, used by paragraphs that name no style.
QByteArray stylesXml() {
    // Word knows its built-in styles by these names ("heading 1" in lower case); readers show
    // them as "Heading 1".
    QString styles = QStringLiteral(
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Calibri\"/>"
        "<w:sz w:val=\"22\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"120\"/></w:pPr>"
        "</w:pPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/></w:style>");
    // w:sz counts half-points: 48 is a 24 pt title, and the default of 22 above is 11 pt body
    // text.
    styles += style(QStringLiteral("Title"), QStringLiteral("Title"), QStringLiteral("<w:spacing w:after=\"240\"/>"),
                    QStringLiteral("<w:b/><w:sz w:val=\"48\"/>"));
    // Half-points again, indexed by level - 1: 16, 14 and 12 pt.
    const int sizes[] = {32, 28, 24};
    // bodyOf builds the style id from line.level, so a level outside 1 to 3 would name a style
    // that is not defined here.
    for (int level = 1; level <= 3; ++level) {
        // Outline levels count from 0, hence level - 1: "heading 1" gets 0. They are what Word's
        // navigation and tables of contents go by.
        styles += style(QStringLiteral("Heading%1").arg(level), QStringLiteral("heading %1").arg(level),
                        QStringLiteral("<w:keepNext/><w:spacing w:before=\"240\" w:after=\"80\"/><w:outlineLvl w:val=\"%1\"/>")
                            .arg(level - 1),
                        QStringLiteral("<w:b/><w:sz w:val=\"%1\"/>").arg(sizes[level - 1]));
    }
    // Word's own grid: thin borders round every cell, a little room inside them.
    const QString border = QStringLiteral("w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"808080\"");
    styles += QStringLiteral("<w:style w:type=\"table\" w:styleId=\"TableGrid\"><w:name w:val=\"Table Grid\"/>"
                             "<w:tblPr><w:tblBorders><w:top %1/><w:left %1/>"
                             "<w:bottom %1/><w:right %1/><w:insideH %1/><w:insideV %1/></w:tblBorders>"
                             "<w:tblCellMar><w:top w:w=\"40\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
                             "<w:bottom w:w=\"40\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/>"
                             "</w:tblCellMar></w:tblPr></w:style>")
                  .arg(border);
    // The style itself carries the bullet numbering, which is why bodyOf passes no numbering id
    // for bullets.
    styles += style(QStringLiteral("ListBullet"), QStringLiteral("List Bullet"),
                    QStringLiteral("<w:numPr><w:numId w:val=\"%1\"/></w:numPr>").arg(kBulletList), QString());
    // The fallback numbering; bodyOf normally overrides it with the id of the current list.
    styles += style(QStringLiteral("ListNumber"), QStringLiteral("List Number"),
                    QStringLiteral("<w:numPr><w:numId w:val=\"%1\"/></w:numPr>").arg(kNumberedList), QString());
    return QByteArray(kOfficeXmlHead) + "<w:styles xmlns:w=\"" + kWordNamespace + "\">" + styles.toUtf8() + "</w:styles>";
}

// Two abstract definitions, bullets (0) and decimals (1), followed by the instances that
// paragraphs refer to. The abstract ones have to precede every w:num in the part.
QByteArray numberingXml(int numberedLists) {
    // The "%1." in w:lvlText is Word's own placeholder for the item number and must reach the file
    // as it stands. Calling arg on this string would replace it, so the formatted pieces are
    // appended separately.
    QString xml = QStringLiteral(
        "<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"singleLevel\"/><w:lvl w:ilvl=\"0\">"
        "<w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"\u2022\"/><w:lvlJc w:val=\"left\"/>"
        "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"1\"><w:multiLevelType w:val=\"singleLevel\"/><w:lvl w:ilvl=\"0\">"
        "<w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"left\"/>"
        "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>");
    xml += QStringLiteral("<w:num w:numId=\"%1\"><w:abstractNumId w:val=\"0\"/></w:num>").arg(kBulletList);
    xml += QStringLiteral("<w:num w:numId=\"%1\"><w:abstractNumId w:val=\"1\"/></w:num>").arg(kNumberedList);
    // Instances sharing an abstract definition would otherwise carry on one count; the start
    // override sets each back to 1. With two lists this writes ids 3 and 4.
    for (int i = 1; i <= numberedLists; ++i) {
        xml += QStringLiteral("<w:num w:numId=\"%1\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\">"
                              "<w:startOverride w:val=\"1\"/></w:lvlOverride></w:num>")
                   .arg(kNumberedList + i);
    }
    return QByteArray(kOfficeXmlHead) + "<w:numbering xmlns:w=\"" + kWordNamespace + "\">" + xml.toUtf8() + "</w:numbering>";
}

// The title is trimmed as in bodyOf, so both show the same text; an empty one leaves an empty
// element here, while the body gets no title paragraph.
QByteArray coreXml(const QString& title, const QString& subject) {
    return QByteArray(kOfficeXmlHead) +
           "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>" +
           xmlEscaped(title.trimmed()).toUtf8() + "</dc:title><dc:subject>" + xmlEscaped(subject).toUtf8() +
           "</dc:subject><dc:creator>Quillon AI</dc:creator></cp:coreProperties>";
}

// Each part docxBytes adds needs a type from here: the .rels files use the default for their
// extension, the others an override by absolute part name. A part that Word cannot type makes it
// report the file as damaged.
const QByteArray kContentTypes = QByteArray(kOfficeXmlHead) +
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "<Override PartName=\"/word/numbering.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/></Types>";

// Where a reader starts: it finds the main document and the properties through these targets,
// relative to the package root.
const QByteArray kPackageRelationships = QByteArray(kOfficeXmlHead) +
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
    "Target=\"docProps/core.xml\"/></Relationships>";

// Targets are relative to the folder of word/document.xml, so "styles.xml" means word/styles.xml.
// Without these entries Word would not find the styles or the lists.
const QByteArray kDocumentRelationships = QByteArray(kOfficeXmlHead) +
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering\" "
    "Target=\"numbering.xml\"/></Relationships>";

}  // namespace

// The body is built first because its list count is needed for the numbering part. The names given
// to add must match the content types and the relationship targets above, and finish comes after
// the last part.
QByteArray docxBytes(const QString& title, const QString& text, const QString& subject) {
    const Body body = bodyOf(title, text);
    ZipWriter zip;
    zip.add("[Content_Types].xml", kContentTypes);
    zip.add("_rels/.rels", kPackageRelationships);
    zip.add("docProps/core.xml", coreXml(title, subject));
    zip.add("word/_rels/document.xml.rels", kDocumentRelationships);
    zip.add("word/document.xml", documentXml(body));
    zip.add("word/styles.xml", stylesXml());
    zip.add("word/numbering.xml", numberingXml(body.numberedLists));
    return zip.finish();
}

}  // namespace quillon::backend
