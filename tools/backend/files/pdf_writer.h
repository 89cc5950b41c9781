// pdfBytes: a PDF 1.4 file of a title and a text, as the stand-in's rendering routes produce it.
//
// A4 pages in the standard Helvetica faces with WinAnsiEncoding: the title in bold at the top,
// the text laid out by documentLines (headings bold, bullets with "•", numbered items with their
// number, a table row as one line of its cells with the header bold, "**" markers dropped),
// lines wrapped to the page width by the font's widths and continued on new pages. Characters
// outside WinAnsi become "?"; "(", ")" and "\" are escaped. The Info dictionary carries the
// title as a /Title (UTF-16, so any title survives), and the cross-reference table holds the
// exact offset of every object. Pure function; any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace quillon::backend {

QByteArray pdfBytes(const QString& title, const QString& text);

}  // namespace quillon::backend
