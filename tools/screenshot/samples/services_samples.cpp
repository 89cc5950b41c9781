// The workspace services' samples: the format sheet of a formatted export and the help dialog
// of the data category, each open over a small workspace whose header holds the help button.
#include "app/core/kit/async.h"
#include "app/features/floating_ui/models/assistant_category.h"
#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/base/category_help_dialog.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_export_sheet.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "tools/screenshot/sample_views.h"

#include <QVBoxLayout>

namespace quillon::screenshot {

namespace {

// Opens a dialog over a small data workspace, once as a bottom sheet and once as the category
// help. Both builders first call buildWorkspace(), which fills the panel and returns the header's
// help button, and then use that button as the caller the dialog is opened from. The workspace
// therefore has to be in the panel before the dialog is asked for.
constexpr int kWorkspaceHeight = 520;

// A workspace of the data category: the header with its help button over a formatted result.
CategoryHelpButton* buildWorkspace(QWidget* panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Kept in a variable because it is both an action of the header and the return value the
    // builders open their dialogs from.
    auto* help = new CategoryHelpButton(AssistantCategory::data);
    layout->addWidget(new OverlayHeader({.title = categoryLabel(AssistantCategory::data),
                                         .icon = Icon::analyticsOutlined,
                                         .onBack = [] {},
                                         .actions = {help},
                                         .subtitle = QStringLiteral("Descriptive statistics from your file")}));
    auto* result = new FormattedOutputView;
    result->setText(QStringLiteral("## Summary\n\n- 212 rows, 9 variables\n- Age: mean 41.2 (SD 12.8)\n\n"
                                   "| Variable | Missing |\n|---|---|\n| income | 14 |\n| region | 0 |"));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 8);
    body->addWidget(result);
    // The stretch takes the spare height, so the result stays at the top of the body; the body
    // itself gets all the height the header leaves.
    body->addStretch(1);
    layout->addLayout(body, 1);
    return help;
}

void buildFormatSheet(QWidget* panel) {
    QWidget* caller = buildWorkspace(panel);
    // The host is looked up from the help button, which already sits under the panel at this
    // point. The sheet is created without a parent and handed to the host.
    workspaceDialogHost(caller)->open(new FormattedExportSheet, {.kind = PanelDialogKind::bottomSheet});
}

void buildDataHelp(QWidget* panel) {
    QWidget* caller = buildWorkspace(panel);
    // Detached, so the builder returns while the help dialog is still open instead of waiting for
    // it to be closed.
    runDetached(showCategoryHelp(caller, AssistantCategory::data));
}

const SampleRegistrar registrar(
    "services",
    {{"format-sheet", "The format sheet of a formatted export over a workspace", buildFormatSheet, 360, kWorkspaceHeight},
     {"data-help", "The help dialog of the data category over its workspace", buildDataHelp, 360, kWorkspaceHeight}});

}  // namespace

}  // namespace quillon::screenshot
