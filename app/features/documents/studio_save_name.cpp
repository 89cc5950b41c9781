#include "app/features/documents/studio_save_name.h"

#include "app/core/files/safe_save_name.h"
#include "app/core/kit/text.h"

namespace quillon {

QString studioSaveStem(const QString& title) {
    QString stem = trimWhiteSpace(title);
    for (QChar& c : stem) {
        switch (c.unicode()) {
        case u'<':
        case u'>':
        case u':':
        case u'/':
        case u'\\':
        case u'|':
        case u'?':
        case u'*':
        case u'"':
            c = u'-';
            break;
        default:
            break;
        }
    }
    // The slashes are gone already, so safeSaveName keeps the whole title.
    stem = safeSaveName(stem);
    // A title ending in something like "v1.2" keeps its ".2" as if it were an extension; the
    // whole stem still stays within the limit.
    if (stem.size() > kMaxSaveStemUnits) {
        qsizetype end = kMaxSaveStemUnits;
        if (stem[end - 1].isHighSurrogate()) --end;
        stem = safeSaveName(stem.left(end));
    }
    return stem.isEmpty() ? QStringLiteral("document") : stem;
}

}  // namespace quillon
