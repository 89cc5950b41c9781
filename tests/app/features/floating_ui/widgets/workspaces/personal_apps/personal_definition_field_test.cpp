// The Import dialog's box: a paste short enough to lay out goes into the box as any paste does; a
// longer one is kept aside whole while the box shows its start, until the user edits that start;
// one past the most a definition may have is refused with the box as it was.
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_definition_field.h"
#include "tests/support/qt_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace quillon::test {
namespace {

using Field = PersonalDefinitionField;

// The box after the user typed `typed`, put the cursor at `cursor` and pasted `pasted`.
struct PasteCase {
    const char* name;
    QString typed;
    int cursor;
    QString pasted;
    QString definition;  // what Import sends afterwards
    bool kept;           // the box shows only the start
    bool refused;        // the note says why, in the error colour
};

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

QString filled(qsizetype length) { return QString(length, u'x'); }

class PersonalDefinitionPaste : public testing::TestWithParam<PasteCase> {};

TEST_P(PersonalDefinitionPaste, KeepsWhatIsTooLongToLayOutAndRefusesWhatIsTooLongToImport) {
    const PasteCase& c = GetParam();
    Field field(3, 6);
    field.setPlainText(c.typed);
    QTextCursor cursor = field.textCursor();
    cursor.setPosition(c.cursor);
    field.setTextCursor(cursor);
    int notes = 0;
    field.setOnNote([&notes] { ++notes; });
    QGuiApplication::clipboard()->setText(c.pasted);
    field.paste();

    EXPECT_EQ(field.definition(), c.definition);
    EXPECT_EQ(field.keepsPaste(), c.kept);
    if (c.kept) {
        EXPECT_EQ(field.toPlainText(), c.definition.left(Field::kPreviewLength) + QChar(0x2026));
        EXPECT_EQ(field.note().text, QStringLiteral("Showing the start of %1 characters. Import sends all of them.")
                                         .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(c.definition.size())));
    } else {
        EXPECT_EQ(field.toPlainText(), c.definition);
    }
    EXPECT_EQ(field.note().isError, c.refused);
    EXPECT_EQ(field.note().text.isEmpty(), !c.kept && !c.refused);
    EXPECT_EQ(notes, c.kept || c.refused ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paste, PersonalDefinitionPaste,
    testing::Values(
        PasteCase{"AShortPasteGoesIntoTheBox", QStringLiteral("{}"), 1, QStringLiteral(R"("a":1)"), QStringLiteral(R"({"a":1})"),
                  false, false},
        PasteCase{"AsLongAsTheBoxShowsGoesIntoTheBox", QString(), 0, filled(Field::kShownLength),
                  filled(Field::kShownLength), false, false},
        PasteCase{"OneMoreIsKeptWhole", QString(), 0, filled(Field::kShownLength + 1), filled(Field::kShownLength + 1),
                  true, false},
        PasteCase{"APasteThatMakesTheTypedTextTooLongKeepsBoth", QStringLiteral("[]"), 1, filled(Field::kShownLength),
                  QStringLiteral("[") + filled(Field::kShownLength) + QStringLiteral("]"), true, false},
        PasteCase{"PastTheMostIsRefused", QStringLiteral("{}"), 1, filled(Field::kMaxLength + 1), QStringLiteral("{}"), false,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PersonalDefinitionField, AnEditOfTheStartShownLetsTheKeptPasteGo) {
    Field field(3, 6);
    field.setDefinition(filled(Field::kShownLength * 2));
    ASSERT_TRUE(field.keepsPaste());
    QTextCursor cursor = field.textCursor();
    cursor.movePosition(QTextCursor::End);
    field.setTextCursor(cursor);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_FALSE(field.keepsPaste());
    EXPECT_EQ(field.definition(), filled(Field::kPreviewLength)) << "the box's own text counts again";
    EXPECT_TRUE(field.note().text.isEmpty());

    // A short paste over a kept one replaces it whole, not a part of the start shown.
    field.setDefinition(filled(Field::kShownLength * 2));
    QGuiApplication::clipboard()->setText(QStringLiteral("{}"));
    field.paste();
    EXPECT_FALSE(field.keepsPaste());
    EXPECT_EQ(field.definition(), QStringLiteral("{}"));
}

}  // namespace
}  // namespace quillon::test
