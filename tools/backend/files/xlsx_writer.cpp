/*
 * Builds the XML parts of a workbook as strings and packs them into a ZIP held in memory. The
 * sheet list is fixed first, because the content types, the workbook's sheet list and its
 * relationships all number the sheets by the same position. Each sheet is then rendered on its
 * own, putting its texts into one table shared by the whole workbook and writing only table
 * indexes into its cells. That table is complete only after the last sheet, so its part is
 * serialized after the rendering.
 */
#include "tools/backend/files/xlsx_writer.h"

#include "tools/backend/files/office_xml.h"
#include "tools/backend/files/zip_writer.h"

#include <QHash>
#include <QRegularExpression>

namespace quillon::backend {

namespace {

// Counted in UTF-16 code units, as QString::size() counts, so a character outside the basic plane
// takes two.
constexpr int kMaxSheetNameUnits = 31;

constexpr char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kPackageRelNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";

// Column letters are base 26 without a zero digit, so each step takes one off before it divides.
// Index 0 gives "A" and 25 gives "Z". For 27, n starts at 28 and yields "B", then becomes 1 and
// yields "A", which makes "AB". The last letter is found first, hence prepend.
QString columnLetters(int index) {
    QString out;
    for (int n = index + 1; n > 0; n = (n - 1) / 26) out.prepend(QChar(u'A' + (n - 1) % 26));
    return out;
}

// Stricter than isNumber because it decides for cells that carry no kind. "0123", "+5", ".5" and
// "5." stay text, while "-2.5" and "1e3" pass.
bool isPlainNumber(const QString& text) {
    static const QRegularExpression kNumber(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    return kNumber.match(text).hasMatch();
}

// What a number cell's value may hold: the file's own digits ("0.1", "1E-3", "007" included).
bool isNumber(const QString& text) {
    // Either digits with an optional point and fraction, or a point followed by digits: "5." and
    // ".5" pass, a lone "." does not.
    static const QRegularExpression kValue(QStringLiteral("^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?$"));
    return kValue.match(text).hasMatch();
}

// A name Excel accepts, unique within the workbook.
QString sheetName(const QString& given, int position, const QStringList& taken) {
    QString name = given;
    for (QChar& c : name) {
        // One character replaces one, so the length stays the same: "Q1/Q2" becomes "Q1-Q2".
        if (QStringLiteral("[]:*?/\\").contains(c)) c = u'-';
    }
    name = name.trimmed();
    // A name left blank by trimming takes its position, counted from one, so the third sheet
    // becomes "Sheet3". This fallback still goes through the uniqueness loop below.
    if (name.isEmpty()) name = QStringLiteral("Sheet%1").arg(position + 1);
    name = name.left(kMaxSheetNameUnits);
    QString unique = name;
    // Excel treats "Data" and "data" as the same sheet name, hence the comparison without case.
    // Each try starts again from the base name, so a third "Data" becomes "Data (3)" and not "Data
    // (2) (3)".
    for (int n = 2; taken.contains(unique, Qt::CaseInsensitive); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // The base gives up room for the suffix: " (2)" takes four units, so at most 27 of the
        // name are kept and the total stays within 31.
        unique = name.left(kMaxSheetNameUnits - static_cast<int>(suffix.size())) + suffix;
    }
    return unique;
}

// Keeps each distinct text once, in order of first use, with a hash from text to position. Cells
// refer to a text by that position, so an entry must not be moved or removed once its index has
// been handed out.
class SharedStrings {
public:
    // Adds the text on first sight: "a", "b", "a" give 0, 1, 0. It does not count the use; the
    // caller does that with use() for each string cell.
    int indexOf(const QString& text) {
        const auto it = _index.constFind(text);
        if (it != _index.constEnd()) return *it;
        const int index = static_cast<int>(_strings.size());
        _strings.append(text);
        _index.insert(text, index);
        return index;
    }
    int uses() const { return _uses; }
    void use() { ++_uses; }
    QByteArray xml() const {
        QString out = QString::fromLatin1(kOfficeXmlHead);
        // count is the number of cells that refer to the table and uniqueCount the number of
        // entries, 3 and 2 for the cells "a", "b", "a".
        out += QStringLiteral("<sst xmlns=\"%1\" count=\"%2\" uniqueCount=\"%3\">")
                   .arg(QString::fromLatin1(kMainNs))
                   .arg(_uses)
                   .arg(_strings.size());
        // Without xml:space="preserve" a reader may drop spaces at the start or end of a text.
        for (const QString& s : _strings) out += QStringLiteral("<si><t xml:space=\"preserve\">") + xmlEscaped(s) + QStringLiteral("</t></si>");
        out += QStringLiteral("</sst>");
        return out.toUtf8();
    }

private:
    QStringList _strings;
    QHash<QString, int> _index;
    int _uses = 0;
};

// Renders one worksheet and, as a side effect, adds its texts to the shared table. All sheets of a
// workbook must be given the same table, or their indexes would point into the wrong one.
QByteArray sheetXml(const XlsxSheet& sheet, SharedStrings& strings) {
    QString out = QString::fromLatin1(kOfficeXmlHead);
    out += QStringLiteral("<worksheet xmlns=\"%1\"><sheetData>").arg(QString::fromLatin1(kMainNs));
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const QString rowNumber = QString::number(r + 1);
        out += QStringLiteral("<row r=\"%1\">").arg(rowNumber);
        const QStringList& cells = sheet.rows[r];
        for (int c = 0; c < cells.size(); ++c) {
            const QString& text = cells[c];
            // Later cells keep their column because each carries its own reference: "a", "", "c"
            // in the first row give A1 and C1.
            if (text.isEmpty()) continue;
            const QString reference = columnLetters(c) + rowNumber;
            XlsxKind kind = sheet.kindAt(r, c);
            // A text a tool changed so that it no longer is what its kind says is stored as text.
            const bool isBoolean = text == u"TRUE" || text == u"FALSE";
            // This comes before the guess for inferred cells, so a number cell that now reads "12
            // kg" becomes text and is not judged again. An error cell is not checked and keeps its
            // kind.
            if ((kind == XlsxKind::number && !isNumber(text)) || (kind == XlsxKind::boolean && !isBoolean)) {
                kind = XlsxKind::text;
            }
            if (kind == XlsxKind::inferred) kind = isPlainNumber(text) ? XlsxKind::number : XlsxKind::text;
            if (kind == XlsxKind::number) {
                // The digits are copied as they are, without a trip through double that could
                // round them. What isNumber or isPlainNumber accepts holds no character that XML
                // needs escaped.
                out += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(reference, text);
            } else if (kind == XlsxKind::boolean) {
                out += QStringLiteral("<c r=\"%1\" t=\"b\"><v>%2</v></c>").arg(reference, text == u"TRUE" ? u"1" : u"0");
            } else if (kind == XlsxKind::error) {
                out += QStringLiteral("<c r=\"%1\" t=\"e\"><v>%2</v></c>").arg(reference, xmlEscaped(text));
            } else {
                strings.use();
                out += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(reference).arg(strings.indexOf(text));
            }
        }
        out += QStringLiteral("</row>");
    }
    out += QStringLiteral("</sheetData></worksheet>");
    return out.toUtf8();
}

// Cells are written without a style attribute and so use cell format 0, the only one defined here.
// The XML head is not included; xlsxBytes puts it in front.
const char kStyles[] =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

}  // namespace

QByteArray xlsxBytes(const std::vector<XlsxSheet>& given) {
    std::vector<XlsxSheet> sheets = given;
    // A workbook needs at least one sheet, so an empty list yields a single blank one. Working on
    // a copy leaves the caller's list unchanged.
    if (sheets.empty()) sheets.push_back({QStringLiteral("Sheet1"), {}});
    const int count = static_cast<int>(sheets.size());

    QString types = QString::fromLatin1(kOfficeXmlHead);
    // The default for "xml" is too general for the spreadsheet parts, so each of them gets an
    // override. Part names begin with "/" here, unlike the entry names given to the ZIP.
    types += QStringLiteral(
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
    for (int i = 1; i <= count; ++i) {
        types += QStringLiteral("<Override PartName=\"/xl/worksheets/sheet%1.xml\" "
                                "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                     .arg(i);
    }
    types += QStringLiteral("</Types>");

    const QString package = QString::fromLatin1(kOfficeXmlHead) +
                            QStringLiteral("<Relationships xmlns=\"%1\"><Relationship Id=\"rId1\" "
                                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                           "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>")
                                .arg(QString::fromLatin1(kPackageRelNs));

    QString workbook = QString::fromLatin1(kOfficeXmlHead) +
                       QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets>")
                           .arg(QString::fromLatin1(kMainNs), QString::fromLatin1(kRelNs));
    QString rels = QString::fromLatin1(kOfficeXmlHead) +
                   QStringLiteral("<Relationships xmlns=\"%1\">").arg(QString::fromLatin1(kPackageRelNs));
    QStringList taken;
    for (int i = 0; i < count; ++i) {
        const QString name = sheetName(sheets[static_cast<std::size_t>(i)].name, i, taken);
        // Recorded before the next sheet is named, so of two equal names the later one gets the
        // suffix.
        taken.append(name);
        // The r:id has to match the relationship Id written just below, since that link leads from
        // the sheet's name to its file.
        workbook += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(xmlEscaped(name)).arg(i + 1);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" "
                               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                               "Target=\"worksheets/sheet%1.xml\"/>")
                    .arg(i + 1);
    }
    workbook += QStringLiteral("</sheets></workbook>");
    // These ids continue after the sheets: with three sheets, styles get rId4 and shared strings
    // rId5. Targets are relative to the workbook's folder, "xl".
    rels += QStringLiteral(
                "<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                "Target=\"styles.xml\"/>"
                "<Relationship Id=\"rId%2\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                "Target=\"sharedStrings.xml\"/></Relationships>")
                .arg(count + 1)
                .arg(count + 2);

    SharedStrings strings;
    std::vector<QByteArray> sheetParts;
    for (const XlsxSheet& sheet : sheets) sheetParts.push_back(sheetXml(sheet, strings));

    ZipWriter zip;
    zip.add("[Content_Types].xml", types.toUtf8());
    zip.add("_rels/.rels", package.toUtf8());
    zip.add("xl/workbook.xml", workbook.toUtf8());
    zip.add("xl/_rels/workbook.xml.rels", rels.toUtf8());
    zip.add("xl/styles.xml", QByteArray(kOfficeXmlHead) + kStyles);
    zip.add("xl/sharedStrings.xml", strings.xml());
    // The numbers in these names must be the ones used in the content types and relationships
    // above.
    for (int i = 0; i < count; ++i) {
        zip.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1).toUtf8(), sheetParts[static_cast<std::size_t>(i)]);
    }
    return zip.finish();
}

}  // namespace quillon::backend
