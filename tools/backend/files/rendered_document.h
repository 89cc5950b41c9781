// renderedDocument: the bytes of a file the stand-in renders for a client: a real Word document
// for "docx", a real PDF for "pdf" (the title on top, the text laid out below), and for every
// other format what renderedBytes gives. `subject` says what the document is (its type, or the
// tool that wrote it) and goes into the Word file's properties. Pure function; any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace quillon::backend {

QByteArray renderedDocument(const QString& format, const QString& title, const QString& text,
                            const QString& subject = {});

}  // namespace quillon::backend
