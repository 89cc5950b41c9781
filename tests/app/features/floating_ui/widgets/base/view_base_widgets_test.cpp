/*
 * Checks the small building blocks of the views by what they report and how they measure and
 * paint: animation switch, spinner, labels, layouts, chips, toggles, segments and tooltips. Most
 * tests put a widget in a Frame, let its layout settle, send it input and read its state back.
 * Chips, toggles and segmented buttons follow one pattern: the owner passes fields to apply(), a
 * click only calls the handler, and a missing handler disables the control. The animation switch
 * and the current theme are shared by the whole process, so a test that changes them puts them
 * back at its end.
 */
#include "app/features/floating_ui/widgets/base/animation_switch.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/content_scroll_area.h"
#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/segmented_buttons.h"
#include "app/features/floating_ui/widgets/base/spinner.h"
#include "app/features/floating_ui/widgets/base/toggle_switch.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "tests/support/qt_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace quillon {
namespace {

using namespace std::chrono_literals;

// A fixed-size top-level frame on the offscreen platform that lays its child out for real.
struct Frame {
    explicit Frame(int width = 300, int height = 300) {
        // The widget counts as visible, so layouts and events run as usual, but no window appears
        // on the screen.
        root.setAttribute(Qt::WA_DontShowOnScreen);
        root.resize(width, height);
        layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Size changes travel up one parent per posted layout request: a few rounds settle them.
    void show() {
        // Showing a visible widget again does nothing, so tests also call this after a change just
        // to settle the layout.
        root.show();
        for (int i = 0; i < 3; ++i) {
            layout->activate();
            QApplication::processEvents();
        }
    }
    // Owns the layout and, once they are added to it, the widgets as well. That is why the tests
    // create them with plain new and do not delete them.
    QWidget root;
    QVBoxLayout* layout;
};

TEST(AnimationSwitchTest, TestModeTurnsRepeatingAnimationsOffUnlessSetExplicitly) {
    // An assertion, because the expected default below holds only when the test environment is
    // set.
    ASSERT_EQ(qgetenv("QUILLON_TEST_MODE"), "1");
    EXPECT_FALSE(AnimationSwitch::repeatingEnabled());
    AnimationSwitch::setRepeatingEnabled(true);
    EXPECT_TRUE(AnimationSwitch::repeatingEnabled());
    // An empty value drops the explicit choice and lets the environment decide again. Leaving the
    // switch on would carry over into other tests in this process.
    AnimationSwitch::setRepeatingEnabled(std::nullopt);
    EXPECT_FALSE(AnimationSwitch::repeatingEnabled());
}

TEST(SpinnerTest, TurnsOnlyWhileShownAndAnimationsAreOn) {
    Frame frame;
    auto* still = new Spinner(16, 2);
    frame.layout->addWidget(still);
    frame.show();
    EXPECT_FALSE(still->isAnimating());

    AnimationSwitch::setRepeatingEnabled(true);
    // Built after the switch was turned on; the first spinner was shown while it was off and had
    // to stand still.
    auto* turning = new Spinner(16, 2);
    frame.layout->addWidget(turning);
    // A widget added to a visible parent is otherwise shown only when events are next processed,
    // and the following line checks at once.
    turning->show();
    EXPECT_TRUE(turning->isAnimating());
    turning->hide();
    EXPECT_FALSE(turning->isAnimating());
    AnimationSwitch::setRepeatingEnabled(std::nullopt);
    EXPECT_EQ(still->sizeHint(), QSize(16, 16));
}

// A text, a line limit and a width, with the number of lines they must give and whether the text
// is cut. In "two lines that fit" the limit is 2, but 300 pixels hold the whole text, so one line
// is expected.
struct ElideCase {
    const char* name;
    QString text;
    int maxLines;
    int width;
    int expectedLines;
    bool elided;
};

class ElidedLabelTest : public ::testing::TestWithParam<ElideCase> {};

TEST_P(ElidedLabelTest, CutsAtItsLineLimitWithAnEllipsis) {
    const ElideCase& c = GetParam();
    ElidedLabel label(c.text, c.maxLines);
    label.resize(c.width, 200);
    const QStringList lines = label.displayedLines();
    EXPECT_EQ(lines.size(), c.expectedLines) << lines.join('|').toStdString();
    EXPECT_EQ(label.isElided(), c.elided);
    // The ellipsis character must end the last line exactly when the label says it is cut, so the
    // flag and the text cannot disagree.
    EXPECT_EQ(!lines.isEmpty() && lines.back().endsWith(QChar(0x2026)), c.elided);
    if (!c.elided) {
        // Joining the lines with spaces and simplifying both sides makes wraps and line breaks
        // equal to single spaces: "a\nb" shown as one line compares as "a b".
        EXPECT_EQ(lines.join(' ').simplified(), QString(c.text).simplified());
    }
}

// Needs more than two lines at 120 pixels. The scroll area test uses it too: twice in a row it
// stays under the 200 pixel limit there, and twenty times over it goes past.
const QString kLong = QStringLiteral(
    "Upload or paste the funding call and requirements are extracted from that text only, never invented.");

INSTANTIATE_TEST_SUITE_P(
    Lines, ElidedLabelTest,
    ::testing::Values(ElideCase{"short one line", "Back", 1, 200, 1, false},
                      ElideCase{"long one line", kLong, 1, 120, 1, true},
                      ElideCase{"long two lines", kLong, 2, 120, 2, true},
                      ElideCase{"two lines that fit", "Two short words", 2, 300, 1, false},
                      ElideCase{"break joined on one line", "a\nb", 1, 200, 1, false},
                      // Only a prefix the lines can show is laid out: a million characters
                      // without a break once froze the window for minutes.
                      ElideCase{"million unbroken characters", QString(1'000'000, u'x'), 1, 200, 1, true},
                      ElideCase{"million unbroken characters on two lines", QString(1'000'000, u'x'), 2, 200, 2, true}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test names may hold only letters, digits and underscores, so the spaces of the readable
        // names are replaced.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(ElidedLabelTest, UnlimitedLabelGrowsWithNarrowerWidthAndKeepsEveryWord) {
    ElidedLabel label(kLong, ElidedLabel::kUnlimitedLines);
    const int wide = label.heightForWidth(600);
    const int narrow = label.heightForWidth(120);
    EXPECT_GT(narrow, wide);
    label.resize(120, narrow);
    EXPECT_GT(label.displayedLines().size(), 2);
    EXPECT_FALSE(label.isElided());
    // The join puts a space at each line end, so a word split between two lines would fail here as
    // well as a lost one.
    EXPECT_EQ(label.displayedLines().join(' ').simplified(), kLong);
}

TEST(ElidedLabelTest, UnlimitedLabelCutsAMillionCharactersAtItsBound) {
    ElidedLabel label(QString(1'000'000, u'y'), ElidedLabel::kUnlimitedLines);
    label.resize(300, label.heightForWidth(300));
    const QStringList lines = label.displayedLines();
    EXPECT_TRUE(label.isElided());
    // Stops the test here if there are no lines, since back() needs at least one.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
    // The count includes the closing ellipsis, so at most 10,000 of the million characters are
    // shown.
    EXPECT_LE(lines.join(QString()).size(), 10'001);
    EXPECT_GT(label.sizeHint().width(), 300);
}

TEST(FlowLayoutTest, WrapsOntoNewRowsAlignedRight) {
    QWidget host;
    auto* flow = new FlowLayout(&host, 6, 4);
    flow->setRowAlignment(Qt::AlignRight);
    std::vector<QWidget*> items;
    for (int i = 0; i < 3; ++i) {
        auto* w = new QWidget;
        w->setFixedSize(80, 20);
        flow->addWidget(w);
        items.push_back(w);
    }
    // 80 + 6 + 80 = 166 fits in 200; the third item goes to a second row.
    EXPECT_EQ(flow->heightForWidth(200), 20 + 4 + 20);
    // All three fit in one row: 3 x 80 + 2 x 6 = 252.
    EXPECT_EQ(flow->heightForWidth(300), 20);
    flow->setGeometry(QRect(0, 0, 200, 44));
    // Each row is pushed right on its own. The first is 166 wide and starts at 34; the second
    // holds one item and starts at 120, at y = 20 + 4 = 24.
    EXPECT_EQ(items[0]->geometry(), QRect(200 - 166, 0, 80, 20));
    EXPECT_EQ(items[1]->geometry(), QRect(200 - 80, 0, 80, 20));
    EXPECT_EQ(items[2]->geometry(), QRect(200 - 80, 24, 80, 20));
    // Hidden items take no room.
    items[1]->hide();
    // The two items left need 166 again, without a gap for the hidden one, so they share a single
    // row.
    EXPECT_EQ(flow->heightForWidth(200), 20);
}

TEST(ContentScrollAreaTest, AsTallAsItsContentUpToTheLimit) {
    Frame frame(240, 600);
    auto* area = new ContentScrollArea;
    auto* content = new ElidedLabel(QStringLiteral("line"), ElidedLabel::kUnlimitedLines);
    area->setContent(content);
    area->setHeightLimits(64, 200);
    frame.layout->addWidget(area);
    // The stretch takes the height left over, so the area's height is the one it asks for and not
    // the frame's 600.
    frame.layout->addStretch(1);
    frame.show();
    EXPECT_EQ(area->height(), 64) << "a short content gets the minimum";

    content->setText(kLong + QStringLiteral(" ") + kLong);
    frame.show();
    // Measured at the viewport's width, which is the width the content is wrapped to.
    const int natural = content->heightForWidth(area->viewport()->width());
    // The equality below means something only under the upper limit; a taller text would be held
    // at 200.
    ASSERT_LT(natural, 200);
    EXPECT_EQ(area->height(), natural);

    content->setText(kLong.repeated(20));
    frame.show();
    EXPECT_EQ(area->height(), 200);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0) << "the rest scrolls";
}

TEST(ContentScrollAreaTest, ContentDoesNotPaintOverTheCardBehind) {
    // QScrollArea::setWidget turns the content's background fill on, which paints the window
    // colour over the card the area sits in.
    ContentScrollArea area;
    area.setContent(new QWidget);
    EXPECT_FALSE(area.content()->autoFillBackground());
    EXPECT_FALSE(area.viewport()->autoFillBackground());
}

TEST(ChipTest, ReportsPressesAndLeavesTheChoiceToItsOwner) {
    Frame frame;
    int presses = 0;
    auto* chip = new Chip(Chip::Kind::choice, {.label = "Mic", .selected = false, .onPressed = [&] { ++presses; }});
    frame.layout->addWidget(chip);
    frame.show();
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    // The click leaves the chip unselected. It is the owner who answers by applying new fields.
    EXPECT_FALSE(chip->fields().selected);
    const int unselectedWidth = chip->sizeHint().width();
    chip->apply({.label = "Mic", .selected = true, .onPressed = [&] { ++presses; }});
    EXPECT_GT(chip->sizeHint().width(), unselectedWidth) << "the check mark takes room";

    // Without a handler the chip is disabled, so the next click leaves the count at 1.
    chip->apply({.label = "Mic", .selected = true, .onPressed = {}});
    EXPECT_FALSE(chip->isEnabled());
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

TEST(ToggleSwitchTest, ReportsTheNewValueWithoutChangingItsOwn) {
    Frame frame;
    std::vector<bool> reported;
    auto* toggle = new ToggleSwitch({.value = false, .onChanged = [&](bool v) { reported.push_back(v); }});
    frame.layout->addWidget(toggle);
    frame.show();
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(reported, std::vector<bool>{true});
    // The handler got true, yet the toggle still holds false until its owner applies the new
    // value.
    EXPECT_FALSE(toggle->value());
    toggle->apply({.value = true, .onChanged = [&](bool v) { reported.push_back(v); }});
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Now that true has been applied, the same click reports false: the reported value is the
    // opposite of the one held.
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    toggle->apply({.value = true, .onChanged = {}});
    EXPECT_FALSE(toggle->isEnabled());
}

TEST(SegmentedButtonsTest, ReportsTheSegmentAndKeepsItsButtonsAcrossStates) {
    Frame frame;
    QStringList chosen;
    const auto onSelected = [&](const QString& v) { chosen << v; };
    auto* control = new SegmentedButtons({.segments = {{"literature", "Literature"}, {"draft", "Create"}, {"read", "Read file"}},
                                          .selected = "draft",
                                          .onSelected = onSelected});
    frame.layout->addWidget(control);
    frame.show();
    QWidget* read = control->segmentButton("read");
    ASSERT_NE(read, nullptr);
    // The object name is built from the segment's id, not from its label "Read file".
    EXPECT_EQ(read->objectName(), "segment-read");
    QTest::mouseClick(read, Qt::LeftButton);
    EXPECT_EQ(chosen, QStringList{"read"});
    control->apply({.segments = control->fields().segments, .selected = "read", .onSelected = onSelected});
    // The same pointer shows that the button was kept and not rebuilt, which the check on it after
    // the next apply() also relies on.
    EXPECT_EQ(control->segmentButton("read"), read) << "applied in place";
    control->apply({.segments = control->fields().segments, .selected = "read", .onSelected = {}});
    EXPECT_FALSE(read->isEnabled());
}

TEST(DelayedTooltipTest, ShowsInsideTheWindowAfterTheDelayAndHidesOnLeave) {
    Frame frame(300, 200);
    auto* target = new QWidget;
    target->setFixedSize(40, 20);
    frame.layout->addWidget(target, 0, Qt::AlignCenter);
    frame.show();
    DelayedTooltip* tooltip = DelayedTooltip::attach(target, QStringLiteral("How this works"), 20ms, 5s);
    EXPECT_EQ(DelayedTooltip::of(target), tooltip);
    // A second attach returns the tooltip already there and does not stack another on the target.
    EXPECT_EQ(DelayedTooltip::attach(target, QStringLiteral("Back")), tooltip) << "one per target";
    // That call named no times, so they are set again; the wait below then does not depend on what
    // it left.
    tooltip->setTimes(20ms, 5s);

    // The event is sent straight to the target, so the test does not depend on where the real
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(target, &enter);
    // No events have been processed since the enter, so the delay cannot have run out yet.
    EXPECT_FALSE(tooltip->isShown());
    ASSERT_TRUE(test::waitUntil([&] { return tooltip->isShown(); }, 2s));
    QWidget* bubble = tooltip->bubble();
    EXPECT_FALSE(bubble->isWindow());
    // As a child of the root the bubble has its geometry in the root's coordinates. The target's
    // is in the same ones, so the two can be compared directly.
    EXPECT_EQ(bubble->parentWidget(), &frame.root);
    EXPECT_TRUE(frame.root.rect().contains(bubble->geometry()));
    EXPECT_GE(bubble->y(), target->geometry().bottom()) << "below the target";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(target, &leave);
    EXPECT_FALSE(tooltip->isShown());
}

// A chip shows its label as written: an ampersand is no mnemonic, so no Alt shortcut is bound.
// A handler that replaces its chip's fields or deletes the chip still runs to its end with all it
// holds: the chip runs a copy of it.
TEST(ChipTest, AHandlerThatReplacesOrDeletesItsChipKeepsWhatItHoldsUntilItEnds) {
    struct Case {
        const char* name;
        std::function<void(Chip*)> act;
    };
    const Case cases[] = {
        {"new fields", [](Chip* chip) { chip->apply({.label = "Stop", .onPressed = [] {}}); }},
        {"deleted", [](Chip* chip) { delete chip; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        auto held = std::make_shared<QString>(QStringLiteral("held"));
        // Watches the string without keeping it alive, so it tells when the last copy of the
        // handler has gone.
        const std::weak_ptr<QString> watch = held;
        bool heldToTheEnd = false;
        // Built without a handler first, because the handler has to capture the chip's own
        // pointer.
        auto* chip = new Chip(Chip::Kind::action, {.label = "Go"});
        // The move leaves the test with no owner of the string, so from here on only copies of the
        // handler keep it alive.
        chip->apply({.label = "Go", .onPressed = [chip, &c, &watch, &heldToTheEnd, held = std::move(held)] {
                         c.act(chip);
                         // By now the chip has dropped the handler it stored. Reading the captured
                         // string still works because the running copy owns it.
                         heldToTheEnd = !watch.expired() && *held == QStringLiteral("held");
                     }});
        frame.layout->addWidget(chip);
        frame.show();
        // In the second case the chip is gone when this returns, so the lines below read only the
        // test's own variables.
        chip->click();
        EXPECT_TRUE(heldToTheEnd);
        EXPECT_TRUE(watch.expired()) << "and let go once it ended";
    }
}

TEST(ChipTest, AnAmpersandInTheLabelBindsNoShortcut) {
    Frame frame;
    auto* chip = new Chip(Chip::Kind::action, {.label = "R&D notes", .onPressed = [] {}});
    frame.layout->addWidget(chip);
    frame.show();
    EXPECT_EQ(chip->text(), "R&D notes");
    // Qt buttons turn an ampersand in their text into a shortcut, which would make "R&D notes"
    // answer to Alt+D.
    EXPECT_TRUE(chip->shortcut().isEmpty());
    chip->apply({.label = "Q&A", .onPressed = [] {}});
    EXPECT_TRUE(chip->shortcut().isEmpty()) << "nor after new fields";
}

// `chip` painted onto a picture of one colour at a whole offset, as the window paints it. With
// `speck`, one pixel in the chip's top left corner, which its rounded box leaves alone, has another
// colour: the chip then has no flat backdrop to copy its box over and draws it in place. The
// speck is painted out again afterwards, so both pictures show the chip alone.
QImage paintedChip(Chip& chip, int ratio, bool speck) {
    const QPoint offset(5, 3);
    const QColor backdrop = Theme::current().colors().surface;
    // Leaves the same margin on each side of the chip, in device pixels. A 100 x 30 chip at ratio
    // 2 gets (110 x 36) x 2 = 220 x 72.
    QImage picture((chip.size() + QSize(10, 6)) * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(backdrop);
    // Rendering uses logical coordinates, but setPixelColor counts device pixels, so the offset is
    // multiplied: (5, 3) becomes (10, 6) at ratio 2.
    const QPoint corner = offset * ratio;
    if (speck) picture.setPixelColor(corner, Qt::red);
    // Only DrawChildren is passed, without the window background, which would otherwise cover the
    // fill and the speck before the chip is drawn.
    chip.render(&picture, offset, QRegion(), QWidget::DrawChildren);
    if (speck) picture.setPixelColor(corner, backdrop);
    return picture;
}

// The state to bring a chip into before it is painted. The enabled flag is turned into having a
// handler or not, since that is what enables a chip.
struct ChipLook {
    const char* name;
    Chip::Kind kind;
    bool selected;
    bool enabled;
    bool hovered;
    bool pressed;
};

// A chip's box copied over a flat backdrop is what drawing its rounded path in place gives, pixel
// for pixel, at every width (the narrowest ones drawn in place always), in each state, both
// brightnesses, two UI scales and two pixel ratios.
TEST(ChipTest, BoxOverAFlatBackdropIsExactlyTheBoxDrawnInPlace) {
    const ChipLook looks[] = {
        {"action", Chip::Kind::action, false, true, false, false},
        {"action hovered", Chip::Kind::action, false, true, true, false},
        {"action pressed", Chip::Kind::action, false, true, false, true},
        {"action disabled", Chip::Kind::action, false, false, false, false},
        {"choice", Chip::Kind::choice, false, true, false, false},
        {"choice chosen", Chip::Kind::choice, true, true, false, false},
        {"choice chosen hovered", Chip::Kind::choice, true, true, true, false},
        {"choice chosen disabled", Chip::Kind::choice, true, false, false, false},
    };
    // Every width from 8 to 120 and four wider ones make 117. With two ratios, eight looks, two
    // scales and two brightnesses that is 7488 comparisons.
    const std::vector<int> widths = [] {
        std::vector<int> w;
        for (int i = 8; i <= 120; ++i) w.push_back(i);
        for (const int i : {163, 250, 401, 777}) w.push_back(i);
        return w;
    }();
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        for (const double scale : {1.0, 1.3}) {
            // Set before the chips are built, so that each measures and paints with this theme.
            Theme::setCurrent(Theme::forBrightness(brightness, scale));
            for (const ChipLook& look : looks) {
                std::function<void()> onPressed;
                if (look.enabled) onPressed = [] {};
                Chip chip(look.kind, {.label = "Research notes", .selected = look.selected, .onPressed = onPressed});
                if (look.hovered) {
                    // Hovering is brought about by sending the enter event, as the chip is not
                    // shown and no pointer moves over it.
                    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
                    QApplication::sendEvent(&chip, &enter);
                }
                chip.setDown(look.pressed);
                for (const int ratio : {1, 2}) {
                    for (const int width : widths) {
                        chip.resize(width, chip.sizeHint().height());
                        // Stops at the first difference and names its state, instead of reporting
                        // thousands of them.
                        ASSERT_EQ(paintedChip(chip, ratio, false), paintedChip(chip, ratio, true))
                            << look.name << ", width " << width << ", ratio " << ratio << ", scale " << scale
                            << (brightness == Brightness::dark ? ", dark" : ", light");
                    }
                }
            }
        }
    }
    // Puts back the light theme at the normal scale for the tests that run after this one.
    Theme::setCurrent(Theme::forBrightness(Brightness::light));
}

// A chip keeps its size through new colours and takes the new one of a UI scale, also with a
// label style of its own that the scale leaves as it is; a label cut to fit is cut again for a
// new width or a new label.
TEST(ChipTest, FollowsTheUiScaleAndShowsTheLabelForItsWidth) {
    Theme::setCurrent(Theme::forBrightness(Brightness::light));
    Frame frame;
    auto* chip = new Chip(Chip::Kind::action, {.label = "A label long enough to cut", .onPressed = [] {}});
    auto* ownStyle = new Chip(Chip::Kind::action,
                              {.label = "Own style", .onPressed = [] {}, .labelStyle = Theme::current().text().labelLarge});
    // The alignment lets each chip keep its own size; without it the layout would stretch them
    // over the frame's width.
    frame.layout->addWidget(chip, 0, Qt::AlignLeft | Qt::AlignTop);
    frame.layout->addWidget(ownStyle, 0, Qt::AlignLeft | Qt::AlignTop);
    frame.show();
    const QSize atOne = chip->size();
    const QSize ownAtOne = ownStyle->size();
    EXPECT_EQ(atOne.height(), Chip::kHeight);

    const Theme light = Theme::forBrightness(Brightness::light);
    // Halfway between two themes of the same scale: the colours change, but no measure does.
    Theme::setCurrent(Theme::lerp(light, Theme::forBrightness(Brightness::dark), 0.5));
    frame.show();
    EXPECT_EQ(chip->size(), atOne) << "new colours alone";

    Theme::setCurrent(Theme::forBrightness(Brightness::light, 1.3));
    frame.show();
    for (Chip* c : {chip, ownStyle}) {
        EXPECT_EQ(c->height(), Theme::current().scaled(Chip::kHeight)) << c->text().toStdString();
    }
    EXPECT_GT(chip->width(), atOne.width());
    // This label's style was taken at the normal scale and stays so, which leaves only the padding
    // to widen the chip.
    EXPECT_GT(ownStyle->width(), ownAtOne.width()) << "the padding grows";
    Theme::setCurrent(Theme::forBrightness(Brightness::light));
    frame.show();
    EXPECT_EQ(chip->size(), atOne);
    EXPECT_EQ(ownStyle->size(), ownAtOne);

    // The same chip painted after a wider paint, and after another label, as a new chip paints.
    const auto painted = [](Chip& c, int width) {
        c.setFixedSize(width, c.sizeHint().height());
        return c.grab().toImage();
    };
    QWidget holder;
    // The widths shrink from one round to the next, so the old chip comes to each with a label cut
    // for a wider one, while the fresh chip has no earlier cut.
    for (const int width : {160, 90, 60}) {
        auto* fresh = new Chip(Chip::Kind::action, {.label = "A label long enough to cut", .onPressed = [] {}});
        fresh->setParent(&holder);
        EXPECT_EQ(painted(*chip, width), painted(*fresh, width)) << "width " << width;
    }
    // The chip was last painted at 60 and is painted at 60 again, so only the label differs. A cut
    // remembered by width alone would still show the old text.
    chip->apply({.label = "Another label to cut short", .onPressed = [] {}});
    auto* fresh = new Chip(Chip::Kind::action, {.label = "Another label to cut short", .onPressed = [] {}}, &holder);
    EXPECT_EQ(painted(*chip, 60), painted(*fresh, 60)) << "a new label";
}

}  // namespace
}  // namespace quillon
