// docxBytes: a Word document (Office Open XML) of a title and a text, as the stand-in's
// rendering routes produce it.
//
// The package holds the content types, the relationships, word/document.xml, word/styles.xml
// (Title, Heading 1 to 3, List Bullet, List Number, Table Grid), word/numbering.xml and
// docProps/core.xml (the title, and the subject the caller gives, such as the document type).
// The title is a Title paragraph; the text is laid out by documentLines, "**bold**" runs bold,
// pipe tables as Word tables whose first row is a bold header repeated on every page; every
// text is XML-escaped, and characters XML cannot carry are left out. Pure function; any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace quillon::backend {

QByteArray docxBytes(const QString& title, const QString& text, const QString& subject);

}  // namespace quillon::backend
