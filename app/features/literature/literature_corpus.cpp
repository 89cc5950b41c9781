/*
 * Words the status line from the optional document count: a count of 0 still reads "Indexed 0
 * source(s).", only an absent one drops the number.
 */
#include "app/features/literature/literature_corpus.h"

namespace quillon {

QString literatureIndexedStatus(const LiteratureCorpusReply& reply) {
    const QString coverage = QStringLiteral("Coverage limited to this collection.");
    if (!reply.documentCount) return QStringLiteral("Indexed. ") + coverage;
    return QStringLiteral("Indexed ") + QString::number(*reply.documentCount) + QStringLiteral(" source(s). ") + coverage;
}

}  // namespace quillon
