// The category help as a workspace's header shows it: the button in a workspace inside the panel
// frame, the dialog in that workspace's dialog host, and how it ends.
#include "app/core/kit/async.h"
#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/base/category_help_dialog.h"
#include "app/features/floating_ui/widgets/base/category_help_lines.h"
#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "tests/support/qt_test_support.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace quillon::test {
namespace {

// Opens the category help over a workspace and checks its text, its place and the way it ends. The
// fixture puts a workspace with a header inside a panel frame; a test then clicks a help button in
// that header, or starts the help coroutine on the header and watches a flag that is set when it
// completes. The dialog is read back through the workspace's dialog host, whose top content and
// depth tell what is on screen. Opening and ending are waited for, so a test must see the dialog
// before it reaches into it.
struct HelpCase {
    AssistantCategory category;
    int lines;
    const char* first;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of HelpCase.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const HelpCase& c, std::ostream* os) { *os << categoryName(c.category); }

class CategoryHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<FloatingAssistantPanel>(FloatingAssistantPanel::Actions{});
        frame->resize(360, 560);
        workspace = new QWidget;
        auto* layout = new QVBoxLayout(workspace);
        header = new QWidget(workspace);
        layout->addWidget(header);
        layout->addStretch(1);
        frame->setContent(workspace);
        frame->show();
    }

    PanelDialogHost* host() const { return PanelDialogHost::forPanel(workspace); }
    // The workspace pointer clears itself when the widget is deleted, so the test on it keeps
    // host() from being asked about a null workspace. The cast also gives null while the host is
    // empty or shows other content, which makes this usable as a wait condition.
    CategoryHelpDialog* dialog() const {
        return workspace ? qobject_cast<CategoryHelpDialog*>(host()->topContent()) : nullptr;
    }

    struct Ended {
        bool done = false;
    };
    // Both parameters are taken by value because a coroutine copies them into its own frame, where
    // they outlive the caller. A reference would dangle once open() has returned. The flag is set
    // after the awaited task has finished, so it stays false while the dialog is up.
    static QCoro::Task<> track(QCoro::Task<> task, std::shared_ptr<Ended> ended) {
        co_await std::move(task);
        ended->done = true;
    }
    // Returns while the help is still running. The flag is shared between the test and the
    // detached coroutine, so whichever ends last still holds a valid object.
    std::shared_ptr<Ended> open(AssistantCategory category) {
        auto ended = std::make_shared<Ended>();
        runDetached(track(showCategoryHelp(header, category), ended));
        return ended;
    }

    std::unique_ptr<FloatingAssistantPanel> frame;
    // Guarded pointers, since one test deletes the workspace in mid-run. The header is its child
    // and goes with it, so both turn null.
    QPointer<QWidget> workspace;
    QPointer<QWidget> header;
};

// The parameter interface is added here and not in the base fixture, so the plain TEST_F cases can
// share the same setup without a parameter.
class CategoryHelpLinesTest : public CategoryHelpTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(CategoryHelpLinesTest, ButtonOpensTheCategorysLinesOverTheWorkspace) {
    const HelpCase& c = GetParam();
    // Fatal on a mismatch, because first() below needs a list that is not empty and the loop
    // further down indexes by this count.
    ASSERT_EQ(categoryHelpLines(c.category).size(), c.lines);
    EXPECT_EQ(categoryHelpLines(c.category).first().toStdString(), c.first);

    auto* button = new CategoryHelpButton(c.category, header);
    button->show();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return dialog() != nullptr; }));
    CategoryHelpDialog* d = dialog();
    EXPECT_EQ(d->category(), c.category);
    EXPECT_EQ(d->titleLabel()->text(), categoryLabel(c.category));
    // Guards the loop: with fewer labels than expected lines the index would run past the end.
    ASSERT_EQ(static_cast<int>(d->lineLabels().size()), c.lines);
    for (int i = 0; i < c.lines; ++i) {
        EXPECT_EQ(d->lineLabels()[static_cast<std::size_t>(i)]->text(), categoryHelpLines(c.category)[i]);
        EXPECT_FALSE(d->lineLabels()[static_cast<std::size_t>(i)]->isElided()) << "line " << i << " wraps, never cut";
    }
    // A dialog of the workspace, at most 300 wide and 22 from its sides.
    QWidget* box = host()->topFrame();
    ASSERT_NE(box, nullptr);
    EXPECT_LE(box->width(), CategoryHelpDialog::kMaxWidth);
    EXPECT_GE(box->x(), CategoryHelpDialog::kInsetX);
    // QRect::right() is x + width - 1, so 1 is added to get the real edge. In a workspace 360 wide
    // with an inset of 22, the box may end at 338 at most.
    EXPECT_LE(box->geometry().right() + 1, workspace->width() - CategoryHelpDialog::kInsetX);
    // The host hangs on the workspace and not on the frame, so deleting the workspace takes the
    // host along.
    EXPECT_EQ(host()->parentWidget(), workspace.data());
}

