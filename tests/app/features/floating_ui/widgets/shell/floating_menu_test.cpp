// The category menu on its own, the shortcut recorder and the Ask text holder. Offscreen widgets,
// no backend.
#include "app/features/context_menu/context_router.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/shell/ask_text_holder.h"
#include "app/features/floating_ui/widgets/shell/floating_menu.h"
#include "app/features/floating_ui/widgets/shell/hotkey_capture_scope.h"
#include "tests/support/qt_test_support.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace quillon::test {
namespace {

// Builds the context from a map, with defaults for tests that care about the text alone. The app
// kind and the title are inputs of their own because they belong to the context as well.
SelectionContext contextOf(const QString& text, const char* appKind = "generic", const QString& title = {}) {
    return SelectionContext::fromMap(
        {{"text", text.toStdString()}, {"appKind", appKind}, {"windowTitle", title.toStdString()}});
}

// Keeps the order of the chips, so comparing the lists checks the order along with the labels.
QStringList labels(const std::vector<Chip*>& chips) {
    QStringList out;
    for (const Chip* chip : chips) out << chip->fields().label;
    return out;
}

// Holds one menu and records what its callbacks report: clicked categories, tool ids and the
// number of Ask requests.
struct MenuFixture : ::testing::Test {
    // The recording callbacks replace any that the caller put into the fields. The size is fixed
    // so that the geometry checks do not depend on the size hint, and the short wait lets the
    // first layout run before a test reads it.
    void make(FloatingMenu::Fields fields = {}) {
        fields.onCategory = [this](AssistantCategory c) { categories.push_back(c); };
        fields.onContextTool = [this](const QString& id) { tools << id; };
        fields.onAsk = [this] { ++asks; };
        menu = std::make_unique<FloatingMenu>(std::move(fields));
        menu->resize(400, 640);
        menu->show();
        processEventsFor(std::chrono::milliseconds(5));
    }
    std::unique_ptr<FloatingMenu> menu;
    std::vector<AssistantCategory> categories;
    QStringList tools;
    int asks = 0;
};

TEST_F(MenuFixture, WithoutASelectionShowsTheInstructionAndTheRoutersFallbackTools) {
    make();
    EXPECT_EQ(menu->selectionLine()->text(), FloatingMenu::kNoSelection);
    EXPECT_FALSE(menu->failureHint()->isVisibleTo(menu.get()));
    // The expectation comes from the router itself, asked with three empty strings, so the test
    // holds whichever tools the router falls back to. The assertion after it prevents two empty
    // lists from passing as equal.
    const ContextDecision fallback = recommendContext(QString(), QString(), QString());
    ASSERT_FALSE(fallback.tools.empty());
    QStringList expected;
    for (const ContextTool& tool : fallback.tools) expected << tool.label;
    EXPECT_EQ(labels(menu->recommendedChips()), expected);
    EXPECT_FALSE(menu->findChild<QWidget*>(QStringLiteral("personal-tools"))->isVisibleTo(menu.get()))
        << "no personal row without personal tools";
}

// A `line` without a value means that no selection line is expected at all, which is different
// from an empty one.
struct LineCase {
    const char* name;
    QString text;
    std::optional<QString> line;
};

class SelectionLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(SelectionLineTest, FoldsWhiteSpaceIntoOneLine) {
    EXPECT_EQ(FloatingMenu::selectionLineFor(contextOf(GetParam().text)), GetParam().line);
}

// In the "runs" case the outer spaces disappear and each inner run, line breaks included, becomes
// one space, which leaves "a b c". Text of nothing but white space counts as no selection. The
// long case is cut to exactly kSelectionLineChars, with no ellipsis added.
INSTANTIATE_TEST_SUITE_P(
    Texts, SelectionLineTest,
    ::testing::Values(LineCase{"plain", QStringLiteral("Hello world"), QStringLiteral("Hello world")},
                      LineCase{"runs", QStringLiteral("  a \t\n\n b\r\nc  "), QStringLiteral("a b c")},
                      LineCase{"onlySpace", QStringLiteral(" \n\t "), std::nullopt},
                      LineCase{"empty", QString(), std::nullopt},
                      LineCase{"longIsBounded", QString(50000, u'x'), QString(FloatingMenu::kSelectionLineChars, u'x')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuFixture, AFailureWithoutTextShowsAsAnErrorHintAndTextWinsOverIt) {
    make({.failure = QStringLiteral("The shortcut cannot read a password field.")});
    EXPECT_TRUE(menu->failureHint()->isVisibleTo(menu.get()));
    EXPECT_TRUE(menu->failureHint()->fields().isError);
    EXPECT_EQ(menu->failureHint()->fields().text, QStringLiteral("The shortcut cannot read a password field."));
    EXPECT_FALSE(menu->selectionLine()->isVisibleTo(menu.get()));

    // The same menu is updated in place with both a text and a failure. The hint shown a moment
    // ago must go, because captured text takes precedence.
    menu->apply({.selectionContext = contextOf(QStringLiteral("Kept text")),
                 .failure = QStringLiteral("Timed out.")});
    EXPECT_FALSE(menu->failureHint()->isVisibleTo(menu.get()));
    EXPECT_EQ(menu->selectionLine()->text(), QStringLiteral("Kept text"));
}

TEST_F(MenuFixture, ThePersonalRowHoldsEnabledAppsWithAnIdInListOrder) {
    // Four apps go in and two chips come out: the first is disabled and the third has no id to
    // report on a click. The rest keep their order.
    make({.personalApps = {{QStringLiteral("p1"), QStringLiteral("Off"), false},
                           {QStringLiteral("p2"), QStringLiteral("Second"), true},
                           {QString(), QStringLiteral("No id"), true},
                           {QStringLiteral("p3"), QStringLiteral("Third"), true}}});
    EXPECT_EQ(labels(menu->personalChips()), (QStringList{QStringLiteral("Second"), QStringLiteral("Third")}));
    QWidget* row = menu->findChild<QWidget*>(QStringLiteral("personal-tools"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisibleTo(menu.get()));
    EXPECT_EQ(row->height(), FloatingMenu::kChipRowHeight);
    // The second chip stands for the fourth app in the list. It must report "p3", so a chip has to
    // carry its own id and not an index into the unfiltered list.
    menu->personalChips()[1]->click();
    EXPECT_EQ(tools, QStringList{QStringLiteral("p3")});

    menu->apply({.personalApps = {{QStringLiteral("p1"), QStringLiteral("Off"), false}}});
    EXPECT_TRUE(menu->personalChips().empty());
    EXPECT_FALSE(row->isVisibleTo(menu.get())) << "all disabled: no row";
}

TEST_F(MenuFixture, TheGridHoldsTheTwelveCategoriesInOrderWithTheirTooltips) {
    make({.selectionContext = contextOf(QStringLiteral("Anything"))});
    // Asserted first, because the loop below indexes both the tiles and the category table up to
    // 11.
    ASSERT_EQ(menu->tiles().size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        const AssistantCategoryInfo& info = assistantCategories()[i];
        const DelayedTooltip* tip = DelayedTooltip::of(menu->tiles()[i]);
        ASSERT_NE(tip, nullptr);
        // Three lines: the label, the subtitle after its lead-in, and the hint. The first tile is
        // also compared with literal text below, which would catch a change to the table that this
        // loop would follow.
        EXPECT_EQ(tip->text(), info.label + u'\n' + QStringLiteral("What you find: ") + info.subtitle + u'\n' + info.hint);
    }
    EXPECT_EQ(DelayedTooltip::of(menu->tiles()[0])->text(),
              QStringLiteral("Scientific Writing\nWhat you find: Proofread and polish academic text\n"
                             "Clarity, structure, and academic tone"));
    // Two a row, as high as each other, never flatter than 2.15 times as wide as high, and tall
    // enough that no label or subtitle is cut.
    const QRect first = menu->tiles()[0]->geometry();
    const QRect second = menu->tiles()[1]->geometry();
    EXPECT_EQ(first.top(), second.top());
    EXPECT_EQ(first.height(), second.height());
    // The right edge of a QRect is left plus width minus one, hence the extra subtraction. A tile
    // at 10 with width 100 has its right edge at 109; with the next tile at 118 the gap is 8.
    EXPECT_EQ(second.left() - first.right() - 1, FloatingMenu::kTileGap);
    // An upper bound, so a tile may be taller than the ratio asks when its labels need the room.
    // The 0.05 allows for heights being whole pixels.
    EXPECT_LE(first.width() / static_cast<double>(first.height()), FloatingMenu::kTileAspect + 0.05);
    for (OverlayCard* tile : menu->tiles()) {
        for (ElidedLabel* label : tile->findChildren<ElidedLabel*>()) {
            EXPECT_FALSE(label->isElided()) << label->text().toStdString();
        }
    }

    // Index 5 is the sixth tile, and the click has to report the category at that same place.
    QTest::mouseClick(menu->tiles()[5], Qt::LeftButton);
    EXPECT_EQ(categories, std::vector<AssistantCategory>{AssistantCategory::researchComms});
}

TEST_F(MenuFixture, TheRecommendationIsWorkedOutOnlyWhenTheContextChanges) {
    const SelectionContext big = contextOf(QString(100000, u'a'));
    make({.selectionContext = big});
    // The count after the menu is made serves as the baseline, so the test does not care how often
    // building it asks the router. Five updates with an equal context must add nothing; a
    // different text adds exactly one.
    const int once = menu->recommendationCount();
    for (int step = 0; step < 5; ++step) menu->apply({.selectionContext = big});
    EXPECT_EQ(menu->recommendationCount(), once);
    menu->apply({.selectionContext = contextOf(QStringLiteral("other"))});
    EXPECT_EQ(menu->recommendationCount(), once + 1);
}

TEST_F(MenuFixture, MarkUpInCapturedTextAndNamesShowsLiterally) {
    const QString markup = QStringLiteral("<b>x</b>");
    make({.personalApps = {{QStringLiteral("p1"), markup, true}},
          .selectionContext = contextOf(markup, "generic", markup)});
    // Reads the lines as they are laid out for display, so tags that had been interpreted or
    // removed would show up as a difference.
    EXPECT_EQ(menu->selectionLine()->displayedLines(), QStringList{markup});
    EXPECT_EQ(menu->personalChips().at(0)->fields().label, markup);
    // No rich-text label anywhere in the menu.
    for (const QLabel* label : menu->findChildren<QLabel*>()) EXPECT_TRUE(label->text().isEmpty());
}

TEST_F(MenuFixture, TheAskStripOpensThePaletteAndTheHeaderButtonsCarryTheirKeys) {
    make();
    QTest::mouseClick(menu->askStrip(), Qt::LeftButton);
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(menu->askStrip()->objectName(), QStringLiteral("ask-brindlex"));
    // The header buttons are looked up by key, and a missing one gives null, so they are asserted
    // before the tooltip is read.
    ASSERT_NE(menu->headerButton(QStringLiteral("research-workspace")), nullptr);
    ASSERT_NE(menu->headerButton(QStringLiteral("my-tools")), nullptr);
    EXPECT_EQ(DelayedTooltip::of(menu->headerButton(QStringLiteral("my-tools")))->text(), QStringLiteral("My tools"));
    EXPECT_EQ(DelayedTooltip::of(menu->closeButton())->text(), QStringLiteral("Close menu"));
}

// --- The shortcut recorder ---

struct RecorderFixture : ::testing::Test {
    // The field is a child of the window and takes the focus, so it stands for a text input that
    // would receive the keys if the scope let them through. The window owns it and deletes it.
    void SetUp() override {
        window.resize(200, 100);
        field = new QLineEdit(&window);
        window.show();
        field->setFocus();
        scope = new HotkeyCaptureScope(&window, [this](HotkeyBinding b) { bindings.push_back(b); });
    }
    QWidget window;
    QLineEdit* field = nullptr;
    HotkeyCaptureScope* scope = nullptr;
    std::vector<HotkeyBinding> bindings;
};

TEST_F(RecorderFixture, ModifiersAlonePassOnAndAWholeChordIsTakenOnlyWhileActive) {
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(bindings.empty()) << "inactive";
    EXPECT_EQ(field->text(), QString());

    scope->setActive(true);
    // Sent as a single event because keyClick() would add the release. The modifiers are set as
    // they would be halfway through pressing Ctrl+Shift+K.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(field, &shift);
    EXPECT_TRUE(bindings.empty()) << "a modifier alone passes on";

    // One click is a press and a release, yet a single binding is expected, so the release must
    // not record the chord a second time.
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].display(), QStringLiteral("Ctrl+Shift+K"));

    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(bindings.size(), 2u) << "a plain letter is a chord too, and it does not reach the field";
    EXPECT_EQ(field->text(), QString());

    // Once the scope is inactive the same kind of key reaches the field again, and the count of
    // bindings stays at two.
    scope->setActive(false);
    QTest::keyClick(field, Qt::Key_B);
    EXPECT_EQ(field->text(), QStringLiteral("b"));
    EXPECT_EQ(bindings.size(), 2u);
}

// --- The Ask text ---

TEST(AskTextHolderTest, ABoundFieldFollowsReplacementsAndKeepsTypedTextAndCursor) {
    // Declared before the fields bound to it. Locals are destroyed in reverse order, so both
    // fields are gone before the holder is.
    AskTextHolder holder;
    QLineEdit field;
    QStringList edits;
    holder.bind(&field, [&](const QString& text) { edits << text; });
    QTest::keyClicks(&field, QStringLiteral("abcd"));
    // The cursor is moved away from the end so that the checks below can tell an untouched field
    // from one whose text was set again, which would put the cursor at 4.
    field.setCursorPosition(2);
    EXPECT_EQ(holder.text(), QStringLiteral("abcd"));
    EXPECT_EQ(holder.cursorPosition(), 2);
    EXPECT_EQ(edits.back(), QStringLiteral("abcd"));

    EXPECT_FALSE(holder.replaceText(QStringLiteral("abcd"))) << "equal text: nothing moves";
    EXPECT_EQ(field.cursorPosition(), 2);

    // A real replacement returns true and leaves the cursor at the end of the new text, ready for
    // typing on.
    EXPECT_TRUE(holder.replaceText(QStringLiteral("Summarise the selected text.")));
    EXPECT_EQ(field.text(), QStringLiteral("Summarise the selected text."));
    EXPECT_EQ(field.cursorPosition(), field.text().size());

    // A field bound later (a new workbench) opens on the held text.
    QLineEdit second;
    // Bound without an edit callback, which is optional. The held text flows into the field, not
    // the empty field into the holder.
    holder.bind(&second);
    EXPECT_EQ(second.text(), holder.text());
}

}  // namespace
}  // namespace quillon::test
