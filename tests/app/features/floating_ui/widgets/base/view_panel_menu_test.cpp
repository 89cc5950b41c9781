// The in-panel menu and drop-down field: opening, placing inside the panel, closing by a choice, a
// press outside or Escape, the keys; never a top-level window.
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/base/text_field_context_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

namespace quillon {
namespace {

// Delivers the press directly and synchronously, whatever has the focus; no release follows.
void key(QWidget* to, int code) {
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

// Sends a press and a release straight to the target without any hit testing, so the caller picks
// the receiver even where another widget covers the point. As in Qt's own events, the left button
// counts as held during the press and no longer during the release.
void click(QWidget* target, QPoint at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

// Gives each test a panel marked as the menu's bounds, a button that opens the menu, and three
// entries that write their name to `chosen` when triggered. An empty `chosen` therefore means that
// nothing was picked.
class PanelMenuTest : public testing::Test {
protected:
    void SetUp() override {
        panel.resize(360, 480);
        PanelMenu::markAsBounds(&panel);
        button = new QPushButton(QStringLiteral("Menu"), &panel);
        button->setGeometry(20, 20, 80, 30);
        menu = PanelMenu::attachTo(button);
        for (const char* name : {"One", "Two", "Three"}) {
            QAction* entry = menu->addEntry(QString::fromLatin1(name));
            // The name is captured by value; it points to a string literal, so it stays valid
            // after the loop.
            QObject::connect(entry, &QAction::triggered, [this, name] { chosen = QString::fromLatin1(name); });
        }
        panel.show();
        // Counted once the panel exists and is shown, so any later difference comes from the test
        // body.
        windowsBefore = QApplication::topLevelWidgets().size();
    }
    // Runs after every test on this fixture, the parameterised ones included, so none of them has
    // to check for windows itself.
    void TearDown() override { EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore) << "no new window"; }

    QWidget panel;
    QPushButton* button = nullptr;
    PanelMenu* menu = nullptr;
    QString chosen;
    qsizetype windowsBefore = 0;
};

enum class Close { choice, pressOutside, escape, keysAndEnter };

class PanelMenuCloseTest : public PanelMenuTest, public testing::WithParamInterface<Close> {};

TEST_P(PanelMenuCloseTest, OpensInsideThePanelAndCloses) {
    button->click();
    ASSERT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->parentWidget(), &panel);
    // The button covers rows 20 to 49, so bottom() + 1 is 50, the first row below it, and the gap
    // is added to that.
    EXPECT_EQ(menu->y(), button->geometry().bottom() + 1 + PanelMenu::kAnchorGap) << "below its button";
    switch (GetParam()) {
    case Close::choice:
        // Entry indexes start at 0, so 1 is "Two".
        click(menu, menu->entryRect(1).center());
        EXPECT_EQ(chosen, "Two");
        break;
    case Close::pressOutside: {
        // The press goes to the panel, well away from the button, so the menu has to notice a
        // press that is not addressed to it.
        click(&panel, QPoint(300, 400));
        EXPECT_TRUE(chosen.isEmpty());
        break;
    }
    case Close::escape:
        // The key goes to the button, not to the menu: an open menu has to act on keys that arrive
        // at the widget it is attached to.
        key(button, Qt::Key_Escape);
        EXPECT_TRUE(chosen.isEmpty());
        break;
    case Close::keysAndEnter:
        // Nothing is highlighted at first, so three presses go to 0, 1 and 2, and Up returns to 1,
        // which is "Two".
        key(button, Qt::Key_Down);
        key(button, Qt::Key_Down);
        key(button, Qt::Key_Down);
        key(button, Qt::Key_Up);
        EXPECT_EQ(menu->highlighted(), 1);
        key(button, Qt::Key_Return);
        EXPECT_EQ(chosen, "Two");
        break;
    }
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(menu->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Ways, PanelMenuCloseTest,
                         testing::Values(Close::choice, Close::pressOutside, Close::escape, Close::keysAndEnter));

TEST_F(PanelMenuTest, NearTheBottomEdgeItOpensUpwardAndStaysInside) {
    // The button now ends at row 469 of 480, leaving 10 rows below it, too few for three entries.
    // It also reaches to 10 pixels from the right edge, so the menu is held in on that side too.
    button->setGeometry(250, 440, 100, 30);
    button->click();
    ASSERT_TRUE(menu->isOpen());
    EXPECT_TRUE(panel.rect().contains(menu->geometry())) << "inside the panel";
    EXPECT_LE(menu->geometry().bottom(), button->geometry().top()) << "above its button";
    EXPECT_LE(menu->geometry().right(), panel.width() - PanelMenu::kEdgeMargin);
    // This press is outside the menu and also on the button that opens it; handling both would
    // close the menu and open it again at once.
    click(button, QPoint(5, 5));
    EXPECT_FALSE(menu->isOpen()) << "a press on the button closes without opening again";
}

// A menu with more entries than the panel is tall stays inside the panel and scrolls: by the
// wheel, and by the keys, whose highlight is always in view and chosen where it is shown.
TEST_F(PanelMenuTest, AMenuTallerThanThePanelScrollsAndEveryEntryCanBeReached) {
    // Drops the fixture's three entries so that index and entry number agree.
    menu->clearEntries();
    for (int i = 0; i < 30; ++i) {
        QAction* entry = menu->addEntry(QStringLiteral("Entry %1").arg(i));
        // The index is captured by value because the lambda runs long after the loop has moved on.
        QObject::connect(entry, &QAction::triggered, [this, i] { chosen = QStringLiteral("Entry %1").arg(i); });
    }
    button->click();
    ASSERT_TRUE(menu->isOpen());
    EXPECT_TRUE(panel.rect().contains(menu->geometry())) << "inside the panel";
    // Stops the test if everything fits, since the scrolling checks below would then prove
    // nothing.
    ASSERT_GT(menu->maxScrollOffset(), 0);
    EXPECT_EQ(menu->scrollOffset(), 0);

    // The first press highlights entry 0, so 29 presses end on entry 28.
    for (int i = 0; i < 29; ++i) key(button, Qt::Key_Down);
    ASSERT_EQ(menu->highlighted(), 28);
    // The entry's rectangle is in the menu's coordinates and moves with the scroll offset, so
    // lying inside the menu means being in view.
    EXPECT_TRUE(menu->rect().contains(menu->entryRect(28))) << "the highlight scrolled into view";
    key(button, Qt::Key_Return);
    EXPECT_EQ(chosen, "Entry 28");

    button->click();
    ASSERT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->scrollOffset(), 0) << "opens at the top again";
    // A usual wheel notch is 120 units and a negative value scrolls down. Twenty notches at once
    // are meant to overshoot the end, so the offset has to stop at its maximum.
    QWheelEvent down(QPointF(10, 10), menu->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120 * 20), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(menu, &down);
    EXPECT_EQ(menu->scrollOffset(), menu->maxScrollOffset()) << "scrolled to the end, no further";
    const QRect last = menu->entryRect(29);
    EXPECT_TRUE(menu->rect().contains(last));
    click(menu, last.center());
    EXPECT_EQ(chosen, "Entry 29");
}

// An entry longer than the panel is wide is cut with an ellipsis; the menu stays inside.
TEST_F(PanelMenuTest, ALongEntryIsCutToThePanelsWidth) {
    menu->addEntry(QStringLiteral("A saved recording whose name goes on far beyond the width of any panel, ") +
                   QStringLiteral("and on"));
    button->click();
    ASSERT_TRUE(menu->isOpen());
    EXPECT_TRUE(panel.rect().contains(menu->geometry()));
    EXPECT_LE(menu->width(), panel.width() - 2 * PanelMenu::kEdgeMargin);
}

TEST_F(PanelMenuTest, ADropDownShowsItsValueAndAChoiceChangesIt) {
    auto* field = new PanelDropDownField(&panel);
    field->setGeometry(20, 100, 200, PanelDropDownField::kHeight);
    field->setOptions({"Alpha", "Beta", "Gamma"});
    // Set before the signal is connected, so `reported` stays -1 until the user's choice changes
    // the value.
    field->setCurrentIndex(1);
    int reported = -1;
    QObject::connect(field, &PanelDropDownField::currentIndexChanged, [&](int index) { reported = index; });
    EXPECT_EQ(field->currentText(), "Beta");
    click(field, QPoint(10, 10));
    ASSERT_TRUE(field->menu()->isOpen());
    EXPECT_GE(field->menu()->width(), field->width());
    EXPECT_TRUE(field->menu()->entries()[1]->isChecked()) << "the current value checked";
    click(field->menu(), field->menu()->entryRect(2).center());
    EXPECT_EQ(field->currentText(), "Gamma");
    EXPECT_EQ(reported, 2);
    EXPECT_FALSE(field->menu()->isOpen());
}

TEST_F(PanelMenuTest, ATextFieldsRightClickOpensAPanelMenu) {
    // Without this a QLineEdit answers the event with its own pop-up menu, which is a window and
    // would also upset the count in TearDown.
    TextFieldContextMenu::install();
    auto* edit = new QLineEdit(QStringLiteral("hello"), &panel);
    edit->setGeometry(20, 200, 200, 30);
    // Cut removes only the selection, so the field ends up empty only because all of its text is
    // selected.
    edit->selectAll();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), edit->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(edit, &event);
    auto* opened = panel.findChild<PanelMenu*>("text-field-menu");
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isOpen());
    EXPECT_EQ(opened->parentWidget(), &panel);
    QStringList names;
    for (QAction* entry : opened->entries()) {
        // Separators are left out, so the comparison covers the commands and their order but not
        // their grouping.
        if (!entry->isSeparator()) names << entry->objectName();
    }
    EXPECT_EQ(names, (QStringList{"undo", "redo", "cut", "copy", "paste", "delete", "select-all"}));
    opened->findChild<QAction*>("cut")->trigger();
    EXPECT_TRUE(edit->text().isEmpty());
    // Closed explicitly so that the second request starts from a closed menu.
    opened->close();
    QApplication::sendEvent(edit, &event);
    // The second request has to reuse or replace the first menu; otherwise the panel would gather
    // one more with each right click.
    EXPECT_EQ(panel.findChildren<PanelMenu*>("text-field-menu").size(), 1) << "one menu per field";
    opened->close();
}

}  // namespace
}  // namespace quillon
