// Which workspace a view's dialogs cover: the child of the marked host on the view's way up, or
// the view's top-level widget where no host is marked.
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"

#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "tests/support/qt_test_support.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// window > host > workspace > group > field, beside the host's own chrome.
struct Tree {
    QWidget window;
    QWidget* host = new QWidget(&window);
    QWidget* chrome = new QWidget(host);
    QWidget* workspace = new QWidget(host);
    QWidget* group = new QWidget(workspace);
    QWidget* field = new QWidget(group);
};

TEST(WorkspaceDialogHostTest, AViewBelongsToTheChildOfTheMarkedHost) {
    Tree tree;
    markAsWorkspaceHost(tree.host);
    for (QWidget* view : {tree.field, tree.group, tree.workspace}) EXPECT_EQ(workspaceOf(view), tree.workspace);
    EXPECT_EQ(workspaceOf(tree.chrome), tree.chrome);
    EXPECT_EQ(workspaceDialogHost(tree.field), workspaceDialogHost(tree.workspace));
    EXPECT_EQ(workspaceDialogHost(tree.field)->parentWidget(), tree.workspace) << "the host lies over the workspace";
}

TEST(WorkspaceDialogHostTest, WithoutAMarkedHostTheTopLevelWidgetHoldsTheDialogs) {
    Tree tree;
    EXPECT_EQ(workspaceOf(tree.field), &tree.window);
    EXPECT_EQ(workspaceOf(nullptr), nullptr);
}

}  // namespace
}  // namespace quillon
