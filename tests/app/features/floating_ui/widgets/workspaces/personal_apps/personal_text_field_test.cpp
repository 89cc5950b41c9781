// The multi-line box of the personal apps and office panels: its height holds every line it is
// meant to show whole, measured with the font the theme's style sheet gives it (which arrives only
// when the box is polished, after it was built), at each UI scale.
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_text_field.h"
#include "tests/support/qt_test_support.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillon::test {
namespace {

struct FieldCase {
    const char* name;
    double scale;
    int lines;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class PersonalTextFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(PersonalTextFieldTest, ShowsUpToItsMostLinesWholeInTheStyledFont) {
    const FieldCase& c = GetParam();
    QWidget window;
    Theme::forBrightness(Brightness::light, c.scale).applyTo(&window);
    auto* column = new QVBoxLayout(&window);
    auto* field = new PersonalTextField(2, 4, &window);
    column->addWidget(field);
    QStringList text;
    for (int i = 0; i < c.lines; ++i) text << QStringLiteral("Line %1").arg(i + 1);
    field->setPlainText(text.join(u'\n'));
    window.resize(360, 400);
    window.show();
    processEventsFor(std::chrono::milliseconds(20));

    // Everything up to four lines fits without scrolling; past four the box scrolls.
    const int shown = std::min(c.lines, 4);
    const QRectF last = field->document()->documentLayout()->blockBoundingRect(
        field->document()->findBlockByNumber(shown - 1));
    EXPECT_LE(last.bottom(), field->viewport()->height()) << "line " << shown << " is cut";
    EXPECT_EQ(field->verticalScrollBar()->maximum() > 0, c.lines > 4);
}

INSTANTIATE_TEST_SUITE_P(Field, PersonalTextFieldTest,
                         testing::Values(FieldCase{"FourLinesAtTheNormalScale", 1.0, 4},
                                         FieldCase{"FourLinesAtTheLargestScale", 1.3, 4},
                                         FieldCase{"SixLinesScrollPastFour", 1.3, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon::test
