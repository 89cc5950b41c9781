#include "app/core/files/safe_save_name.h"

#include <QStringView>

#include <algorithm>
#include <array>

namespace quillon {

namespace {

// What follows the last dot counts as an extension only when it is this short; a longer tail is
// part of the stem and is cut with it.
constexpr int kMaxExtensionUnits = 16;

bool refused(QChar c) {
    const char16_t u = c.unicode();
    // C0 controls, DEL and the C1 controls: none of them belongs in a file name.
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) return true;
    switch (u) {
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'|':
    case u'?':
    case u'*':
        return true;
    default:
        return false;
    }
}

bool trimmedAway(QChar c) { return c == u'.' || c == u' '; }

QString trimDotsAndSpaces(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && trimmedAway(text[start])) ++start;
    while (end > start && trimmedAway(text[end - 1])) --end;
    return text.mid(start, end - start);
}

bool isDeviceName(QStringView stem) {
    static constexpr std::array<const char*, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    for (const char* device : kPlain) {
        if (stem.compare(QLatin1String(device), Qt::CaseInsensitive) == 0) return true;
    }
    if (stem.size() != 4) return false;
    const QStringView prefix = stem.left(3);
    const bool numbered = prefix.compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0 ||
                          prefix.compare(QLatin1String("LPT"), Qt::CaseInsensitive) == 0;
    return numbered && stem[3] >= u'1' && stem[3] <= u'9';
}

// At most `units` UTF-16 units, one fewer when the cut would separate a surrogate pair.
QString cutToUnits(const QString& text, qsizetype units) {
    if (text.size() <= units) return text;
    qsizetype end = units;
    if (end > 0 && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate()) --end;
    return text.left(end);
}

}  // namespace

QString safeSaveName(const QString& name) {
    const qsizetype separator = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    QString cleaned = name.mid(separator + 1);
    for (QChar& c : cleaned) {
        if (refused(c)) c = u'-';
    }
    cleaned = trimDotsAndSpaces(cleaned);

    QString stem = cleaned;
    QString extension;
    const qsizetype dot = cleaned.lastIndexOf(u'.');
    if (dot > 0 && cleaned.size() - dot - 1 <= kMaxExtensionUnits) {
        stem = cleaned.left(dot);
        extension = cleaned.mid(dot);
    }
    if (stem.size() > kMaxSaveStemUnits) {
        // The cut may end the stem on a dot or a space, which Windows drops on its own.
        stem = trimDotsAndSpaces(cutToUnits(stem, kMaxSaveStemUnits));
        if (stem.isEmpty()) return {};
    }
    QString result = stem + extension;

    // Windows opens the device for "CON" and for "CON.txt" alike, and ignores spaces before the
    // dot ("CON .txt"): the name up to the first dot decides.
    const qsizetype firstDot = result.indexOf(u'.');
    QStringView head = QStringView(result).left(firstDot < 0 ? result.size() : firstDot);
    while (!head.isEmpty() && head.back() == u' ') head.chop(1);
    if (isDeviceName(head)) result.insert(head.size(), u'_');
    return result;
}

}  // namespace quillon
