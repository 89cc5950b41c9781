/*
 * Checks that FormattedOutputView turns answer text into block widgets whose drawn result is
 * right: escaping, inline marks, selection, tables, gaps, heights, theme colours and streaming.
 * Assertions go through a few free helpers that walk the view's blocks to their labels and read
 * the document each label draws, because a streamed label's text() is not a dependable record of
 * it. The fixture resets the process-wide theme around each test, so a test may change it freely.
 * The streaming tests feed text in slices and compare the view after each one with a full parse or
 * with a new view of the same text. The others build a view from one text, show it where sizes or
 * focus matter, and inspect the blocks by index.
 */
#include "app/features/floating_ui/widgets/formatted_output_view.h"

#include "app/features/floating_ui/widgets/formatted_output_block_view.h"
#include "app/features/floating_ui/widgets/formatted_output_table_view.h"
#include "app/features/floating_ui/widgets/formatted_output_text_label.h"
#include "app/features/floating_ui/widgets/theme.h"
#include "tests/app/features/floating_ui/widgets/formatted/formatted_test_printers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QVBoxLayout>

#include <map>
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

// The document a label draws: a streamed label's text() may lag behind it.
template <typename Use>
auto withDrawnDocument(const QLabel* label, Use use) {
    // The cast gives null for an ordinary QLabel, and a streamed label may have no document yet.
    // Both cases fall through to parsing text() below.
    if (const auto* streamed = qobject_cast<const FormattedTextLabel*>(label)) {
        if (const QTextDocument* doc = streamed->document()) return use(*doc);
    }
    // This document dies when the function returns, so use must hand back values it has copied
    // out, never a reference, block or iterator into the document.
    QTextDocument doc;
    doc.setHtml(label->text());
    // The cast makes use see the same const type as in the branch above. A generic callable then
    // deduces one return type for both returns, which the auto return type requires.
    return use(static_cast<const QTextDocument&>(doc));
}

