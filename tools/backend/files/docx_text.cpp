/*
 * Extracts the plain text of a Word file by unzipping its main document part and streaming through
 * the XML, one output line per paragraph.
 */
#include "tools/backend/files/docx_text.h"

#include "tools/backend/files/zip_reader.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace quillon::backend {

std::optional<QString> docxText(const QByteArray& bytes) {
    const ZipReader zip(bytes);
    if (!zip.isValid()) return std::nullopt;
    const std::optional<QByteArray> document = zip.read("word/document.xml");
    if (!document) return std::nullopt;
    QXmlStreamReader xml(*document);
    QStringList paragraphs;
    QString current;
    bool inParagraph = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            // name() leaves out the namespace prefix, so "w:p" matches here.
            if (name == u"p") {
                inParagraph = true;
                current.clear();
            } else if (name == u"t") {
                // Reads on past the closing tag; a child element inside would raise an error and
                // end in nullopt.
                current += xml.readElementText();
            } else if (name == u"tab") {
                current += u'\t';
            } else if (name == u"br" || name == u"cr") {
                current += u'\n';
            }
        } else if (xml.isEndElement() && xml.name() == u"p" && inParagraph) {
            paragraphs.append(current);
            inParagraph = false;
        }
    }
    // Broken XML discards the paragraphs already gathered, so callers never get partial text.
    if (xml.hasError()) return std::nullopt;
    return paragraphs.join(u'\n');
}

}  // namespace quillon::backend
