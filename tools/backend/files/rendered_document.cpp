/*
 * Chooses the writer for a document by its format name.
 */
#include "tools/backend/files/rendered_document.h"

#include "tools/backend/files/docx_writer.h"
#include "tools/backend/files/pdf_writer.h"
#include "tools/backend/routes/route_helpers.h"

namespace quillon::backend {

QByteArray renderedDocument(const QString& format, const QString& title, const QString& text,
                            const QString& subject) {
    // The comparison is case-sensitive, so "DOCX" goes to renderedBytes. `subject` is passed on
    // only here.
    if (format == u"docx") return docxBytes(title, text, subject);
    if (format == u"pdf") return pdfBytes(title, text);
    return renderedBytes(format, title, text);
}

}  // namespace quillon::backend
