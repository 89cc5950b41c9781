/*
 * Builds a file-name stem from a deck title by filtering it one UTF-16 unit at a time, then
 * handing the result to safeSaveName.
 */
#include "app/features/documents/presentation_save_name.h"

#include "app/core/files/safe_save_name.h"

namespace quillon {

namespace {

bool isAsciiWord(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

}  // namespace

QString presentationSaveStem(const QString& title) {
    QString kept;
    kept.reserve(title.size());
    bool pendingSpace = false;
    for (const QChar c : title.trimmed()) {
        if (c.isSpace()) {
            pendingSpace = true;
            continue;
        }
        // A dropped character leaves `pendingSpace` set, so "a & b" gives "a-b". Accented letters
        // are dropped too: "Café" gives "Caf".
        if (!isAsciiWord(c) && c != u'-') continue;
        // A run of white space becomes one "-", even where removed characters sat inside it.
        if (pendingSpace && !kept.isEmpty()) kept += u'-';
        pendingSpace = false;
        kept += c;
    }
    const QString stem = safeSaveName(kept);
    return stem.isEmpty() ? QStringLiteral("presentation") : stem;
}

}  // namespace quillon
