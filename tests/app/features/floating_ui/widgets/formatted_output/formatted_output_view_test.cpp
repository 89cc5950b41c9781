#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"

#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_block_view.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_scroll_area.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_table_view.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_text_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "tests/app/features/floating_ui/widgets/formatted_output/formatted_test_printers.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextOption>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace quillon {
namespace {

// One run of a label's rendered text with the formatting it is drawn in.
struct Fragment {
    QString text;
    QTextCharFormat format;
};

// The document a text draws: its own for a selectable text, its rich text's for a table cell.
template <typename Use>
auto withDrawnDocument(const QWidget* widget, Use use) {
    if (const auto* text = qobject_cast<const FormattedTextLabel*>(widget)) return use(*text->document());
    QTextDocument doc;
    doc.setHtml(qobject_cast<const QLabel*>(widget)->text());
    return use(static_cast<const QTextDocument&>(doc));
}

std::vector<Fragment> fragments(const QWidget* widget) {
    return withDrawnDocument(widget, [](const QTextDocument& doc) {
        std::vector<Fragment> found;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (f.isValid()) found.push_back({f.text(), f.charFormat()});
            }
        }
        return found;
    });
}

QString rendered(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->textFormat() == Qt::PlainText) {
        return label->text();
    }
    return withDrawnDocument(widget, [](const QTextDocument& doc) { return doc.toPlainText(); });
}

QString drawnHtml(const QWidget* widget) {
    return withDrawnDocument(widget, [](const QTextDocument& doc) { return doc.toHtml(); });
}

// Every selectable text of the view, in reading order.
QList<FormattedTextLabel*> selectableTexts(const FormattedOutputView& view) {
    QList<FormattedTextLabel*> all;
    for (qsizetype i = 0; i < view.blockViewCount(); ++i) all += view.blockView(i)->selectableTexts();
    return all;
}

// Every piece of text the view draws, selectable or not.
QStringList drawnTexts(const FormattedOutputView& view) {
    QStringList texts;
    for (const QWidget* widget : view.findChildren<QWidget*>()) {
        if (!qobject_cast<const QLabel*>(widget) && !qobject_cast<const FormattedTextLabel*>(widget)) continue;
        if (widget->isVisibleTo(&view) || !view.isVisible()) texts << rendered(widget);
    }
    return texts;
}

class FormattedOutputViewTest : public ::testing::Test {
protected:
    void SetUp() override { Theme::setCurrent(Theme::forBrightness(Brightness::light, 1.0)); }
    void TearDown() override { Theme::setCurrent(Theme::forBrightness(Brightness::light, 1.0)); }
};

struct PlainCase {
    const char* name;
    QString text;
    QString shown;
    friend void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }
};

class FormattedOutputPlainTest : public FormattedOutputViewTest, public ::testing::WithParamInterface<PlainCase> {};