// Copies the runs out of the document in drawing order. A run ends where the character format
// changes, so neighbouring words in one format come back as a single fragment.
std::vector<Fragment> fragments(const QLabel* label) {
    return withDrawnDocument(label, [](const QTextDocument& doc) {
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

QString rendered(const QLabel* label) {
    // A plain-text label has to skip the document route: setHtml would read its tags as mark-up
    // and collapse its white space, and the result would differ from what is on screen.
    if (label->textFormat() == Qt::PlainText) return label->text();
    return withDrawnDocument(label, [](const QTextDocument& doc) { return doc.toPlainText(); });
}

// Serialises text and formatting together, so comparing two of these strings notices a change in
// either one.
QString drawnHtml(const QLabel* label) {
    return withDrawnDocument(label, [](const QTextDocument& doc) { return doc.toHtml(); });
}

// Every selectable text of the view, in reading order.
QList<QLabel*> selectableTexts(const FormattedOutputView& view) {
    // Table cells are not part of a block's selectableTexts(), so a table adds nothing here and
    // tests fetch its cells through table()->cell().
    QList<QLabel*> all;
    for (qsizetype i = 0; i < view.blockViewCount(); ++i) all += view.blockView(i)->selectableTexts();
    return all;
}

// Every piece of text the view draws, selectable or not.
QStringList drawnTexts(const FormattedOutputView& view) {
    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        // While the view is hidden every label counts. Once it is shown, labels that are
        // themselves hidden inside it, such as an unused placeholder, are left out.
        if (label->isVisibleTo(&view) || !view.isVisible()) texts << rendered(label);
    }
    return texts;
}

class FormattedOutputViewTest : public ::testing::Test {
protected:
    // The current theme is shared by the whole process. Setting it before and after each test
    // keeps a dark or enlarged theme from leaking into the next one, even when an assertion ends a
    // test early.
    void SetUp() override { Theme::setCurrent(Theme::forBrightness(Brightness::light, 1.0)); }
    void TearDown() override { Theme::setCurrent(Theme::forBrightness(Brightness::light, 1.0)); }
};

struct PlainCase {
    // Also becomes the suffix of the generated test name, so it has to be unique in the table and
    // made of letters, digits or underscores.
    const char* name;
    QString text;
    // What the plain label must hold: the placeholder for blank input, otherwise the input itself
    // with nothing trimmed.
    QString shown;
    friend void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }
};

class FormattedOutputPlainTest : public FormattedOutputViewTest, public ::testing::WithParamInterface<PlainCase> {};

// With no blocks the view falls back to its plain label. That label must be in PlainText format,
// so Qt does not guess that the raw text is HTML, and it must stay selectable.
TEST_P(FormattedOutputPlainTest, ShowsTheTextPlainWhenThereAreNoBlocks) {
    FormattedOutputView view({.text = GetParam().text});
    EXPECT_EQ(view.blockViewCount(), 0);
    EXPECT_FALSE(view.plainText()->isHidden());
    EXPECT_EQ(view.plainText()->text(), GetParam().shown);
    EXPECT_EQ(view.plainText()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(view.plainText()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

// A byte order mark and a no-break space count as blank, so that case gets the placeholder. Rules
// and separator rows yield no blocks but are not blank, so they are shown unchanged, down to the
// outer spaces and the final newline.
INSTANTIATE_TEST_SUITE_P(Table, FormattedOutputPlainTest,
                         ::testing::Values(PlainCase{"Empty", "", "No output yet."},
                                           PlainCase{"WhiteSpaceOnly", QStringLiteral(" \n\uFEFF\u00A0"), "No output yet."},
                                           PlainCase{"RuleAlone", "---", "---"},
                                           PlainCase{"SeparatorRowsAlone", " | --- | :-: |\n", " | --- | :-: |\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Backend text never becomes mark-up: tags and entities in any kind of block are drawn as
// typed, and nothing in the result is an anchor or an image.
TEST_F(FormattedOutputViewTest, EscapesBackendTextInEveryBlockKind) {
    // Covers three ways text could turn into mark-up: a tag, an entity and an anchor. If the
    // ampersand were not escaped, &amp; would be drawn as a bare & and the comparison with the
    // input would fail.
    const QString hostile = QStringLiteral("<img src=x onerror=alert(1)> &amp; <a href=\"http://e.test\">go</a>");
    // Puts the same string into a heading, a paragraph, a list item, a code block, a quote and
    // both rows of a table, which makes the six blocks asserted below with the table at index 5.
    const QString text = "# " + hostile + "\n\n" + hostile + "\n\n- " + hostile + "\n\n```\n" + hostile +
                         "\n```\n\n> " + hostile + "\n\n| " + hostile + " |\n| " + hostile + " |";
    FormattedOutputView view({.text = text});
    ASSERT_EQ(view.blockViewCount(), 6);

    QList<QLabel*> labels = selectableTexts(view);
    const FormattedTableView* table = view.blockView(5)->table();
    ASSERT_NE(table, nullptr);
    // Cells are not selectable, so they are added by hand: five labels from the other blocks plus
    // a header cell and a data cell make seven.
    labels << table->cell(0, 0) << table->cell(1, 0);
    ASSERT_EQ(labels.size(), 7);
    for (const QLabel* label : labels) {
        EXPECT_EQ(label->textFormat(), Qt::RichText);
        EXPECT_EQ(rendered(label), hostile) << label->text().toStdString();
        for (const Fragment& f : fragments(label)) {
            EXPECT_FALSE(f.format.isAnchor());
            EXPECT_FALSE(f.format.isImageFormat());
        }
    }
}

TEST_F(FormattedOutputViewTest, ShowsLinksUnderlinedButNeverAsAnchors) {
    FormattedOutputView view({.text = "see [the docs](http://example.test/a?b=1) now"});
    // value(0) gives null on an empty list instead of failing inside Qt, so the assertion on the
    // next line can report a missing label.
    const QLabel* label = selectableTexts(view).value(0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(rendered(label), "see the docs now");
    bool underlined = false;
    for (const Fragment& f : fragments(label)) {
        EXPECT_FALSE(f.format.isAnchor());
        // Matches only if the link text is a run of its own. If the underline spread to the
        // neighbouring words, no fragment would equal "the docs" and underlined would stay false.
        if (f.text == "the docs") underlined = f.format.fontUnderline();
    }
    EXPECT_TRUE(underlined);
    EXPECT_FALSE(label->openExternalLinks());
    EXPECT_FALSE(label->textInteractionFlags() & (Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
}

TEST_F(FormattedOutputViewTest, DrawsInlineMarksAndTitles) {
    FormattedOutputView view({.text = "**b** *i* `c`\n\nKey point:   the rest"});
    const QList<QLabel*> labels = selectableTexts(view);
    ASSERT_EQ(labels.size(), 2);

    // Keyed by run text, so the unformatted spaces between the marks share one entry and overwrite
    // each other. The lookups below work because b, i and c each occur as a run only once.
    std::map<QString, QTextCharFormat> marks;
    for (const Fragment& f : fragments(labels[0])) marks[f.text] = f.format;
    EXPECT_EQ(marks["b"].fontWeight(), 700);
    EXPECT_TRUE(marks["i"].fontItalic());
    // Inline code is drawn on translucent black: alpha 0x1F is 31 of 255, about 12 percent. The
    // next line masks the alpha byte away and checks that the colour part is zero.
    EXPECT_EQ(marks["c"].background().color().alpha(), 0x1F);
    EXPECT_EQ(marks["c"].background().color().rgb() & 0xFFFFFF, 0u);
    EXPECT_FALSE(marks["c"].fontFamilies().toStringList().isEmpty());

    // A short lead-in that ends in a colon becomes a bold title. The colon belongs to the normal
    // run after it, and the three spaces that follow it shrink to one.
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
    const QLabel* code = view.blockView(0)->selectableTexts().value(0);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(rendered(code), "**not bold** `x`\n  indented");
    // The asterisks are still in the text, as checked above. This makes sure they were not applied
    // as bold as well.
    for (const Fragment& f : fragments(code)) EXPECT_NE(f.format.fontWeight(), 700);
    // Compared with what the system's fixed font resolves to rather than with true, so the check
    // also holds on a machine where no monospace font is installed.
    EXPECT_EQ(QFontInfo(code->font()).fixedPitch(), QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).fixedPitch());
    // The line height travels in the label's HTML, not in its font, so the HTML is parsed again to
    // read the block format that Qt derives from it.
    QTextDocument doc;
    doc.setHtml(code->text());
    EXPECT_EQ(doc.begin().blockFormat().lineHeightType(), static_cast<int>(QTextBlockFormat::ProportionalHeight));
    EXPECT_EQ(doc.begin().blockFormat().lineHeight(), FormattedBlockView::kCodeLineHeightPercent);

    const QLabel* quote = view.blockView(1)->selectableTexts().value(0);
    ASSERT_NE(quote, nullptr);
    // The italics of a quote sit on the label's font, not on its runs, which leaves the runs free
    // to carry the quote's own marks.
    EXPECT_TRUE(quote->font().italic());
    EXPECT_EQ(rendered(quote), "a bold word");
}

// Each heading, paragraph, item, code block and quote is its own selectable text: selecting
// all of one gives exactly its text, and copying it puts only that on the clipboard.
TEST_F(FormattedOutputViewTest, SelectsAndCopiesOneBlockAtATime) {
    FormattedOutputView view({.text = "# Title\n\nFirst paragraph.\n\n- one\n- two\n\n```\n  code\n```\n\n> quoted\n\n"
                                      "| h1 | h2 |\n| c1 | c2 |"});
    view.resize(400, 600);
    view.show();
    // The key press further down needs a focused widget in a window that is really on screen, so
    // the test waits for exposure before it touches the labels.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const QList<QLabel*> labels = selectableTexts(view);
    // The code line keeps its two leading spaces, and the table is absent because its cells cannot
    // be selected.
    const QStringList expected = {"Title", "First paragraph.", "one", "two", "  code", "quoted"};
    ASSERT_EQ(labels.size(), expected.size());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QLabel* label = labels[i];
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse) << i;
        // setSelection takes a start and a length in the drawn text. Using the length of
        // rendered() therefore selects exactly the whole label, without counting mark-up.
        label->setSelection(0, static_cast<int>(rendered(label).size()));
        EXPECT_EQ(label->selectedText(), expected[i]);
        for (qsizetype j = 0; j < labels.size(); ++j) {
            if (j != i) {
                // Labels visited earlier may still hold their own selection, so the check is that
                // no other label contains this text, not that the other selections are empty.
                EXPECT_FALSE(labels[j]->selectedText().contains(expected[i])) << i << " in " << j;
            }
        }
    }

    // Clearing first makes sure the text found at the end was put there by this copy and was not
    // left over from earlier.
    QApplication::clipboard()->clear();
    labels[1]->setFocus();
    // Five characters from the start of "First paragraph." give "First", so copying part of a
    // label must yield just that part.
    labels[1]->setSelection(0, 5);
    QTest::keyClick(labels[1], Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "First");

    // Block 2 is the list and block 5 the table. Markers and cells take no text interaction at
    // all, so dragging over them cannot start a selection.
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

TEST_F(FormattedOutputViewTest, NumbersItemsByPosition) {
    // Both "7." and "3)" open a numbered item, and the two lines join into one list. The numbers
    // typed are ignored, so the markers read 1. and 2., while the dash after the blank line starts
    // a second block.
    FormattedOutputView view({.text = "7. seven\n3) three\n\n- dot"});
    ASSERT_EQ(view.blockViewCount(), 2);
    QStringList numbers;
    for (const QLabel* marker : view.blockView(0)->markers()) numbers << marker->text();
    EXPECT_EQ(numbers, (QStringList{"1.", "2."}));
    EXPECT_EQ(view.blockView(0)->markers()[0]->width(), FormattedBlockView::kNumberColumnWidth);
    // A bullet carries its gap in the marker text itself, as two trailing spaces, whereas numbers
    // are given a fixed column width.
    EXPECT_EQ(view.blockView(1)->markers()[0]->text(), QStringLiteral("\u2022  "));
}

// Data rows get exactly as many cells as the header: short rows are padded, long rows cut.
TEST_F(FormattedOutputViewTest, PadsAndCutsTableRowsToTheHeader) {
    // The separator row is consumed by the parser, so four lines make three rows: the header and
    // two data rows. "one" gains an empty second cell, and z has no column to go to.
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
    // Asking for a row past the end gives null rather than an out-of-range access.
    EXPECT_EQ(table->cell(3, 0), nullptr);
    // contains() on a string list compares whole entries, so this looks for a label that reads
    // exactly "z" and is not confused by the letter inside another text.
    EXPECT_FALSE(drawnTexts(view).contains("z"));
    EXPECT_EQ(table->cell(0, 0)->font().weight(), 700);
    EXPECT_EQ(table->cell(1, 0)->font().weight(), 400);
}

TEST_F(FormattedOutputViewTest, ScrollsWideTablesSideways) {
    // Twelve long headings cannot fit into 240 pixels. The data row has only one cell, so the
    // overflow comes from the header.
    const QString wide = "| " + QStringList(12, "a long column heading").join(" | ") + " |\n| x |";
    FormattedOutputView view({.text = "Intro\n\n" + wide});
    view.resize(240, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    FormattedTableView* table = view.blockView(1)->table();
    ASSERT_NE(table, nullptr);
    // The table must stay inside the view and scroll within itself; otherwise a wide table would
    // push the whole panel wider. The vertical bar stays off because the table takes its full
    // height.
    EXPECT_LE(table->width(), view.width());
    EXPECT_GT(table->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(FormattedOutputViewTest, PutsWiderGapsBeforeHeadings) {
    // No blank lines are needed around the heading: its marker line ends the paragraph before it,
    // and the line after it starts a new one.
    FormattedOutputView view({.text = "para\n# Head\nmore"});
    ASSERT_EQ(view.blockViewCount(), 3);
    // The gap above a block is the top margin of that block's own layout. The first block has
    // none, so the view does not begin with empty space.
    EXPECT_EQ(view.blockView(0)->layout()->contentsMargins().top(), 0);
    EXPECT_EQ(view.blockView(1)->layout()->contentsMargins().top(), FormattedOutputView::kHeadingGap);
    EXPECT_EQ(view.blockView(2)->layout()->contentsMargins().top(), FormattedOutputView::kBlockGap);
}

TEST_F(FormattedOutputViewTest, GrowsWithItsContentUpToMaxHeight) {
    QString longText;
    for (int i = 0; i < 40; ++i) longText += QStringLiteral("Paragraph %1 of a long answer.\n\n").arg(i);
    // The padding of 10 above and below has to fit inside maxHeight, since the bound checked below
    // is 140 plus 2 and leaves no room for another 20.
    FormattedOutputView bounded({.text = longText, .maxHeight = 140.0, .padding = QMargins(10, 10, 10, 10), .framed = true});
    FormattedOutputView unbounded({.text = longText});
    FormattedOutputView shortView({.text = "One line.", .maxHeight = 140.0});
    for (FormattedOutputView* view : {&bounded, &unbounded, &shortView}) {
        view->resize(300, 100);
        view->show();
    }
    // Size hints depend on text wrapped at the width of 300 just set, so pending layout events are
    // run before the hints are read.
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
    // Both views sit in one themed panel and share its width. The same text given whole and in
    // pieces must therefore lead to equally correct heights.
    auto* whole = new FormattedOutputView({.text = text}, &panel);
    auto* streamed = new FormattedOutputView(&panel);
    layout->addWidget(whole);
    layout->addWidget(streamed);
    panel.resize(300, 700);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    for (qsizetype at = 0; at < text.size(); at += 64) {
        // The last slice may be shorter than 64, and sliced() requires its range to lie inside the
        // string, hence the minimum.
        streamed->appendText(QStringView(text).sliced(at, std::min<qsizetype>(64, text.size() - at)));
        // Running events after each slice lays the view out in its intermediate states, so a
        // height kept from an earlier, shorter text would show up at the end.
        QApplication::processEvents();
    }
    // Layout requests travel up one widget per round of the event loop.
    for (int round = 0; round < 4; ++round) QApplication::processEvents();
    for (const FormattedOutputView* view : {whole, streamed}) {
        // Each of the 8 parts holds a heading, a paragraph, a list and a table, which makes 32
        // blocks.
        ASSERT_EQ(view->blockViewCount(), 32);
        for (qsizetype i = 0; i < view->blockViewCount(); ++i) {
            const FormattedBlockView* block = view->blockView(i);
            const char* name = view == whole ? "whole" : "streamed";
            // Equality catches both directions: a block that is too low cuts its text off, and one
            // that is too high leaves a gap.
            EXPECT_EQ(block->height(), block->heightForWidth(block->width())) << name << " block " << i;
            for (const QLabel* label : block->selectableTexts()) {
                EXPECT_EQ(label->height(), label->heightForWidth(label->width())) << name << " block " << i;
            }
        }
    }
}

TEST_F(FormattedOutputViewTest, FollowsTheThemesTextScale) {
    FormattedOutputView view({.text = "# Head\n\nbody"});
    const QList<QLabel*> labels = selectableTexts(view);
    ASSERT_EQ(labels.size(), 2);
    const int before = labels[1]->font().pixelSize();
    // The labels were fetched before the change and are read again after it, so the new size has
    // to reach the existing widgets without the blocks being rebuilt.
    Theme::setCurrent(Theme::forBrightness(Brightness::dark, 1.5));
    EXPECT_EQ(labels[1]->font().pixelSize(), std::lround(Theme::current().text().bodySmall.size));
    EXPECT_GT(labels[1]->font().pixelSize(), before);
    // Applying a new font size must not drop the weight that marks a heading.
    EXPECT_EQ(labels[0]->font().weight(), 700);
}

// A view built before it joins its themed panel (as owners build them) draws its texts in the
// theme's colour, not in the application's default black, and follows a later theme change.
TEST_F(FormattedOutputViewTest, DrawsTextInTheThemesColourWhenBuiltBeforeItsPanel) {
    Theme::setCurrent(Theme::forBrightness(Brightness::dark, 1.0));
    auto* view = new FormattedOutputView({.text = "# Head\n\nbody\n\n- item\n\n| a |\n| b |"});
    // Polishing here, with no panel yet, makes the labels resolve their style early. That is the
    // state in which a default colour could stick to them.
    view->ensurePolished();
    for (QLabel* label : view->findChildren<QLabel*>()) label->ensurePolished();
    QWidget panel;
    Theme::current().applyTo(&panel);
    auto* layout = new QVBoxLayout(&panel);
    layout->addWidget(view);
    panel.show();
    QApplication::processEvents();

    // Collects one of each kind of text: selectable labels, list markers, a table cell and the
    // plain label, which is included although the view shows blocks. It runs again after the theme
    // change, so replaced widgets would be picked up.
    const auto texts = [&] {
        QList<QLabel*> all = selectableTexts(*view) + view->blockView(2)->markers();
        all << view->blockView(3)->table()->cell(0, 0) << view->plainText();
        return all;
    };
    for (const QLabel* label : texts()) {
        EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::current().colors().onSurface)
            << rendered(label).toStdString();
    }
    // applyTo is not called on the panel a second time, so the new colour must arrive through the
    // view following the current theme.
    Theme::setCurrent(Theme::forBrightness(Brightness::light, 1.0));
    QApplication::processEvents();
    for (const QLabel* label : texts()) {
        EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::current().colors().onSurface)
            << rendered(label).toStdString();
    }
}

// A streamed answer: after every delta the view shows exactly the blocks of the text so far, and
// the widgets of blocks that were already complete are the same objects, untouched.
TEST_F(FormattedOutputViewTest, StreamingKeepsTheWidgetsOfCompletedBlocks) {
    QString answer;
    for (int i = 0; i < 6; ++i) {
        // Each round adds five blocks: heading, paragraph, list, table and code, so six rounds
        // give the 30 checked at the end. The carriage return has to survive in text(), which is
        // compared with the whole answer.
        answer += QStringLiteral("## Section %1\r\nSome text for section %1 with **bold**.\n\n- point a\n- point b\n\n"
                                 "| k | v |\n|---|---|\n| %1 | x |\n\n```\ncode %1\n```\n")
                      .arg(i);
    }
    FormattedOutputView view;
    view.resize(360, 500);
    view.show();

    // Snapshot of one finished block: its widget, its labels and what they drew. The next delta
    // must leave all three as they were.
    struct Seen {
        FormattedBlockView* view;
        QList<QLabel*> labels;
        QStringList html;
    };
    std::vector<Seen> seen;
    constexpr qsizetype kDelta = 64;
    for (qsizetype at = 0; at < answer.size(); at += kDelta) {
        view.appendText(QStringView(answer).sliced(at, std::min(kDelta, answer.size() - at)));
        // The blocks built up from deltas must equal a parse of the complete text so far, so
        // slices that end inside a marker or a table row leave no trace.
        ASSERT_EQ(view.blocks(), parseFormattedBlocks(view.text()));
        ASSERT_EQ(view.blockViewCount(), static_cast<qsizetype>(view.blocks().size()));
        // Blocks before the last two were complete at the previous delta already.
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const auto index = static_cast<qsizetype>(i);
            ASSERT_EQ(view.blockView(index), seen[i].view) << "block " << i << " at " << at;
            // Has to come before the drawing check below. The loop there reads through the
            // remembered label pointers, and this assertion ends the test if the block no longer
            // owns those labels.
            ASSERT_EQ(view.blockView(index)->selectableTexts(), seen[i].labels) << "block " << i;
            QStringList html;
            for (const QLabel* label : seen[i].labels) html << drawnHtml(label);
            ASSERT_EQ(html, seen[i].html) << "block " << i;
        }
        seen.clear();
        // Leaves out the last two blocks, which the next delta may still change. With five blocks
        // shown, indexes 0 to 2 are recorded; with two or fewer, none are.
        for (qsizetype i = 0; i + 2 < view.blockViewCount(); ++i) {
            Seen s{view.blockView(i), view.blockView(i)->selectableTexts(), {}};
            for (const QLabel* label : s.labels) s.html << drawnHtml(label);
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
    // Compares every member, including the full character format, so differences in colour or font
    // count even where the text agrees.
    bool operator==(const DrawnRun&) const = default;
};

// Prints a selection of the attributes. Two runs can therefore print alike and still be unequal,
// for example when only the background or the line height type differs.
void PrintTo(const DrawnRun& run, std::ostream* os) {
    *os << "paragraph " << run.paragraph << ' ';
    printQuoted(run.text, os);
    *os << " weight " << run.format.fontWeight() << " italic " << run.format.fontItalic() << " underline "
        << run.format.fontUnderline() << " families " << run.format.fontFamilies().toStringList().join(u',').toStdString()
        << " line height " << run.lineHeight;
}

// Keeps one inner list per label, so text that moves from one label to another counts as a
// difference even if the runs themselves are the same.
std::vector<std::vector<DrawnRun>> drawnRuns(const FormattedOutputView& view) {
    std::vector<std::vector<DrawnRun>> all;
    for (const QLabel* label : selectableTexts(view)) {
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
    // Converted to qsizetype so that both arguments of std::min below have the same type.
    const qsizetype delta = std::get<1>(GetParam());
    FormattedOutputView view;
    view.resize(360, 500);
    view.show();
    for (qsizetype at = 0; at < answer.size(); at += delta) {
        view.appendText(QStringView(answer).sliced(at, std::min(delta, answer.size() - at)));
        // Lets work that the append has queued finish first, so the comparison sees the settled
        // state after this delta.
        QApplication::processEvents();
        // The fresh view is never shown. The comparison reads only the labels' documents, which do
        // not depend on a layout or a window size.
        const FormattedOutputView fresh({.text = view.text()});
        ASSERT_EQ(drawnRuns(view), drawnRuns(fresh)) << "after " << (at + delta) << " characters";
        ASSERT_EQ(view.blockViewCount(), fresh.blockViewCount());
    }
    // Replacing the text with a shorter one draws it anew, not on top of what was appended.
    const QString shorter = answer.left(answer.size() / 3);
    // The view still holds everything that was appended. A third of the text may also end inside
    // an open mark or code block, so labels must drop their old content and not merely extend it.
    view.setText(shorter);
    const FormattedOutputView fresh({.text = shorter});
    EXPECT_EQ(drawnRuns(view), drawnRuns(fresh));
}

// Seven texts times three slice sizes give 21 tests. With slices of one character each marker
// arrives in pieces. In late_title, for instance, the words before the colon are drawn as normal
// text first and must turn bold afterwards.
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
        // Joins both parameters into a unique name such as marks_by_7.
        return std::string(std::get<0>(info.param).name) + "_by_" + std::to_string(std::get<1>(info.param));
    });

TEST_F(FormattedOutputViewTest, GrowingListKeepsItsEarlierItems) {
    FormattedOutputView view({.text = "- first\n"});
    FormattedBlockView* list = view.blockView(0);
    QLabel* first = list->selectableTexts().value(0);
    ASSERT_NE(first, nullptr);

    // The middle step stops inside the second item, so the list must first gain an item and then
    // extend that item's text from "sec" to "second", all within the same block widget.
    view.setText("- first\n- sec");
    view.setText("- first\n- second\n- third");
    ASSERT_EQ(view.blockView(0), list);
    const QList<QLabel*> items = list->selectableTexts();
    ASSERT_EQ(items.size(), 3);
    // Comparing pointers shows that the first item's label survived both updates and was not
    // rebuilt with equal text.
    EXPECT_EQ(items[0], first);
    EXPECT_EQ(rendered(items[1]), "second");
    EXPECT_EQ(rendered(items[2]), "third");
}

// A whole new text that shares its first blocks with the one shown keeps their views.
TEST_F(FormattedOutputViewTest, NewTextReusesTheViewsOfEqualBlocks) {
    FormattedOutputView view({.text = "# Same\n\nsame paragraph\n\nold ending"});
    FormattedBlockView* heading = view.blockView(0);
    QLabel* paragraph = view.blockView(1)->selectableTexts().value(0);

    // The first two blocks equal the old ones, so their widgets must stay. The third changes from
    // paragraph to list and needs a different view, which the marker count below confirms.
    view.setText("# Same\n\nsame paragraph\n\n- new list");
    EXPECT_EQ(view.blockView(0), heading);
    EXPECT_EQ(view.blockView(1)->selectableTexts().value(0), paragraph);
    EXPECT_EQ(view.blocks(), parseFormattedBlocks(u"# Same\n\nsame paragraph\n\n- new list"));
    EXPECT_EQ(view.blockView(2)->markers().size(), 1);

    // Empty text must remove all block views and bring the placeholder back, even though the view
    // has shown blocks before.
    view.setText("");
    EXPECT_EQ(view.blockViewCount(), 0);
    EXPECT_EQ(view.plainText()->text(), "No output yet.");
}

}  // namespace
}  // namespace quillon