// A row holds the category, its number of lines and its exact first line. Ask AI has no row
// because its list is empty and has no first line to compare; it gets its own test below.
INSTANTIATE_TEST_SUITE_P(
    Categories, CategoryHelpLinesTest,
    ::testing::Values(
        HelpCase{AssistantCategory::writing, 4, "Highlight the text, pick a tool, then read the result."},
        HelpCase{AssistantCategory::documents, 3, "Create writes a Word or PDF from your brief."},
        HelpCase{AssistantCategory::researchDesign, 4, "Paste a proposal or upload DOCX/PDF/TXT."},
        HelpCase{AssistantCategory::grants, 3,
                 "Upload or paste the funding call \u2014 requirements are extracted from that text only."},
        HelpCase{AssistantCategory::researchComms, 3, "Outputs stay grounded in the research content you supply."},
        HelpCase{AssistantCategory::documentReview, 4, "Upload or paste a manuscript, proposal, or thesis chapter."},
        HelpCase{AssistantCategory::email, 3, "This writes a draft from the message you select."},
        HelpCase{AssistantCategory::meetings, 4, "Write from your notes, or record when people know."},
        HelpCase{AssistantCategory::data, 4, "Upload CSV/XLSX, inspect variables, then approve a library analysis."},
        HelpCase{AssistantCategory::tasks, 3, "Next steps come from the text you select."},
        HelpCase{AssistantCategory::presentations, 3, "Create an outline from your notes, then edit it."}));

TEST_F(CategoryHelpTest, DashesAreKeptAsTheyStand) {
    EXPECT_EQ(categoryHelpLines(AssistantCategory::researchDesign)[1].toStdString(),
              "Reviews are advisory \u2014 not ethics approval.");
    EXPECT_EQ(categoryHelpLines(AssistantCategory::presentations)[1].toStdString(),
              "Pick a slide look first \u2014 Ocean, Forest, Midnight, and more. Your words stay the same.");
}

TEST_F(CategoryHelpTest, AskAiShowsNothingAndEndsAtOnce) {
    EXPECT_TRUE(categoryHelpLines(AssistantCategory::askAi).isEmpty());
    // The task is kept here and not detached, so its state can be read straight after the call. No
    // event loop runs in between, so being ready means that it never had to wait.
    auto task = showCategoryHelp(header, AssistantCategory::askAi);
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(host()->depth(), 0);
}

TEST_F(CategoryHelpTest, CloseEndsTheDialogAndTheTask) {
    const auto ended = open(AssistantCategory::tasks);
    ASSERT_TRUE(waitUntil([this] { return dialog() != nullptr; }));
    auto* close = dialog()->closeButton();
    EXPECT_EQ(close->objectName().toStdString(), "category-help-close");
    EXPECT_EQ(close->text().toStdString(), "Close");
    // Still false with the dialog open, which shows that the task waits for the closing and not
    // just for the opening.
    EXPECT_FALSE(ended->done);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ended->done; }));
    EXPECT_EQ(host()->depth(), 0);
}

TEST_F(CategoryHelpTest, WorkspaceDeletedUnderAnOpenDialogEndsTheTask) {
    const auto ended = open(AssistantCategory::data);
    ASSERT_TRUE(waitUntil([this] { return dialog() != nullptr; }));
    QPointer<CategoryHelpDialog> shown = dialog();
    // The header passed to the help and the dialog host both die here, while the coroutine is
    // still suspended. It has to finish all the same, or its caller would wait forever, and the
    // dialog must not outlive its workspace.
    delete workspace.data();
    ASSERT_TRUE(waitUntil([&] { return ended->done; }));
    EXPECT_TRUE(waitUntil([&] { return shown.isNull(); }));
}

TEST_F(CategoryHelpTest, ButtonIsACompactIconButtonWithItsTooltip) {
    CategoryHelpButton button(AssistantCategory::grants);
    EXPECT_GE(button.minimumSize().width(), CategoryHelpButton::kMinSize);
    EXPECT_GE(button.minimumSize().height(), CategoryHelpButton::kMinSize);
    EXPECT_EQ(button.iconSize(), QSize(CategoryHelpButton::kIconSize, CategoryHelpButton::kIconSize));
    EXPECT_FALSE(button.icon().isNull());
    ASSERT_NE(DelayedTooltip::of(&button), nullptr);
    EXPECT_EQ(DelayedTooltip::of(&button)->text().toStdString(), "How this works");
}

}  // namespace
}  // namespace quillon::test
