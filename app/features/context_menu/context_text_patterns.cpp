#include "app/features/context_menu/context_text_patterns.h"

#include "app/core/kit/text.h"

namespace quillon {

namespace {

bool isAsciiWordCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool isAsciiAlphanumeric(QChar c) { return c != u'_' && isAsciiWordCharacter(c); }

// No word character right before `at`.
bool wordStartsAt(QStringView text, qsizetype at) { return at == 0 || !isAsciiWordCharacter(text[at - 1]); }

// No word character at `at` (the unit right after a match).
bool wordEndsAt(QStringView text, qsizetype at) { return at == text.size() || !isAsciiWordCharacter(text[at]); }

qsizetype skipWhiteSpace(QStringView text, qsizetype at) {
    while (at < text.size() && isEcmaWhiteSpace(text[at].unicode())) ++at;
    return at;
}

// Every place `word` starts a word in `text`, until `accept` takes one (true) or none is left.
template <typename Accept>
bool anyWordStart(QStringView text, QStringView word, Accept accept) {
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        if (wordStartsAt(text, at) && accept(at + word.size())) return true;
    }
    return false;
}

// A word starting here, then any white space and a colon ("subject :").
bool labelWithColon(QStringView text, QStringView word) {
    return anyWordStart(text, word, [text](qsizetype after) {
        const qsizetype at = skipWhiteSpace(text, after);
        return at < text.size() && text[at] == u':';
    });
}

}  // namespace

bool containsWords(QStringView text, std::initializer_list<QStringView> phrases) {
    for (const QStringView phrase : phrases) {
        if (anyWordStart(text, phrase, [text](qsizetype after) { return wordEndsAt(text, after); })) return true;
    }
    return false;
}

bool looksLikeEmailText(QStringView lowered) {
    if (labelWithColon(lowered, u"subject") || labelWithColon(lowered, u"from")) return true;
    // "dear" and at least one white space, then a word character: the start of a name.
    return anyWordStart(lowered, u"dear", [lowered](qsizetype after) {
        const qsizetype at = skipWhiteSpace(lowered, after);
        return at > after && at < lowered.size() && isAsciiWordCharacter(lowered[at]);
    });
}

bool looksLikeMeetingText(QStringView lowered) {
    return labelWithColon(lowered, u"attendees") || containsWords(lowered, {u"agenda", u"meeting notes", u"action items"});
}

QString firstFileExtension(QStringView windowTitle) {
    for (qsizetype dot = windowTitle.indexOf(u'.'); dot >= 0; dot = windowTitle.indexOf(u'.', dot + 1)) {
        qsizetype end = dot + 1;
        while (end < windowTitle.size() && isAsciiAlphanumeric(windowTitle[end])) ++end;
        // Past five letters the sixth is a word character right after the fifth, so a longer run
        // is no extension at all, not its first five.
        const qsizetype length = end - dot - 1;
        if (length >= 2 && length <= 5 && wordEndsAt(windowTitle, end)) return windowTitle.mid(dot + 1, length).toString();
    }
    return {};
}

}  // namespace quillon
