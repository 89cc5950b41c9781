/*
 * Drives a picker widget through simulated clicks and key presses and checks its head row, its
 * searchable option list and the ids it reports. The fixture hosts the picker in a window that is
 * shown but never drawn on screen, and collects reported ids in a list. The picker doesn't change
 * its own selection: a choice goes out through the callback, and the head changes only when a test
 * passes new fields to apply. Most tests therefore open the list by tapping the head, type or tap
 * a row, and then compare the picker's state with what was reported.
 */
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace quillon {
namespace {

// The texts are picked so that a query can hit one field alone: "summarize" occurs only in the
// third id and "grammar" only in the first description. The second option has no description,
// which brings out the head's prompt text.
std::vector<MiniAppOption> sampleOptions() {
    return {
        {"qx_scientific_proofread", "Scientific Proofread", "Fix spelling and grammar", Icon::spellcheck},
        {"qx_academic_polish", "Academic Polish", "", Icon::autoFixHigh},
        {"email_summarize", "Shorten this thread", "A shorter version of the thread", Icon::shortText},
    };
}

class MiniAppPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window still counts as visible to Qt, which the isVisible checks need, because a
        // child is visible only when its ancestors are shown.
        root.setAttribute(Qt::WA_DontShowOnScreen);
        root.resize(340, 700);
        auto* layout = new QVBoxLayout(&root);
        picker = new MiniAppPicker(fields("qx_academic_polish"));
        layout->addWidget(picker);
        layout->addStretch(1);
        root.show();
        // Lets pending layout and show events run, so the widgets have their geometry before the
        // first click.
        QApplication::processEvents();
    }

    MiniAppPicker::Fields fields(const QString& selected, bool enabled = true) {
        return {.options = sampleOptions(),
                .selectedId = selected,
                .onSelected = [this](const QString& id) { chosen << id; },
                .enabled = enabled,
                .key = "writing-tool"};
    }
    void tapHead() { QTest::mouseClick(picker->headRow(), Qt::LeftButton); }
    // Clicks near the row's top left corner instead of the default centre.
    void tapRow(const QString& id) { QTest::mouseClick(picker->optionRow(id), Qt::LeftButton, {}, QPoint(4, 4)); }
    void type(const QString& text) { QTest::keyClicks(picker->searchField(), text); }

    QWidget root;
    MiniAppPicker* picker = nullptr;
    QStringList chosen;
};

TEST_F(MiniAppPickerTest, ClosedHeadShowsTheChosenToolWithItsDescriptionOrAPrompt) {
    EXPECT_EQ(picker->objectName(), "writing-tool");
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(picker->headLabel()->text(), "Academic Polish");
    // The subtitle has three states: the chosen tool's description when closed, this prompt when
    // that is empty, and "Choose one" while the list is open, even for a tool that has a
    // description.
    EXPECT_EQ(picker->headSubtitle()->text(), "Tap to choose") << "its description is empty";
    EXPECT_FALSE(picker->searchField()->isVisible());

    picker->apply(fields("email_summarize"));
    EXPECT_EQ(picker->headSubtitle()->text(), "A shorter version of the thread");
    tapHead();
    EXPECT_TRUE(picker->isOpen());
    EXPECT_EQ(picker->headSubtitle()->text(), "Choose one");
    EXPECT_EQ(picker->searchField()->objectName(), "mini-app-search");
    EXPECT_EQ(picker->searchField()->placeholderText(), "Search tools");
    EXPECT_EQ(picker->shownOptionIds(),
              (QStringList{"qx_scientific_proofread", "qx_academic_polish", "email_summarize"}));
    EXPECT_EQ(picker->markedOptionId(), "email_summarize");
}

// The fallback to the first option affects the head only. No row is marked, so an unknown id isn't
// presented as a real choice of that option.
TEST_F(MiniAppPickerTest, UnknownSelectedIdShowsTheFirstOptionAndMarksNoRow) {
    picker->apply(fields("not_a_tool"));
    EXPECT_EQ(picker->headLabel()->text(), "Scientific Proofread");
    tapHead();
    EXPECT_EQ(picker->markedOptionId(), "");
}

// The name becomes part of the gtest test name, so it must be unique and hold only letters, digits
// and underscores.
struct SearchCase {
    const char* name;
    QString typed;
    QStringList shown;
    bool noMatchLine;
};

// Takes the parameter interface alone, because the fixture already derives from ::testing::Test
// and TestWithParam would bring in that base a second time.
class MiniAppPickerSearchTest : public MiniAppPickerTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(MiniAppPickerSearchTest, FiltersOnLabelDescriptionAndIdAsTheUserTypes) {
    const SearchCase& c = GetParam();
    // The search field is hidden until the list is open, so this comes before typing.
    tapHead();
    type(c.typed);
    EXPECT_EQ(picker->query(), c.typed) << "kept as typed";
    EXPECT_EQ(picker->shownOptionIds(), c.shown);
    EXPECT_EQ(picker->noMatchLine()->isVisible(), c.noMatchLine);
    if (c.noMatchLine) {
        EXPECT_EQ(picker->noMatchLine()->text(), QStringLiteral("No tools match \u201c") + c.typed + QStringLiteral("\u201d."));
    }
}

// Same order as sampleOptions, since filtering must keep the order of the options.
const QStringList kAll = {"qx_scientific_proofread", "qx_academic_polish", "email_summarize"};

