// The router's scans against the regular expressions they stand for, on chosen texts and on
// random texts built from the pieces that decide them (words, white space of both kinds, word
// characters, colons, dots, a character outside the Basic Multilingual Plane).
#include "app/features/context_menu/context_text_patterns.h"

#include "app/core/kit/text.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <random>
#include <vector>

namespace quillon {
namespace {

// The expressions, as JavaScript reads them: ASCII word characters and boundaries, its `\s`.
#define QX_W "[A-Za-z0-9_]"
#define QX_B_START "(?<![A-Za-z0-9_])"
#define QX_B_END "(?![A-Za-z0-9_])"
#define QX_WORDS(alternatives) QX_B_START "(?:" alternatives ")" QX_B_END

QRegularExpression withWhiteSpace(const char* pattern) {
    return QRegularExpression(QString::fromLatin1(pattern).arg(QLatin1String(kEcmaWhiteSpaceClass)));
}

const QRegularExpression kEmail = withWhiteSpace(QX_B_START "subject%1*:|" QX_B_START "from%1*:|" QX_B_START
                                                            "dear%1+" QX_W "+");
const QRegularExpression kMeeting = withWhiteSpace(QX_B_START "attendees%1*:|" QX_WORDS("agenda") "|" QX_WORDS(
    "meeting notes") "|" QX_WORDS("action items"));
const QRegularExpression kExtension(QStringLiteral("\\.([A-Za-z0-9]{2,5})" QX_B_END));
const QRegularExpression kMore(QStringLiteral(
    QX_WORDS("whole document|entire document|full document|entire screen|full screen|everything on screen")));

bool moreByScan(const QString& text) {
    return containsWords(text, {u"whole document", u"entire document", u"full document", u"entire screen",
                                u"full screen", u"everything on screen"});
}

QString extensionByExpression(const QString& title) {
    const QRegularExpressionMatch match = kExtension.match(title);
    return match.hasMatch() ? match.captured(1) : QString();
}

void expectSameAsExpressions(const QString& text) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(looksLikeEmailText(text), kEmail.match(text).hasMatch());
    EXPECT_EQ(looksLikeMeetingText(text), kMeeting.match(text).hasMatch());
    EXPECT_EQ(moreByScan(text), kMore.match(text).hasMatch());
    EXPECT_EQ(firstFileExtension(text), extensionByExpression(text));
}

TEST(ContextTextPatterns, AgreeWithTheExpressionsOnChosenTexts) {
    const char16_t* const texts[] = {
        u"", u"subject:", u"subject \t:", u"subject\u00A0\u2003:", u"subjects:", u"xsubject:", u"_subject:",
        u"re subject", u"from:", u"from :x", u"fromage:", u"dear sam", u"dear  s", u"dear", u"dear ",
        u"dear\u3000x", u"dear ,", u"dear \u00E9", u"endear sam", u"attendees:", u"attendees \n:",
        u"attendees", u"agenda", u"the agenda.", u"agendas", u"_agenda", u"agenda_", u"meeting notes",
        u"meeting  notes", u"meeting\u00A0notes", u"action items:", u"action items2", u"Agenda",
        u"whole document", u"the entire screen!", u"full screens", u"everything on screen", u"on screen",
        u"Notes.docx", u"a.b", u"report.pdf - Viewer", u"x.abcdef", u"x.abcde", u"x.ab_", u"x.ab.cd",
        u"x.abcdef.pdf", u".pdf", u"x.\u00E9pdf", u"file.PDF", u"v1.2 notes.txt", u"a.\U0001F600b.txt",
        u"\U0001F600agenda", u"agenda\U0001F600", u"9agenda", u"agenda9",
    };
    for (const char16_t* text : texts) expectSameAsExpressions(QString::fromUtf16(text));
}

TEST(ContextTextPatterns, AgreeWithTheExpressionsOnRandomTexts) {
    const std::vector<QString> pieces = {
        "subject", "from", "dear", "attendees", "agenda", "meeting", "notes", "action", "items", "whole",
        "entire", "full", "everything", "document", "screen", "on", ":", " ", "  ", "\t", "\n",
        QString::fromUtf16(u"\u00A0"), QString::fromUtf16(u"\u2003"), QString::fromUtf16(u"\uFEFF"), "_", "x",
        "Q", "7", ".", "pdf", "docx", "abcdef", "s", QString::fromUtf16(u"\u00E9"),
        QString::fromUtf16(u"\U0001F600"), ",",
    };
    std::mt19937 random(20261217);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 9);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
        expectSameAsExpressions(text);
        if (::testing::Test::HasFailure()) return;
    }
}

// The expressions refused a whole text holding one unpaired surrogate (a selection cut inside a
// pair), so such a selection lost its e-mail or meeting reading; the scans read the rest of it.
TEST(ContextTextPatterns, AnUnpairedSurrogateHidesNothing) {
    const QString cut = QString::fromUtf16(u"dear sam, the agenda ") + QChar(0xD83D);
    EXPECT_TRUE(looksLikeEmailText(cut));
    EXPECT_TRUE(looksLikeMeetingText(cut));
    EXPECT_EQ(firstFileExtension(QStringLiteral("notes.docx ") + QChar(0xDE00)), QStringLiteral("docx"));
}

}  // namespace
}  // namespace quillon
