/*
 * Reads a workbook by following its own links. readXlsx takes sheet names and relationship ids
 * from the workbook part, maps the ids to archive paths through the .rels part, loads the shared
 * strings, and then has sheetCells parse each worksheet. The strings come before the sheets
 * because cells refer to them by index. A failure at any step gives up the whole workbook, so
 * callers never get a partial list of sheets.
 */
#include "tools/backend/files/xlsx_reader.h"

#include "tools/backend/files/zip_reader.h"

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>

namespace quillon::backend {

namespace {

// The id attribute of a sheet is looked up by this namespace, not by the usual r: prefix, so a
// file may bind another prefix.
constexpr char kRelationshipNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The text of every <t> inside the current element (a shared string or an inline string, plain
// or in runs), reading up to the element's end.
QString stringItem(QXmlStreamReader& xml) {
    const QString end = xml.name().toString();
    QString text;
    // Counts open elements, starting with the container itself. The reads of <t> and <rPh> consume
    // their own end tags, so only other elements, such as a run, change the depth. Two runs
    // holding "A" and "B" give "AB", with the depth going 1, 2, 1, 2, 1, 0.
    int depth = 1;
    while (!xml.atEnd() && depth > 0) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"t") {
                text += xml.readElementText();
            } else if (xml.name() == u"rPh") {
                // Phonetic hints are not part of the value.
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

std::optional<QStringList> sharedStrings(const ZipReader& zip) {
    const std::optional<QByteArray> part = zip.read("xl/sharedStrings.xml");
    // The part is optional: a workbook without shared strings may leave it out. Only malformed XML
    // counts as a failure.
    if (!part) return QStringList();
    QXmlStreamReader xml(*part);
    QStringList strings;
    while (!xml.atEnd()) {
        xml.readNext();
        // An empty <si> is appended too, since cells refer to strings by position.
        if (xml.isStartElement() && xml.name() == u"si") strings.append(stringItem(xml));
    }
    if (xml.hasError()) return std::nullopt;
    return strings;
}

// "BC12" to the zero-based column (54); -1 when the reference has no column letters.
int columnOf(QStringView reference) {
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i) {
        // Base 26 with A as 1: "BC" gives 2, then 2 * 26 + 3 = 55, and the return below makes that
        // 54.
        column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
        // Stops before a long run of letters can overflow the int. The value returned is one past
        // the last valid index, so sheetCells rejects it.
        if (column > kMaxXlsxColumns) return kMaxXlsxColumns;
    }
    return i == 0 ? -1 : column - 1;
}

struct SheetEntry {
    QString name;
    QString relationship;
};

// The archive path of a relationship target of xl/workbook.xml.
QByteArray partPath(const QString& target) {
    // "/xl/worksheets/sheet1.xml" loses its slash, while "worksheets/sheet1.xml" is relative to
    // the workbook's folder and gains "xl/".
    if (target.startsWith(u'/')) return target.mid(1).toUtf8();
    return QByteArrayLiteral("xl/") + target.toUtf8();
}

// The rows of a worksheet part, with the kind of each cell; none when the part is unreadable.
std::optional<XlsxSheet> sheetCells(const QByteArray& part, const QStringList& strings) {
    QXmlStreamReader xml(part);
    XlsxSheet sheet;
    std::vector<QStringList>& rows = sheet.rows;
    int nextRow = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"row") continue;
        bool numbered = false;
        const int r = xml.attributes().value(QLatin1String("r")).toInt(&numbered);
        // Row numbers in the file count from one; a row without a usable number follows the
        // previous one.
        const int rowIndex = numbered && r > 0 ? r - 1 : nextRow;
        // Rows must ascend: a repeated or earlier number makes the sheet unreadable. The upper
        // bound also limits the padding added for gaps below.
        if (rowIndex >= kMaxXlsxRows || rowIndex < nextRow) return std::nullopt;
        nextRow = rowIndex + 1;
        QStringList cells;
        std::vector<XlsxKind> kinds;
        int nextColumn = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"row") break;
            if (!xml.isStartElement() || xml.name() != u"c") continue;
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            const int given = columnOf(xml.attributes().value(QLatin1String("r")));
            const int column = given >= 0 ? given : nextColumn;
            if (column >= kMaxXlsxColumns) return std::nullopt;
            // A later cell without a reference takes the column after this one.
            nextColumn = column + 1;
            QString raw;
            QString inlineText;
            bool hasInline = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"c") break;
                if (!xml.isStartElement()) continue;
                if (xml.name() == u"v") {
                    raw = xml.readElementText();
                } else if (xml.name() == u"is") {
                    inlineText = stringItem(xml);
                    hasInline = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            QString value;
            XlsxKind kind = XlsxKind::text;
            if (type == u"s") {
                bool ok = false;
                const int index = raw.toInt(&ok);
                // An index that is not a number or is out of range gives an empty text, not a
                // failure of the sheet.
                value = ok && index >= 0 && index < strings.size() ? strings[index] : QString();
            } else if (type == u"inlineStr") {
                value = hasInline ? inlineText : raw;
            } else if (type == u"b") {
                value = raw.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                kind = XlsxKind::boolean;
            } else {
                // Numbers, formula strings ("str") and errors ("e"): the cached text as stored.
                value = raw;
                kind = type == u"str" ? XlsxKind::text : type == u"e" ? XlsxKind::error : XlsxKind::number;
            }
            while (cells.size() < column) cells.append(QString());
            // Fills the kinds for the columns padded just above. With cells only in A and D, both
            // lists grow from one entry to three and then take D at index 3.
            kinds.resize(static_cast<std::size_t>(cells.size()), XlsxKind::inferred);
            cells.append(value);
            kinds.push_back(kind);
        }
        while (static_cast<int>(rows.size()) < rowIndex) rows.emplace_back();
        // Gives the padded rows empty kind lists, which kindAt reads as inferred. Both lists must
        // stay the same length, as the trimming at the end pops them in pairs.
        sheet.kinds.resize(rows.size());
        rows.push_back(cells);
        sheet.kinds.push_back(std::move(kinds));
    }
    if (xml.hasError()) return std::nullopt;
    // Trailing empty rows carry nothing a tool could use.
    while (!rows.empty() && std::all_of(rows.back().begin(), rows.back().end(), [](const QString& c) { return c.isEmpty(); })) {
        // Only rows at the end are dropped, so the remaining ones keep their index from the file.
        rows.pop_back();
        sheet.kinds.pop_back();
    }
    return sheet;
}

}  // namespace