// Trimming applies to matching only: "  thread " finds the third tool although no text contains
// those spaces, while "zzz  " keeps its trailing spaces in the message. A query of spaces alone
// trims to nothing and shows all the tools.
INSTANTIATE_TEST_SUITE_P(
    Queries, MiniAppPickerSearchTest,
    ::testing::Values(SearchCase{"blank_shows_all", "   ", kAll, false},
                      SearchCase{"capitals_match_lower_case", "POLISH", {"qx_academic_polish"}, false},
                      SearchCase{"id_only_match", "summarize", {"email_summarize"}, false},
                      SearchCase{"description_match", "grammar", {"qx_scientific_proofread"}, false},
                      SearchCase{"trimmed_before_matching", "  thread ", {"email_summarize"}, false},
                      SearchCase{"shared_prefix_matches_several", "qx_", {"qx_scientific_proofread", "qx_academic_polish"}, false},
                      SearchCase{"no_match_quotes_the_query_as_typed", "zzz  ", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the static helpers without a widget. The no-break space U+00A0 and the ideographic space
// U+3000 are stripped around "Polish", and a lone U+FEFF counts as an empty query.
TEST(MiniAppPickerFilterTest, TrimsUnicodeWhiteSpaceAndKeepsOrder) {
    const auto options = sampleOptions();
    const auto ids = [](const std::vector<const MiniAppOption*>& found) {
        QStringList result;
        for (const auto* o : found) result << o->id;
        return result;
    };
    EXPECT_EQ(ids(MiniAppPicker::filteredOptions(options, QStringLiteral("\u00a0Polish\u3000"))),
              QStringList{"qx_academic_polish"});
    EXPECT_EQ(ids(MiniAppPicker::filteredOptions(options, QStringLiteral("\ufeff"))), kAll);
    // An empty list has no first option to fall back on, so the result is null and callers must
    // check for it.
    EXPECT_EQ(MiniAppPicker::selectedOption({}, "x"), nullptr);
}

TEST_F(MiniAppPickerTest, ChoosingClosesEmptiesTheSearchAndReportsWithoutChangingTheSelection) {
    tapHead();
    type("thread");
    tapRow("email_summarize");
    EXPECT_EQ(chosen, QStringList{"email_summarize"});
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(picker->query(), "");
    EXPECT_EQ(picker->searchField()->text(), "");
    // The fixture's callback only records the id and never calls apply, so the head still shows
    // the old tool.
    EXPECT_EQ(picker->headLabel()->text(), "Academic Polish") << "the owner applies the choice";

    // Choosing the tool that is already selected reports it again.
    tapHead();
    tapRow("qx_academic_polish");
    EXPECT_EQ(chosen, (QStringList{"email_summarize", "qx_academic_polish"}));
    EXPECT_FALSE(picker->isOpen());
}

TEST_F(MiniAppPickerTest, SecondTapOnTheHeadClosesAndForgetsTheSearch) {
    tapHead();
    type("pol");
    tapHead();
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(picker->query(), "");
    tapHead();
    EXPECT_EQ(picker->searchField()->text(), "");
    // "pol" had narrowed the list to one tool, so seeing all three proves that the filter was
    // reset along with the text.
    EXPECT_EQ(picker->shownOptionIds(), kAll);
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(MiniAppPickerTest, NewFieldsFromTheOwnerKeepAnOpenListAndItsSearch) {
    tapHead();
    // All three tools contain an "s", so the row looked up next is in the filtered list.
    type("s");
    // The addresses are kept to show that apply reuses the widgets. Replacing the search field
    // while the user types would lose its focus and cursor position.
    QWidget* search = picker->searchField();
    QWidget* row = picker->optionRow("email_summarize");
    picker->apply(fields("email_summarize"));
    EXPECT_TRUE(picker->isOpen());
    EXPECT_EQ(picker->query(), "s");
    EXPECT_EQ(picker->searchField(), search);
    EXPECT_EQ(picker->optionRow("email_summarize"), row) << "rows are updated in place";
    EXPECT_EQ(picker->markedOptionId(), "email_summarize");
    EXPECT_EQ(picker->headLabel()->text(), "Shorten this thread");
}

TEST_F(MiniAppPickerTest, DisabledPickerNeitherOpensClosesNorAcceptsAChoice) {
    picker->apply(fields("qx_academic_polish", false));
    tapHead();
    EXPECT_FALSE(picker->isOpen());

    picker->apply(fields("qx_academic_polish", true));
    tapHead();
    // Leaves the Academic Polish row in the list, so the tap on it further down has a real target.
    type("pol");
    picker->apply(fields("qx_academic_polish", false));
    tapHead();
    EXPECT_TRUE(picker->isOpen()) << "an open list stays open";
    EXPECT_EQ(picker->query(), "pol");
    EXPECT_FALSE(picker->searchField()->isEnabled());
    // Would turn the query into "polish" if the disabled field still took keys.
    type("ish");
    EXPECT_EQ(picker->query(), "pol");
    tapRow("qx_academic_polish");
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(picker->isOpen());
}

// A disabled picker reads as one: its head row is drawn dimmed, and dims no more once enabled.
TEST_F(MiniAppPickerTest, ADisabledPickerIsDrawnDimmed) {
    picker->apply(fields("qx_academic_polish", true));
    // Taken while enabled, so the last two checks can prove that the exact colours return, not
    // merely something less dim.
    const QColor enabledLabel = picker->headLabel()->effectiveColor();
    const QColor enabledSubtitle = picker->headSubtitle()->effectiveColor();
    picker->apply(fields("qx_academic_polish", false));
    // Dimming is measured by opacity: less than half, whatever the theme's colour is.
    EXPECT_LT(picker->headLabel()->effectiveColor().alphaF(), 0.5f);
    EXPECT_LT(picker->headSubtitle()->effectiveColor().alphaF(), 0.5f);
    picker->apply(fields("qx_academic_polish", true));
    EXPECT_EQ(picker->headLabel()->effectiveColor(), enabledLabel);
    EXPECT_EQ(picker->headSubtitle()->effectiveColor(), enabledSubtitle);
}

}  // namespace
}  // namespace quillon