TEST_P(FormattedOutputPlainTest, ShowsTheTextPlainWhenThereAreNoBlocks) {
    FormattedOutputView view({.text = GetParam().text});
    EXPECT_EQ(view.blockViewCount(), 0);
    EXPECT_FALSE(view.plainText()->isHidden());
    EXPECT_EQ(view.plainText()->text(), GetParam().shown);
    EXPECT_EQ(view.plainText()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(view.plainText()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

INSTANTIATE_TEST_SUITE_P(Table, FormattedOutputPlainTest,
                         ::testing::Values(PlainCase{"Empty", "", "No output yet."},
                                           PlainCase{"WhiteSpaceOnly", QStringLiteral(" \n\uFEFF\u00A0"), "No output yet."},
                                           PlainCase{"RuleAlone", "---", "---"},
                                           PlainCase{"SeparatorRowsAlone", " | --- | :-: |\n", " | --- | :-: |\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Backend text never becomes mark-up: tags and entities in any kind of block are drawn as
// typed, and nothing in the result is an anchor or an image.
TEST_F(FormattedOutputViewTest, EscapesBackendTextInEveryBlockKind) {
    const QString hostile = QStringLiteral("<img src=x onerror=alert(1)> &amp; <a href=\"http://e.test\">go</a>");
    const QString text = "# " + hostile + "\n\n" + hostile + "\n\n- " + hostile + "\n\n```\n" + hostile +
                         "\n```\n\n> " + hostile + "\n\n| " + hostile + " |\n| " + hostile + " |";
    FormattedOutputView view({.text = text});
    ASSERT_EQ(view.blockViewCount(), 6);

    const QList<FormattedTextLabel*> selectable = selectableTexts(view);
    QList<const QWidget*> texts(selectable.begin(), selectable.end());
    const FormattedTableView* table = view.blockView(5)->table();
    ASSERT_NE(table, nullptr);
    for (const QLabel* cell : {table->cell(0, 0), table->cell(1, 0)}) {
        EXPECT_EQ(cell->textFormat(), Qt::RichText);
        texts << cell;
    }
    ASSERT_EQ(texts.size(), 7);
    for (const QWidget* text : texts) {
        EXPECT_EQ(rendered(text), hostile) << drawnHtml(text).toStdString();
        for (const Fragment& f : fragments(text)) {
            EXPECT_FALSE(f.format.isAnchor());
            EXPECT_FALSE(f.format.isImageFormat());
        }
    }
}

TEST_F(FormattedOutputViewTest, ShowsLinksUnderlinedButNeverAsAnchors) {
    FormattedOutputView view({.text = "see [the docs](http://example.test/a?b=1) now"});
    const FormattedTextLabel* label = selectableTexts(view).value(0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(rendered(label), "see the docs now");
    bool underlined = false;
    for (const Fragment& f : fragments(label)) {
        EXPECT_FALSE(f.format.isAnchor());
        if (f.text == "the docs") underlined = f.format.fontUnderline();
    }
    EXPECT_TRUE(underlined);
}

TEST_F(FormattedOutputViewTest, DrawsInlineMarksAndTitles) {
    FormattedOutputView view({.text = "**b** *i* `c`\n\nKey point:   the rest"});
    const QList<FormattedTextLabel*> labels = selectableTexts(view);
    ASSERT_EQ(labels.size(), 2);

    std::map<QString, QTextCharFormat> marks;
    for (const Fragment& f : fragments(labels[0])) marks[f.text] = f.format;
    EXPECT_EQ(marks["b"].fontWeight(), 700);
    EXPECT_TRUE(marks["i"].fontItalic());
    EXPECT_EQ(marks["c"].background().color().alpha(), 0x1F);
    EXPECT_EQ(marks["c"].background().color().rgb() & 0xFFFFFF, 0u);
    EXPECT_FALSE(marks["c"].fontFamilies().toStringList().isEmpty());

    const std::vector<Fragment> title = fragments(labels[1]);
    ASSERT_EQ(title.size(), 2u);
    EXPECT_EQ(title[0].text, "Key point");
    EXPECT_EQ(title[0].format.fontWeight(), 700);
    EXPECT_EQ(title[1].text, ": the rest");
}

// Code is shown verbatim (markers kept, no marks applied) in a monospace family with taller
// lines; a quote is drawn in italics with its marks applied.
TEST_F(FormattedOutputViewTest, DrawsCodeVerbatimAndQuotesInItalics) {
    FormattedOutputView view({.text = "```\n**not bold** `x`\n  indented\n```\n\n> a **bold** word"});
    ASSERT_EQ(view.blockViewCount(), 2);
    const FormattedTextLabel* code = view.blockView(0)->selectableTexts().value(0);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(rendered(code), "**not bold** `x`\n  indented");
    for (const Fragment& f : fragments(code)) EXPECT_NE(f.format.fontWeight(), 700);
    EXPECT_EQ(QFontInfo(code->font()).fixedPitch(), QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).fixedPitch());
    ASSERT_EQ(code->document()->blockCount(), 2);
    for (QTextBlock line = code->document()->begin(); line.isValid(); line = line.next()) {
        EXPECT_EQ(line.blockFormat().lineHeightType(), static_cast<int>(QTextBlockFormat::ProportionalHeight));
        EXPECT_EQ(line.blockFormat().lineHeight(), FormattedBlockView::kCodeLineHeightPercent);
    }

    const FormattedTextLabel* quote = view.blockView(1)->selectableTexts().value(0);
    ASSERT_NE(quote, nullptr);
    EXPECT_TRUE(quote->font().italic());
    EXPECT_EQ(rendered(quote), "a bold word");
}

// A code line too long for the panel wraps; its continuation lines start under the line's own
// first character, not at the left edge, whether the text came whole or delta by delta.
class CodeWrapTest : public FormattedOutputViewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CodeWrapTest, AWrappedCodeLineContinuesAtItsIndent) {
    const QString text = QStringLiteral(
        "```\nfirst_line_without_indent(a, b, c) + more_words_to_wrap(d, e, f)\n"
        "    return compute(alpha, beta) + compute(gamma, delta) + compute(epsilon, zeta)\n"
        "\tdone(tab, indented, line, that, wraps, as, well, over, the, edge)\n```");
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    const bool streamed = GetParam();
    auto* view = new FormattedOutputView({.text = streamed ? QString() : text});
    if (streamed) {
        for (qsizetype at = 0; at < text.size(); at += 7) view->appendText(QStringView(text).sliced(at, std::min<qsizetype>(7, text.size() - at)));
    }
    column->addWidget(view);
    host.setFixedWidth(240);
    host.show();
    QApplication::processEvents();
    ASSERT_EQ(view->blockViewCount(), 1);
    const FormattedTextLabel* code = view->blockView(0)->selectableTexts().value(0);
    ASSERT_NE(code, nullptr);
    const QTextDocument* document = code->document();
    ASSERT_EQ(document->blockCount(), 3);
    struct Expected {
        int block;
        int indentChars;  // where the text after the indent starts
    };
    for (const Expected& e : {Expected{0, 0}, Expected{1, 4}, Expected{2, 1}}) {
        const QTextBlock block = document->findBlockByNumber(e.block);
        const QTextLayout* layout = block.layout();
        ASSERT_GE(layout->lineCount(), 2) << "line " << e.block << " should wrap at this width";
        const double firstX = layout->position().x() + layout->lineAt(0).x();
        const double textX = layout->position().x() + layout->lineAt(0).cursorToX(e.indentChars);
        EXPECT_NEAR(firstX, 0.0, 0.5) << "line " << e.block << " starts at the edge";
        if (e.indentChars > 0) {
            EXPECT_GT(textX, 1.0);
        }
        for (int i = 1; i < layout->lineCount(); ++i) {
            EXPECT_NEAR(layout->position().x() + layout->lineAt(i).x(), textX, 0.5)
                << "line " << e.block << ", continuation " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WholeAndStreamed, CodeWrapTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Streamed") : std::string("Whole"); });

// Each heading, paragraph, item, code block and quote is its own selectable text: selecting
// all of one gives exactly its text, and copying it puts only that on the clipboard.
TEST_F(FormattedOutputViewTest, SelectsAndCopiesOneBlockAtATime) {
    FormattedOutputView view({.text = "# Title\n\nFirst paragraph.\n\n- one\n- two\n\n```\n  code\n```\n\n> quoted\n\n"
                                      "| h1 | h2 |\n| c1 | c2 |"});
    view.resize(400, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const QList<FormattedTextLabel*> labels = selectableTexts(view);
    const QStringList expected = {"Title", "First paragraph.", "one", "two", "  code", "quoted"};
    ASSERT_EQ(labels.size(), expected.size());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        FormattedTextLabel* label = labels[i];
        label->setSelection(0, static_cast<int>(rendered(label).size()));
        EXPECT_EQ(label->selectedText(), expected[i]);
        // One selection at a time: selecting here cleared the one before.
        for (qsizetype j = 0; j < labels.size(); ++j) {
            if (j != i) {
                EXPECT_FALSE(labels[j]->hasSelectedText()) << i << " and " << j;
            }
        }
    }

    // Assistive technology reads each text as a static text.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(labels[i]);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::StaticText);
        EXPECT_EQ(accessible->text(QAccessible::Name), expected[i]);
    }

    QApplication::clipboard()->clear();
    labels[1]->setFocus();
    labels[1]->setSelection(0, 5);
    QTest::keyClick(labels[1], Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "First");

    for (const QLabel* marker : view.blockView(2)->markers()) {
        EXPECT_EQ(marker->textInteractionFlags(), Qt::NoTextInteraction);
    }
    const FormattedTableView* table = view.blockView(5)->table();
    ASSERT_NE(table, nullptr);
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            EXPECT_EQ(table->cell(r, c)->textInteractionFlags(), Qt::NoTextInteraction);
        }
    }
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = {}) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// The point in the middle of the first line of `label` at text position `position`.
QPoint pointAt(const FormattedTextLabel* label, int position) {
    const QTextLine line = label->document()->begin().layout()->lineAt(0);
    return {static_cast<int>(std::lround(line.cursorToX(position))), static_cast<int>(line.y() + line.height() / 2)};
}

// A drag selects what it passes over, a double click a word, the press after it the paragraph,
// a shift press extends; the context menu copies and selects all; a selection started in one
// text clears the other's.
TEST_F(FormattedOutputViewTest, SelectsWithTheMouse) {
    FormattedOutputView view({.text = "alpha beta gamma\n\nsecond paragraph"});
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QList<FormattedTextLabel*> labels = selectableTexts(view);
    ASSERT_EQ(labels.size(), 2);
    FormattedTextLabel* first = labels[0];

    sendMouse(first, QEvent::MouseButtonPress, pointAt(first, 0), Qt::LeftButton);
    sendMouse(first, QEvent::MouseMove, pointAt(first, 3), Qt::LeftButton);
    sendMouse(first, QEvent::MouseMove, pointAt(first, 5), Qt::LeftButton);
    sendMouse(first, QEvent::MouseButtonRelease, pointAt(first, 5), Qt::NoButton);
    EXPECT_EQ(first->selectedText(), "alpha");

    sendMouse(first, QEvent::MouseButtonPress, pointAt(first, 17), Qt::LeftButton, Qt::ShiftModifier);
    sendMouse(first, QEvent::MouseButtonRelease, pointAt(first, 17), Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(first->selectedText(), "alpha beta gamma");

    const QPoint beta = pointAt(first, 8);
    sendMouse(first, QEvent::MouseButtonPress, beta, Qt::LeftButton);
    sendMouse(first, QEvent::MouseButtonRelease, beta, Qt::NoButton);
    sendMouse(first, QEvent::MouseButtonDblClick, beta, Qt::LeftButton);
    sendMouse(first, QEvent::MouseButtonRelease, beta, Qt::NoButton);
    EXPECT_EQ(first->selectedText(), "beta");
    sendMouse(first, QEvent::MouseButtonPress, beta, Qt::LeftButton);
    sendMouse(first, QEvent::MouseButtonRelease, beta, Qt::NoButton);
    EXPECT_EQ(first->selectedText(), "alpha beta gamma");

    const std::unique_ptr<PanelMenu> menu(first->createContextMenu());
    QAction* copy = menu->findChild<QAction*>("copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isEnabled());
    QApplication::clipboard()->clear();
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha beta gamma");

    FormattedTextLabel* second = labels[1];
    sendMouse(second, QEvent::MouseButtonPress, pointAt(second, 0), Qt::LeftButton);
    sendMouse(second, QEvent::MouseMove, pointAt(second, 6), Qt::LeftButton);
    sendMouse(second, QEvent::MouseButtonRelease, pointAt(second, 6), Qt::NoButton);
    EXPECT_EQ(second->selectedText(), "second");
    EXPECT_FALSE(first->hasSelectedText());
    EXPECT_FALSE(std::unique_ptr<PanelMenu>(first->createContextMenu())->findChild<QAction*>("copy")->isEnabled());

    const std::unique_ptr<PanelMenu> secondMenu(second->createContextMenu());
    secondMenu->findChild<QAction*>("select-all")->trigger();
    EXPECT_EQ(second->selectedText(), "second paragraph");
}

TEST_F(FormattedOutputViewTest, NumbersItemsByPosition) {
    FormattedOutputView view({.text = "7. seven\n3) three\n\n- dot"});
    ASSERT_EQ(view.blockViewCount(), 2);
    QStringList numbers;
    for (const QLabel* marker : view.blockView(0)->markers()) numbers << marker->text();
    EXPECT_EQ(numbers, (QStringList{"1.", "2."}));
    EXPECT_EQ(view.blockView(0)->markers()[0]->width(), FormattedBlockView::kNumberColumnWidth);
    EXPECT_EQ(view.blockView(1)->markers()[0]->text(), QStringLiteral("\u2022  "));
}

// Data rows get exactly as many cells as the header: short rows are padded, long rows cut.
TEST_F(FormattedOutputViewTest, PadsAndCutsTableRowsToTheHeader) {
    FormattedOutputView view({.text = "| A | B |\n|---|---|\n| one |\n| x | y | z |"});
    view.show();
    const FormattedTableView* table = view.blockView(0)->table();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 3);
    ASSERT_EQ(table->columnCount(), 2);
    const QList<QStringList> expected = {{"A", "B"}, {"one", ""}, {"x", "y"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c) EXPECT_EQ(rendered(table->cell(r, c)), expected[r][c]) << r << "," << c;
    }
    EXPECT_EQ(table->cell(3, 0), nullptr);
    EXPECT_FALSE(drawnTexts(view).contains("z"));
    EXPECT_EQ(table->cell(0, 0)->font().weight(), 700);
    EXPECT_EQ(table->cell(1, 0)->font().weight(), 400);
}

// A table that streams in: after every delta its cells show what a fresh view of the text so far
// shows, and while it stays a table the cells already there stay.
TEST_F(FormattedOutputViewTest, StreamedTableShowsWhatAFreshOneShowsAndKeepsItsCells) {
    const QString table = QStringLiteral("| Measure | Group **A** | B |\n|---|---|---|\n| one | 1 | 2 |\n| two |");
    FormattedOutputView view;
    const QLabel* firstCell = nullptr;
    for (qsizetype at = 0; at < table.size(); ++at) {
        view.appendText(QStringView(table).sliced(at, 1));
        const FormattedOutputView fresh({.text = view.text()});
        ASSERT_EQ(view.blockViewCount(), fresh.blockViewCount());
        if (view.blockViewCount() == 0) continue;
        const FormattedTableView* streamed = view.blockView(0)->table();
        const FormattedTableView* whole = fresh.blockView(0)->table();
        if (!streamed || !whole) {
            ASSERT_EQ(streamed, whole) << "after " << at;
            // Not a table (yet): a header row begun with a pipe reads as a paragraph for a while.
            firstCell = nullptr;
            continue;
        }
        ASSERT_EQ(streamed->rowCount(), whole->rowCount()) << "after " << at;
        ASSERT_EQ(streamed->columnCount(), whole->columnCount()) << "after " << at;
        for (int r = 0; r < whole->rowCount(); ++r) {
            for (int c = 0; c < whole->columnCount(); ++c) {
                ASSERT_EQ(rendered(streamed->cell(r, c)), rendered(whole->cell(r, c))) << r << "," << c << " after " << at;
                ASSERT_EQ(streamed->cell(r, c)->font().weight(), whole->cell(r, c)->font().weight());
            }
        }
        if (!firstCell) firstCell = streamed->cell(0, 0);
        ASSERT_EQ(streamed->cell(0, 0), firstCell) << "after " << at;
    }
    EXPECT_NE(firstCell, nullptr);
}

TEST_F(FormattedOutputViewTest, ScrollsWideTablesSideways) {
    const QString wide = "| " + QStringList(12, "a long column heading").join(" | ") + " |\n| x |";
    FormattedOutputView view({.text = "Intro\n\n" + wide});
    view.resize(240, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    FormattedTableView* table = view.blockView(1)->table();
    ASSERT_NE(table, nullptr);
    EXPECT_LE(table->width(), view.width());
    EXPECT_GT(table->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(FormattedOutputViewTest, PutsWiderGapsBeforeHeadings) {
    FormattedOutputView view({.text = "para\n# Head\nmore"});
    ASSERT_EQ(view.blockViewCount(), 3);
    EXPECT_EQ(view.blockView(0)->layout()->contentsMargins().top(), 0);
    EXPECT_EQ(view.blockView(1)->layout()->contentsMargins().top(), FormattedOutputView::kHeadingGap);
    EXPECT_EQ(view.blockView(2)->layout()->contentsMargins().top(), FormattedOutputView::kBlockGap);
}

TEST_F(FormattedOutputViewTest, GrowsWithItsContentUpToMaxHeight) {
    QString longText;
    for (int i = 0; i < 40; ++i) longText += QStringLiteral("Paragraph %1 of a long answer.\n\n").arg(i);
    FormattedOutputView bounded({.text = longText, .maxHeight = 140.0, .padding = QMargins(10, 10, 10, 10), .framed = true});
    FormattedOutputView unbounded({.text = longText});
    FormattedOutputView shortView({.text = "One line.", .maxHeight = 140.0});
    for (FormattedOutputView* view : {&bounded, &unbounded, &shortView}) {
        view->resize(300, 100);
        view->show();
    }
    QApplication::processEvents();
    EXPECT_LE(bounded.sizeHint().height(), 140 + 2);
    EXPECT_GT(unbounded.sizeHint().height(), 400);
    EXPECT_LT(shortView.sizeHint().height(), 60);
}

// Every block gets the height its text needs at the width it is given, whether the text came
// whole or in deltas and whether the content needs the scroll bar or not.
TEST_F(FormattedOutputViewTest, GivesEveryBlockTheHeightItsTextNeeds) {
    QString text;
    for (int i = 0; i < 8; ++i) {
        text += QStringLiteral("## Part %1\nA paragraph long enough to wrap over more than one line in a narrow "
                               "panel, so that its height depends on its width.\n\n- item one that also wraps "
                               "when the panel is narrow\n- two\n\n| a | b | c |\n| 1 | 2 | 3 |\n\n")
                    .arg(i);
    }
    QWidget panel;
    Theme::current().applyTo(&panel);
    auto* layout = new QVBoxLayout(&panel);
    auto* whole = new FormattedOutputView({.text = text}, &panel);
    auto* streamed = new FormattedOutputView(&panel);
    layout->addWidget(whole);
    layout->addWidget(streamed);
    panel.resize(300, 700);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    for (qsizetype at = 0; at < text.size(); at += 64) {
        streamed->appendText(QStringView(text).sliced(at, std::min<qsizetype>(64, text.size() - at)));
        QApplication::processEvents();
    }
    // Layout requests travel up one widget per round of the event loop.
    for (int round = 0; round < 4; ++round) QApplication::processEvents();
    for (const FormattedOutputView* view : {whole, streamed}) {
        ASSERT_EQ(view->blockViewCount(), 32);
        for (qsizetype i = 0; i < view->blockViewCount(); ++i) {
            const FormattedBlockView* block = view->blockView(i);
            const char* name = view == whole ? "whole" : "streamed";
            EXPECT_EQ(block->height(), block->heightForWidth(block->width())) << name << " block " << i;
            for (const FormattedTextLabel* label : block->selectableTexts()) {
                EXPECT_EQ(label->height(), label->heightForWidth(label->width())) << name << " block " << i;
            }
        }
    }
}

TEST_F(FormattedOutputViewTest, FollowsTheThemesTextScale) {
    FormattedOutputView view({.text = "# Head\n\nbody"});
    const QList<FormattedTextLabel*> labels = selectableTexts(view);
    ASSERT_EQ(labels.size(), 2);
    const int before = labels[1]->font().pixelSize();
    Theme::setCurrent(Theme::forBrightness(Brightness::dark, 1.5));
    EXPECT_EQ(labels[1]->font().pixelSize(), std::lround(Theme::current().text().bodySmall.size));
    EXPECT_GT(labels[1]->font().pixelSize(), before);
    EXPECT_EQ(labels[0]->font().weight(), 700);
}

// A view built before it joins its themed panel (as owners build them) draws its texts in the
// theme's colour, not in the application's default black, and follows a later theme change.
TEST_F(FormattedOutputViewTest, DrawsTextInTheThemesColourWhenBuiltBeforeItsPanel) {
    Theme::setCurrent(Theme::forBrightness(Brightness::dark, 1.0));
    auto* view = new FormattedOutputView({.text = "# Head\n\nbody\n\n- item\n\n| a |\n| b |"});
    view->ensurePolished();
    for (QWidget* widget : view->findChildren<QWidget*>()) widget->ensurePolished();
    QWidget panel;
    Theme::current().applyTo(&panel);
    auto* layout = new QVBoxLayout(&panel);
    layout->addWidget(view);
    panel.show();
    QApplication::processEvents();

    const auto texts = [&] {
        const QList<FormattedTextLabel*> selectable = selectableTexts(*view);
        QList<const QWidget*> all(selectable.begin(), selectable.end());
        for (const QLabel* marker : view->blockView(2)->markers()) all << marker;
        all << view->blockView(3)->table()->cell(0, 0) << view->plainText();
        return all;
    };
    for (const QWidget* label : texts()) {
        EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::current().colors().onSurface)
            << rendered(label).toStdString();
    }
    Theme::setCurrent(Theme::forBrightness(Brightness::light, 1.0));
    QApplication::processEvents();
    for (const QWidget* label : texts()) {
        EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::current().colors().onSurface)
            << rendered(label).toStdString();
    }
}

// The code marks' background, the one colour that is part of a text's document, of every
// selectable text and table cell, in order.
std::vector<QColor> codeMarkColours(const FormattedOutputView& view) {
    std::vector<QColor> colours;
    for (const QWidget* widget : view.findChildren<QWidget*>()) {
        if (!qobject_cast<const QLabel*>(widget) && !qobject_cast<const FormattedTextLabel*>(widget)) continue;
        for (const Fragment& f : fragments(widget)) {
            if (f.format.hasProperty(QTextFormat::BackgroundBrush)) colours.push_back(f.format.background().color());
        }
    }
    return colours;
}

// Each step of a change between light and dark changes colours alone: the texts keep what they
// hold (a selection survives) and end in exactly the colours of a view made in the new theme.
TEST_F(FormattedOutputViewTest, AChangeOfColoursAloneKeepsTheTextsAndEndsInTheNewThemesColours) {
    const QString text = QStringLiteral("# Head\n\nA `code` word\n\n- item with `x`\n\n> quoted `q`\n\n| a | b |\n|---|---|\n| `c` | d |");
    const Theme light = Theme::forBrightness(Brightness::light);
    const Theme dark = Theme::forBrightness(Brightness::dark);
    QWidget panel;
    light.applyTo(&panel);
    auto* layout = new QVBoxLayout(&panel);
    auto* view = new FormattedOutputView({.text = text});
    layout->addWidget(view);
    panel.show();
    QApplication::processEvents();
    FormattedTextLabel* paragraph = view->blockView(1)->selectableTexts().front();
    paragraph->setSelection(2, 4);
    const std::vector<QColor> lightMarks = codeMarkColours(*view);
    ASSERT_EQ(lightMarks.size(), 4u);

    for (int frame = 1; frame <= 12; ++frame) {
        const Theme shown = Theme::lerp(light, dark, frame / 12.0);
        Theme::setCurrent(shown);
        shown.applyTo(&panel);
        QApplication::processEvents();
    }
    EXPECT_EQ(paragraph->selectedText(), "code");
    FormattedOutputView fresh({.text = text});
    EXPECT_EQ(codeMarkColours(*view), codeMarkColours(fresh));
    EXPECT_NE(codeMarkColours(*view), lightMarks);
    for (const QWidget* widget : view->findChildren<QWidget*>()) {
        if (!qobject_cast<const QLabel*>(widget) && !qobject_cast<const FormattedTextLabel*>(widget)) continue;
        EXPECT_EQ(widget->palette().color(QPalette::WindowText), dark.colors().onSurface) << rendered(widget).toStdString();
        EXPECT_EQ(widget->palette().color(QPalette::Highlight), dark.colors().primary) << rendered(widget).toStdString();
    }
}

// The window's style sheet puts back, on every restyle, the palette a text had before its last
// one: a new UI scale after a change of colours must not bring the old colours back.
TEST_F(FormattedOutputViewTest, KeepsTheThemesColoursThroughARestyleAfterAChangeOfColours) {
    QWidget panel;
    Theme::current().applyTo(&panel);
    auto* layout = new QVBoxLayout(&panel);
    auto* view = new FormattedOutputView({.text = "# Head\n\nbody\n\n- item\n\n| a |\n| b |"});
    layout->addWidget(view);
    panel.show();
    QApplication::processEvents();
    Theme::setCurrent(Theme::forBrightness(Brightness::dark, 1.0));
    Theme::current().applyTo(&panel);
    QApplication::processEvents();
    // Scale and colours together, as a theme given whole, then the scale alone.
    for (const Theme& theme : {Theme::forBrightness(Brightness::light, 1.3), Theme::forBrightness(Brightness::light, 1.0)}) {
        Theme::setCurrent(theme);
        theme.applyTo(&panel);
        QApplication::processEvents();
        for (const QWidget* widget : view->findChildren<QWidget*>()) {
            if (!qobject_cast<const QLabel*>(widget) && !qobject_cast<const FormattedTextLabel*>(widget)) continue;
            EXPECT_EQ(widget->palette().color(QPalette::WindowText), theme.colors().onSurface)
                << rendered(widget).toStdString() << " at scale " << theme.uiScale();
        }
    }
}

// A streamed answer: after every delta the view shows exactly the blocks of the text so far, and
// the widgets of blocks that were already complete are the same objects, untouched.
struct UnbrokenCase {
    const char* name;
    QString text;
    QTextOption::WrapMode wrap;
    friend void PrintTo(const UnbrokenCase& c, std::ostream* os) { *os << c.name; }
};

class FormattedOutputUnbrokenTest : public FormattedOutputViewTest,
                                    public ::testing::WithParamInterface<UnbrokenCase> {};

// Word-first wrapping costs the square of a run without a break (100,000 characters took
// seconds); such a run breaks anywhere instead, and every character is still there.
TEST_P(FormattedOutputUnbrokenTest, LongRunsWithoutABreakWrapAnywhereAndKeepEveryCharacter) {
    const UnbrokenCase& c = GetParam();
    FormattedOutputView view({.text = c.text});
    view.resize(360, 400);
    const auto labels = view.findChildren<FormattedTextLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->document()->defaultTextOption().wrapMode(), c.wrap);
    EXPECT_EQ(labels[0]->plainText(), c.text);
    EXPECT_GT(labels[0]->heightForWidth(300), labels[0]->heightForWidth(600));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormattedOutputUnbrokenTest,
    ::testing::Values(UnbrokenCase{"HundredThousandCharacters", QString(100'000, u'x'), QTextOption::WrapAnywhere},
                      UnbrokenCase{"AnAddressAmongWords",
                                   QStringLiteral("See https://example.org/") + QString(1'500, u'a') +
                                       QStringLiteral(" for more."),
                                   QTextOption::WrapAnywhere},
                      UnbrokenCase{"OrdinaryWords", QStringLiteral("Many short words ").repeated(400).trimmed(),
                                   QTextOption::WrapAtWordBoundaryOrAnywhere}),
    [](const auto& info) { return std::string(info.param.name); });

// A view built with its text before its owner places it is measured at provisional widths
// first; once placed, every text is laid out and sized at the width it is drawn at, whether
// the content needs the scroll bar or not.
TEST_F(FormattedOutputViewTest, FitsItsContentWhenFirstPlaced) {
    for (const qsizetype length : {qsizetype{40}, qsizetype{20'000}}) {
        SCOPED_TRACE(length);
        FormattedOutputView view({.text = QStringLiteral("# Title\n\n") + QString(length, u'x'), .maxHeight = 200.0});
        view.resize(420, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const auto labels = view.findChildren<FormattedTextLabel*>();
        ASSERT_EQ(labels.size(), 2);
        for (const FormattedTextLabel* label : labels) {
            EXPECT_GT(label->width(), 300);
            EXPECT_EQ(label->document()->textWidth(), label->width());
            EXPECT_EQ(label->height(), label->heightForWidth(label->width()));
        }
    }
}

TEST_F(FormattedOutputViewTest, AStreamedRunSwitchesToBreakingAnywhereOnceItGrowsLong) {
    FormattedOutputView view({.text = QStringLiteral("start ")});
    view.resize(360, 400);
    QString text = QStringLiteral("start ");
    for (int i = 0; i < 40; ++i) {
        text += QString(64, u'z');
        view.apply({.text = text});
    }
    const auto labels = view.findChildren<FormattedTextLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->document()->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(labels[0]->plainText(), text);
}

TEST_F(FormattedOutputViewTest, StreamingKeepsTheWidgetsOfCompletedBlocks) {
    QString answer;
    for (int i = 0; i < 6; ++i) {
        answer += QStringLiteral("## Section %1\r\nSome text for section %1 with **bold**.\n\n- point a\n- point b\n\n"
                                 "| k | v |\n|---|---|\n| %1 | x |\n\n```\ncode %1\n```\n")
                      .arg(i);
    }
    FormattedOutputView view;
    view.resize(360, 500);
    view.show();

    struct Seen {
        FormattedBlockView* view;
        QList<FormattedTextLabel*> labels;
        QStringList html;
    };
    std::vector<Seen> seen;
    constexpr qsizetype kDelta = 64;
    for (qsizetype at = 0; at < answer.size(); at += kDelta) {
        view.appendText(QStringView(answer).sliced(at, std::min(kDelta, answer.size() - at)));
        ASSERT_EQ(view.blocks(), parseFormattedBlocks(view.text()));
        ASSERT_EQ(view.blockViewCount(), static_cast<qsizetype>(view.blocks().size()));
        // Blocks before the last two were complete at the previous delta already.
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const auto index = static_cast<qsizetype>(i);
            ASSERT_EQ(view.blockView(index), seen[i].view) << "block " << i << " at " << at;
            ASSERT_EQ(view.blockView(index)->selectableTexts(), seen[i].labels) << "block " << i;
            QStringList html;
            for (const FormattedTextLabel* label : seen[i].labels) html << drawnHtml(label);
            ASSERT_EQ(html, seen[i].html) << "block " << i;
        }
        seen.clear();
        for (qsizetype i = 0; i + 2 < view.blockViewCount(); ++i) {
            Seen s{view.blockView(i), view.blockView(i)->selectableTexts(), {}};
            for (const FormattedTextLabel* label : s.labels) s.html << drawnHtml(label);
            seen.push_back(s);
        }
    }
    EXPECT_EQ(view.text(), answer);
    EXPECT_EQ(view.blockViewCount(), 30);
}

// One run of a label's drawn document with its paragraph's line height, for comparing a text
// drawn as it streamed in with the same text drawn whole.
struct DrawnRun {
    int paragraph = 0;
    QString text;
    QTextCharFormat format;
    qreal lineHeight = 0;
    int lineHeightType = 0;
    bool operator==(const DrawnRun&) const = default;
};

void PrintTo(const DrawnRun& run, std::ostream* os) {
    *os << "paragraph " << run.paragraph << ' ';
    printQuoted(run.text, os);
    *os << " weight " << run.format.fontWeight() << " italic " << run.format.fontItalic() << " underline "
        << run.format.fontUnderline() << " families " << run.format.fontFamilies().toStringList().join(u',').toStdString()
        << " line height " << run.lineHeight;
}

std::vector<std::vector<DrawnRun>> drawnRuns(const FormattedOutputView& view) {
    std::vector<std::vector<DrawnRun>> all;
    for (const FormattedTextLabel* label : selectableTexts(view)) {
        all.push_back(withDrawnDocument(label, [](const QTextDocument& doc) {
            std::vector<DrawnRun> runs;
            for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment f = it.fragment();
                    if (!f.isValid()) continue;
                    runs.push_back({.paragraph = block.blockNumber(),
                                    .text = f.text(),
                                    .format = f.charFormat(),
                                    .lineHeight = block.blockFormat().lineHeight(),
                                    .lineHeightType = block.blockFormat().lineHeightType()});
                }
            }
            return runs;
        }));
    }
    return all;
}

struct StreamCase {
    const char* name;
    QString text;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class FormattedOutputStreamTest : public FormattedOutputViewTest,
                                  public ::testing::WithParamInterface<std::tuple<StreamCase, int>> {};

// Whatever the deltas, and even where a mark or a title closes only later, the view shows after
// every delta exactly what a fresh view of the text so far shows: the same texts, runs, formats
// and paragraphs in every label.
TEST_P(FormattedOutputStreamTest, DrawsEveryDeltaAsAFreshViewOfTheTextSoFar) {
    const QString& answer = std::get<0>(GetParam()).text;
    const qsizetype delta = std::get<1>(GetParam());
    FormattedOutputView view;
    view.resize(360, 500);
    view.show();
    for (qsizetype at = 0; at < answer.size(); at += delta) {
        view.appendText(QStringView(answer).sliced(at, std::min(delta, answer.size() - at)));
        QApplication::processEvents();
        const FormattedOutputView fresh({.text = view.text()});
        ASSERT_EQ(drawnRuns(view), drawnRuns(fresh)) << "after " << (at + delta) << " characters";
        ASSERT_EQ(view.blockViewCount(), fresh.blockViewCount());
    }
    // Replacing the text with a shorter one draws it anew, not on top of what was appended.
    const QString shorter = answer.left(answer.size() / 3);
    view.setText(shorter);
    const FormattedOutputView fresh({.text = shorter});
    EXPECT_EQ(drawnRuns(view), drawnRuns(fresh));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormattedOutputStreamTest,
    ::testing::Combine(
        ::testing::Values(
            StreamCase{"marks", QStringLiteral("A sentence with *some* marks and **bold** text, `code x` and "
                                               "[a link](https://example.test/a) that goes on. Then __more__ and _it_ "
                                               "and a bold **that closes much later, after many words** end.")},
            StreamCase{"unclosed_marks", QStringLiteral("a *b c **d e `f g [h](i j and * lone ** markers _ here")},
            StreamCase{"late_title", QStringLiteral("Key finding: effect sizes were moderate and stable across sites")},
            StreamCase{"blocks", QStringLiteral("# Heading with **bold** words\n\n> quote with *italic*\n> and more "
                                                "quoted text\n\n- item one **b**\n- item two grows\n\n1. first\n2) "
                                                "second item\n\nclosing words")},
            StreamCase{"code", QStringLiteral("```python\n    value_1 = compute(x)\n\n  indented <&> \"q\" **no**\n"
                                              "last line\n```\n\nafter the code")},
            StreamCase{"unclosed_code", QStringLiteral("```\nline one\n  line two\n\n\nline five <b>x</b>")},
            StreamCase{"escapes_and_spaces",
                       QStringLiteral("<b>not html</b> &amp; text,  two  spaces,\ta tab,\u00a0a no-break space "
                                      "and \u2003 an em space")}),
        ::testing::Values(1, 7, 64)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_by_" + std::to_string(std::get<1>(info.param));
    });

// One drawn line of a text: where it stands and what it shows.
struct DrawnLine {
    qreal y = 0;
    qreal height = 0;
    QString text;
    bool operator==(const DrawnLine&) const = default;
};

void PrintTo(const DrawnLine& line, std::ostream* os) {
    *os << "at " << line.y << " (" << line.height << " tall) ";
    printQuoted(line.text, os);
}

std::vector<DrawnLine> drawnLines(FormattedTextLabel* label) {
    // What a paint draws: the document laid out at the label's width.
    label->repaint();
    std::vector<DrawnLine> lines;
    const QTextDocument* doc = label->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const qreal top = doc->documentLayout()->blockBoundingRect(block).top();
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.push_back({top + line.y(), line.height(), block.text().mid(line.textStart(), line.textLength())});
        }
    }
    return lines;
}

// A paragraph far longer than the length at which a streamed paragraph is cut: after every
// delta it is drawn line for line where a fresh view draws it, and its text, selection and copy
// are the paragraph's, whatever pieces the document holds; a new width joins the pieces again.
TEST_F(FormattedOutputViewTest, StreamsALongParagraphLineForLineAsAFreshView) {
    QString answer;
    for (int i = 0; answer.size() < 4 * FormattedTextLabel::kCutLength; ++i) {
        answer += QStringLiteral("Sentence %1 of one long paragraph with **bold** and `code` in it. ").arg(i);
    }
    answer += QStringLiteral("\nA second line of it.");
    FormattedOutputView view;
    FormattedOutputView fresh;
    for (FormattedOutputView* v : {&view, &fresh}) {
        v->resize(360, 500);
        v->show();
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    bool cut = false;
    for (qsizetype at = 0; at < answer.size(); at += 97) {
        view.appendText(QStringView(answer).sliced(at, std::min<qsizetype>(97, answer.size() - at)));
        fresh.setText(QString());
        fresh.setText(view.text());
        QApplication::processEvents();
        FormattedTextLabel* streamed = selectableTexts(view).value(0);
        FormattedTextLabel* whole = selectableTexts(fresh).value(0);
        ASSERT_NE(streamed, nullptr);
        ASSERT_NE(whole, nullptr);
        ASSERT_EQ(streamed->width(), whole->width());
        ASSERT_EQ(drawnLines(streamed), drawnLines(whole)) << "after " << at << " characters";
        ASSERT_EQ(streamed->plainText(), whole->plainText());
        ASSERT_EQ(streamed->height(), whole->height());
        cut = cut || streamed->document()->blockCount() > whole->document()->blockCount();
    }
    EXPECT_TRUE(cut) << "the paragraph was never cut, so nothing here was tested";

    FormattedTextLabel* label = selectableTexts(view).value(0);
    const QString text = label->plainText();
    EXPECT_FALSE(text.contains(u'\n') && text.indexOf(u'\n') < text.indexOf(QStringLiteral("A second line")) - 1);
    label->selectAll();
    EXPECT_EQ(label->selectedText(), text);
    label->setSelection(10, 2000);
    EXPECT_EQ(label->selectedText(), text.mid(10, 2000));
    QApplication::clipboard()->clear();
    label->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), text.mid(10, 2000));

    const int before = label->document()->blockCount();
    // The block list measures its blocks at a new width as it places them, and the heights it
    // learns travel up one widget per round of the event loop.
    view.resize(300, 500);
    for (int round = 0; round < 4; ++round) QApplication::processEvents();
    fresh.resize(300, 500);
    for (int round = 0; round < 4; ++round) QApplication::processEvents();
    EXPECT_LT(label->document()->blockCount(), before);
    EXPECT_EQ(drawnLines(label), drawnLines(selectableTexts(fresh).value(0)));
    EXPECT_EQ(label->selectedText(), text.mid(10, 2000));
}

// A streamed answer is painted delta by delta, each time only what changed: what is on screen
// at the end must be what a full repaint of the window shows, with no stale line, border or
// corner left behind, in a bounded framed view, in one as tall as its content and in one of a
// fixed size.
TEST_F(FormattedOutputViewTest, PaintsOnlyWhatChangedAndLeavesNothingStale) {
    QString answer = QStringLiteral("# Findings\n\n");
    for (int i = 0; i < 30; ++i) answer += QStringLiteral("A long paragraph with *marks* and `code` that wraps, part %1. ").arg(i);
    answer += QStringLiteral("\n\n```\n");
    for (int i = 0; i < 8; ++i) answer += QStringLiteral("line_%1 = step(line_%1)\n").arg(i);
    answer += QStringLiteral("```\n\n> a quote that grows over more than one line of the narrow panel\n\n"
                             "- one\n- two grows too\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nThe end.");
    QWidget panel;
    Theme::current().applyTo(&panel);
    auto* layout = new QVBoxLayout(&panel);
    auto* bounded = new FormattedOutputView({.maxHeight = 260.0, .padding = QMargins(10, 10, 10, 10), .framed = true}, &panel);
    auto* tall = new FormattedOutputView({.padding = QMargins(4, 4, 4, 4), .framed = true}, &panel);
    // Of a size of its own, so only its texts repaint as they grow, never the whole view.
    auto* fixed = new FormattedOutputView(&panel);
    fixed->setFixedHeight(420);
    layout->addWidget(bounded);
    layout->addWidget(tall);
    layout->addWidget(fixed);
    layout->addStretch();
    panel.resize(380, 1800);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const auto onScreen = [&] { return panel.screen()->grabWindow(panel.winId()).toImage(); };
    // Short deltas, so words often grow across them and move down to the next line.
    for (qsizetype at = 0; at < answer.size(); at += 5) {
        const QStringView delta = QStringView(answer).sliced(at, std::min<qsizetype>(5, answer.size() - at));
        for (FormattedOutputView* view : {bounded, tall, fixed}) view->appendText(delta);
        QApplication::processEvents();
    }
    for (int round = 0; round < 4; ++round) QApplication::processEvents();
    const QImage streamed = onScreen();
    panel.repaint();
    const QImage whole = onScreen();
    ASSERT_EQ(streamed.size(), whole.size());
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) differing += streamed.pixel(x, y) != whole.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(whole.isNull());
}

TEST_F(FormattedOutputViewTest, GrowingListKeepsItsEarlierItems) {
    FormattedOutputView view({.text = "- first\n"});
    FormattedBlockView* list = view.blockView(0);
    FormattedTextLabel* first = list->selectableTexts().value(0);
    ASSERT_NE(first, nullptr);

    view.setText("- first\n- sec");
    view.setText("- first\n- second\n- third");
    ASSERT_EQ(view.blockView(0), list);
    const QList<FormattedTextLabel*> items = list->selectableTexts();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], first);
    EXPECT_EQ(rendered(items[1]), "second");
    EXPECT_EQ(rendered(items[2]), "third");
}

// A whole new text that shares its first blocks with the one shown keeps their views.
TEST_F(FormattedOutputViewTest, NewTextReusesTheViewsOfEqualBlocks) {
    FormattedOutputView view({.text = "# Same\n\nsame paragraph\n\nold ending"});
    FormattedBlockView* heading = view.blockView(0);
    FormattedTextLabel* paragraph = view.blockView(1)->selectableTexts().value(0);

    view.setText("# Same\n\nsame paragraph\n\n- new list");
    EXPECT_EQ(view.blockView(0), heading);
    EXPECT_EQ(view.blockView(1)->selectableTexts().value(0), paragraph);
    EXPECT_EQ(view.blocks(), parseFormattedBlocks(u"# Same\n\nsame paragraph\n\n- new list"));
    EXPECT_EQ(view.blockView(2)->markers().size(), 1);

    view.setText("");
    EXPECT_EQ(view.blockViewCount(), 0);
    EXPECT_EQ(view.plainText()->text(), "No output yet.");
}

// A result in a window: a view that scrolls itself (at most 300 tall) or one as tall as its
// content in a pane that scrolls, and the bar and viewport that scroll it.
struct ResultWindow {
    ResultWindow(const QString& text, bool inPane) : inPane(inPane) {
        pane.setWidgetResizable(true);
        auto* content = new QWidget;
        Theme::current().applyTo(content);
        auto* layout = new QVBoxLayout(content);
        FormattedOutputView::Fields fields{.text = text};
        if (!inPane) fields.maxHeight = 300.0;
        view = new FormattedOutputView(fields, content);
        layout->addWidget(view);
        layout->addStretch();
        pane.setWidget(content);
        pane.resize(400, 500);
        pane.show();
    }
    QScrollArea* area() { return inPane ? &pane : view->findChild<FormattedOutputScrollArea*>(); }
    QScrollBar* bar() { return area()->verticalScrollBar(); }
    QWidget* viewport() { return area()->viewport(); }

    QScrollArea pane;
    FormattedOutputView* view = nullptr;
    bool inPane;
};

// A result far longer than any screen, as a view that scrolls itself, as one as tall as its
// content in a pane that scrolls, and streamed section by section: only the blocks in and near
// view are widgets; scrolling to the end shows the last block; a selection stays with its block
// while it is scrolled away; the text shown stays whole.
struct LongResultCase {
    const char* name;
    bool inPane;
    bool streamed;
};

class FormattedOutputLongResultTest : public FormattedOutputViewTest,
                                      public ::testing::WithParamInterface<LongResultCase> {};

TEST_P(FormattedOutputLongResultTest, MakesViewsOnlyForTheBlocksInViewAndReachesTheEnd) {
    constexpr int kSections = 1'000;
    constexpr qsizetype kMostViews = 200;
    QString text;
    for (int i = 0; i < kSections; ++i) {
        text += QStringLiteral("## Section %1\nParagraph %1 of a long answer.\n\n- item %1\n\n").arg(i);
    }
    const LongResultCase& c = GetParam();
    ResultWindow window(c.streamed ? QString() : text, c.inPane);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.pane));
    FormattedOutputView* view = window.view;
    if (c.streamed) {
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype end = text.indexOf(u'#', at + 1);
            const qsizetype next = end < 0 ? text.size() : end;
            view->appendText(QStringView(text).sliced(at, next - at));
            at = next;
        }
    }
    const auto settle = [] {
        for (int round = 0; round < 6; ++round) QApplication::processEvents();
    };
    settle();
    const auto views = [&] { return static_cast<qsizetype>(view->findChildren<FormattedBlockView*>().size()); };
    ASSERT_EQ(view->blocks().size(), std::size_t{3 * kSections});
    EXPECT_LE(views(), kMostViews);
    EXPECT_LE(view->blockViewCount(), kMostViews);
    ASSERT_NE(view->blockView(1), nullptr);
    QPointer<FormattedTextLabel> selected = view->blockView(1)->selectableTexts().value(0);
    ASSERT_FALSE(selected.isNull());
    selected->setSelection(0, 9);

    QScrollBar* bar = window.bar();
    QWidget* viewport = window.viewport();
    const auto last = static_cast<qsizetype>(view->blocks().size()) - 1;
    for (int round = 0; round < 20 && (bar->value() != bar->maximum() || !view->blockView(last)); ++round) {
        bar->setValue(bar->maximum());
        settle();
    }
    EXPECT_LE(views(), kMostViews);
    const FormattedBlockView* end = view->blockView(last);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->selectableTexts().size(), 1);
    EXPECT_EQ(end->selectableTexts()[0]->plainText(), QStringLiteral("item %1").arg(kSections - 1));
    const QRect shown(end->mapTo(viewport, QPoint(0, 0)), end->size());
    EXPECT_TRUE(viewport->rect().contains(shown)) << shown.y() << " in " << viewport->height();
    EXPECT_EQ(view->blockView(0), nullptr);

    // The selection went along with its block, and copies from there.
    ASSERT_FALSE(selected.isNull());
    EXPECT_EQ(selected->selectedText(), "Paragraph");
    QApplication::clipboard()->clear();
    selected->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "Paragraph");
    EXPECT_EQ(view->text(), text);

    bar->setValue(0);
    settle();
    ASSERT_NE(view->blockView(0), nullptr);
    EXPECT_EQ(view->blockView(0)->selectableTexts().value(0)->plainText(), "Section 0");
    EXPECT_TRUE(viewport->rect().contains(view->blockView(0)->mapTo(viewport, QPoint(0, 0))));
}