std::optional<std::vector<XlsxSheet>> readXlsx(const QByteArray& bytes) {
    const ZipReader zip(bytes);
    if (!zip.isValid()) return std::nullopt;
    const std::optional<QByteArray> workbook = zip.read("xl/workbook.xml");
    const std::optional<QByteArray> relationships = zip.read("xl/_rels/workbook.xml.rels");
    // Without both parts there is no way from a sheet to its data.
    if (!workbook || !relationships) return std::nullopt;

    std::vector<SheetEntry> entries;
    QXmlStreamReader book(*workbook);
    while (!book.atEnd()) {
        book.readNext();
        if (book.isStartElement() && book.name() == u"sheet") {
            const QXmlStreamAttributes attributes = book.attributes();
            entries.push_back({attributes.value(QLatin1String("name")).toString(),
                               attributes.value(QString::fromLatin1(kRelationshipNs), QStringLiteral("id")).toString()});
        }
    }
    if (book.hasError()) return std::nullopt;

    // Holds every relationship of the workbook, not just worksheets; the loop over `entries` picks
    // out the ones it needs.
    QHash<QString, QString> targets;
    QXmlStreamReader rels(*relationships);
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == u"Relationship") {
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), rels.attributes().value(QLatin1String("Target")).toString());
        }
    }
    if (rels.hasError()) return std::nullopt;

    const std::optional<QStringList> strings = sharedStrings(zip);
    if (!strings) return std::nullopt;
    std::vector<XlsxSheet> sheets;
    for (const SheetEntry& entry : entries) {
        const auto target = targets.constFind(entry.relationship);
        if (target == targets.constEnd()) return std::nullopt;
        const std::optional<QByteArray> part = zip.read(partPath(*target));
        if (!part) return std::nullopt;
        std::optional<XlsxSheet> sheet = sheetCells(*part, *strings);
        if (!sheet) return std::nullopt;
        // The name is known only from the workbook part, so it is set after the cells are parsed.
        sheet->name = entry.name;
        sheets.push_back(std::move(*sheet));
    }
    // A returned list therefore holds at least one sheet, though that sheet may have no rows.
    if (sheets.empty()) return std::nullopt;
    return sheets;
}

}  // namespace quillon::backend
