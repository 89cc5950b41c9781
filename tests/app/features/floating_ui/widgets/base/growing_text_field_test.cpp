// The growing multi-line box of every view: its height holds every line it is meant to show whole,
// measured with the font the theme's style sheet gives it (which arrives only when the box is
// polished, after it was built), at each UI scale, with lines counted as they wrap.
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/text_field_probe.h"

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

class GrowingTextFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(GrowingTextFieldTest, ShowsUpToItsMostLinesWholeInTheStyledFont) {
    const FieldCase& c = GetParam();
    QWidget window;
    Theme::forBrightness(Brightness::light, c.scale).applyTo(&window);
    auto* column = new QVBoxLayout(&window);
    auto* field = new GrowingTextField(2, 4, &window);
    column->addWidget(field);
    field->setPlainText(shortLines(c.lines));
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

INSTANTIATE_TEST_SUITE_P(Field, GrowingTextFieldTest,
                         testing::Values(FieldCase{"FourLinesAtTheNormalScale", 1.0, 4},
                                         FieldCase{"FourLinesAtTheLargestScale", 1.3, 4},
                                         FieldCase{"SixLinesScrollPastFour", 1.3, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// A box in a themed window, shown at `width` so it wraps as it would in a view.
class WrappingField : public testing::TestWithParam<double> {
protected:
    void SetUp() override {
        Theme::forBrightness(Brightness::light, GetParam()).applyTo(&window);
        auto* column = new QVBoxLayout(&window);
        column->setAlignment(Qt::AlignTop);
        field = new GrowingTextField(2, 6, &window);
        column->addWidget(field);
        // As wide as a panel at this scale, so a paragraph wraps into as many lines at each.
        window.resize(scaled(320), 600);
        window.show();
        processEventsFor(std::chrono::milliseconds(20));
    }
    void setParagraph(int words) {
        field->setPlainText(paragraphOfWords(words));
        processEventsFor(std::chrono::milliseconds(20));
    }
    bool scrolls() const { return field->verticalScrollBar()->maximum() > 0; }
    static int scaled(int width) { return static_cast<int>(width * GetParam()); }

    QWidget window;
    GrowingTextField* field = nullptr;
};

TEST_P(WrappingField, AParagraphThatWrapsGrowsTheBoxUntilItsMostLines) {
    setParagraph(1);
    const int oneLine = field->height();
    setParagraph(30);
    EXPECT_GT(field->wrappedLineCount(100), 2);
    EXPECT_LT(field->wrappedLineCount(100), 6);
    EXPECT_GT(field->height(), oneLine);
    EXPECT_FALSE(scrolls()) << "a paragraph of fewer wrapped lines than the most scrolls";
    setParagraph(400);
    EXPECT_TRUE(scrolls());
    EXPECT_EQ(field->wrappedLineCount(6), 6);
}

TEST_P(WrappingField, ANarrowerBoxWrapsAgainAndGrows) {
    setParagraph(14);
    const int wide = field->height();
    window.resize(scaled(200), 600);
    processEventsFor(std::chrono::milliseconds(20));
    EXPECT_GT(field->height(), wide);
    EXPECT_FALSE(scrolls());
}

TEST_P(WrappingField, ANewLineRangeRefitsTheEmptyBox) {
    const int two = field->height();
    field->setLineRange(4, 6);
    EXPECT_GT(field->height(), two);
    EXPECT_EQ(field->minLines(), 4);
    field->setLineRange(2, 1);
    EXPECT_EQ(field->height(), two);
    EXPECT_EQ(field->maxLines(), 2) << "the most is never fewer than the least";
}

TEST(GrowingTextFieldLines, AParagraphIsCountedUpToTheLimitAndAtLeastOnce) {
    const QFont font = Theme::forBrightness(Brightness::light).text().bodyMedium.font();
    // A paste of a million characters on one line counts only as far as the box can grow.
    EXPECT_EQ(GrowingTextField::paragraphLineCount(QString(1'000'000, u'x'), font, 200, 6), 6);
    EXPECT_EQ(GrowingTextField::paragraphLineCount(QString(), font, 200, 6), 1);
    EXPECT_EQ(GrowingTextField::paragraphLineCount(QStringLiteral("short"), font, 200, 6), 1);
    const int many = GrowingTextField::paragraphLineCount(paragraphOfWords(60), font, 200, 100);
    EXPECT_GT(many, 6);
    EXPECT_EQ(GrowingTextField::paragraphLineCount(paragraphOfWords(60), font, 200, many - 1), many - 1);
}

INSTANTIATE_TEST_SUITE_P(UiScales, WrappingField, testing::Values(1.0, 1.3));

}  // namespace
}  // namespace quillon::test