INSTANTIATE_TEST_SUITE_P(Table, FormattedOutputLongResultTest,
                         ::testing::Values(LongResultCase{"ScrollsItself", false, false},
                                           LongResultCase{"InAPaneThatScrolls", true, false},
                                           LongResultCase{"Streamed", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One block of megabytes (a paragraph, a code block, a list, a table), and a result of two
// million lines, far taller than a widget may be: what is laid out stays about a few screens of
// text, the text kept is the whole, and scrolling to the end shows the block's last line there.
struct HugeBlockCase {
    const char* name;
    // The text of `count` repeats of `part` (given its position), between `head` and `tail`.
    QString head;
    QString part;
    int count;
    QString tail;
    // The text drawn last, and whether the result is in a pane that scrolls.
    QString last;
    bool inPane;
};

class FormattedOutputHugeBlockTest : public FormattedOutputViewTest,
                                     public ::testing::WithParamInterface<HugeBlockCase> {};

// Characters of every text the view holds laid out, selectable or not.
qsizetype laidOutCharacters(const QWidget& view) {
    qsizetype characters = 0;
    for (const FormattedTextLabel* text : view.findChildren<FormattedTextLabel*>()) {
        characters += text->document()->characterCount();
    }
    for (const QLabel* label : view.findChildren<QLabel*>()) characters += label->text().size();
    return characters;
}

TEST_P(FormattedOutputHugeBlockTest, LaysOutOnlyWhatIsNearViewAndScrollsToTheEnd) {
    constexpr qsizetype kMostLaidOut = 100'000;
    const HugeBlockCase& c = GetParam();
    QString text = c.head;
    for (int i = 1; i <= c.count; ++i) text += c.part.arg(i);
    text += c.tail;

    ResultWindow window(text, c.inPane);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.pane));
    FormattedOutputView* view = window.view;
    const auto settle = [] {
        for (int round = 0; round < 6; ++round) QApplication::processEvents();
    };
    settle();
    ASSERT_EQ(view->blocks().size(), std::size_t{1});
    EXPECT_LE(laidOutCharacters(*view), kMostLaidOut);
    EXPECT_EQ(view->text(), text);
    ASSERT_NE(view->blockView(0), nullptr);

    QScrollBar* bar = window.bar();
    QWidget* viewport = window.viewport();
    // The widget drawing the last text, where the viewport shows it.
    const auto lastShown = [&]() -> const QWidget* {
        for (const QWidget* widget : view->findChildren<QWidget*>()) {
            if (!qobject_cast<const QLabel*>(widget) && !qobject_cast<const FormattedTextLabel*>(widget)) continue;
            if (!widget->isVisibleTo(view) || !rendered(widget).trimmed().endsWith(c.last)) continue;
            const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
            if (viewport->rect().contains(shown.bottomLeft())) return widget;
        }
        return nullptr;
    };
    for (int round = 0; round < 20 && (bar->value() != bar->maximum() || !lastShown()); ++round) {
        bar->setValue(bar->maximum());
        settle();
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_NE(lastShown(), nullptr);
    EXPECT_LE(laidOutCharacters(*view), kMostLaidOut);
    EXPECT_EQ(view->blockView(0), nullptr);

    bar->setValue(0);
    settle();
    ASSERT_NE(view->blockView(0), nullptr);
    EXPECT_TRUE(viewport->rect().contains(view->blockView(0)->mapTo(viewport, QPoint(0, 0))));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormattedOutputHugeBlockTest,
    ::testing::Values(
        HugeBlockCase{"Paragraph", "", "word%1 ", 600'000, "", "word600000", false},
        HugeBlockCase{"CodeBlock", "```\n", "line %1 of the code\n", 250'000, "```", "line 250000 of the code", false},
        HugeBlockCase{"NumberedList", "", "1. item %1\n", 100'000, "", "item 100000", false},
        HugeBlockCase{"Table", "| key | value |\n|---|---|\n", "| row %1 | x |\n", 100'000, "", "row 100000", false},
        HugeBlockCase{"TwoMillionLines", "```\n", "%1\n", 2'000'000, "```", "2000000", false},
        HugeBlockCase{"TwoMillionLinesInAPane", "```\n", "%1\n", 2'000'000, "```", "2000000", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A mark that opens in one piece of a long paragraph and closes in a later one is drawn as in one
// text: its markers are gone and what it holds is bold; the numbers of a long list go on across
// its pieces.
TEST_F(FormattedOutputViewTest, PiecesOfALongBlockDrawWhatTheWholeBlockWould) {
    QString words;
    for (int i = 0; i < 30'000; ++i) words += QStringLiteral("w%1 ").arg(i);
    FormattedOutputView view({.text = QStringLiteral("**") + words.trimmed() + QStringLiteral("** end")});
    view.resize(400, 2000);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int round = 0; round < 4; ++round) QApplication::processEvents();
    const QList<FormattedTextLabel*> texts = view.findChildren<FormattedTextLabel*>();
    ASSERT_GE(texts.size(), 2);
    for (const FormattedTextLabel* text : texts) {
        if (!text->isVisibleTo(&view)) continue;
        EXPECT_FALSE(text->plainText().contains(u'*'));
        const std::vector<Fragment> runs = fragments(text);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front().format.fontWeight(), QFont::Bold) << runs.front().text.left(20).toStdString();
    }

    QString items;
    for (int i = 0; i < 1'000; ++i) items += QStringLiteral("7. item %1\n").arg(i + 1);
    view.setText(items);
    for (int round = 0; round < 4; ++round) QApplication::processEvents();
    // The markers shown, top to bottom.
    std::map<int, QString> byTop;
    for (const QLabel* marker : view.findChildren<QLabel*>(QStringLiteral("formatted-list-marker"))) {
        if (marker->isVisibleTo(&view)) byTop[marker->mapTo(&view, QPoint(0, 0)).y()] = marker->text();
    }
    QStringList numbers;
    for (const auto& [top, number] : byTop) numbers << number;
    ASSERT_GE(numbers.size(), 100);
    for (qsizetype i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], QStringLiteral("%1.").arg(i + 1));
}

}  // namespace
}  // namespace quillon
