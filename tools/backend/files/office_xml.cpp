/*
 * Makes text fit for XML content and quoted attributes, code point by code point: first the XML
 * 1.0 character ranges are applied, then the markup characters become entities.
 */
#include "tools/backend/files/office_xml.h"

#include <QList>

namespace quillon::backend {

namespace {

bool allowedInXml(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

QString xmlEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    // UCS-4 joins surrogate pairs, so a character above U+FFFF is tested whole.
    for (const char32_t c : text.toUcs4()) {
        if (!allowedInXml(c)) continue;
        switch (c) {
        case U'&': out += QStringLiteral("&amp;"); break;
        case U'<': out += QStringLiteral("&lt;"); break;
        case U'>': out += QStringLiteral("&gt;"); break;
        case U'"': out += QStringLiteral("&quot;"); break;
        default: out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

}  // namespace quillon::backend
