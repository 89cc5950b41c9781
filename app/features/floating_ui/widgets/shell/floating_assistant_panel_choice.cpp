#include "app/features/floating_ui/widgets/shell/floating_assistant_panel_choice.h"

#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/models/assistant_category.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_placeholder_panel.h"
#include "app/features/floating_ui/widgets/shell/placeholder_workspace.h"

#include <QWidget>


namespace quillon {

namespace {

const QString kMenuTitle = QStringLiteral("Quillon AI");
const QString kMenuSubtitle = QStringLiteral("Your Intelligent Research Companion");

// The selection's line under the header: the last failure first, else what was captured.
void addSessionHint(const SelectionSession& session, FloatingAssistantPlaceholderPanel::Fields& fields) {
    if (session.phase() == SelectionPhase::failed) {
        fields.hint = session.errorMessage().value_or(session.errorCode().value_or(QString()));
        fields.hintIsError = true;
    } else if (session.context()) {
        fields.hint = session.context()->text();
    }
}

FloatingAssistantPanelChoice placeholder(QString key, std::function<FloatingAssistantPlaceholderPanel::Fields()> make) {
    FloatingAssistantPanelChoice choice;
    choice.key = std::move(key);
    choice.build = [make] { return new FloatingAssistantPlaceholderPanel(make()); };
    choice.refresh = [make](QWidget* content) {
        if (auto* panel = qobject_cast<FloatingAssistantPlaceholderPanel*>(content)) panel->apply(make());
    };
    return choice;
}

FloatingAssistantPanelChoice workspace(QString key, QString title, QString subtitle, Icon icon,
                                       std::function<void()> onBack) {
    FloatingAssistantPanelChoice choice;
    choice.key = std::move(key);
    choice.build = [title, subtitle, icon, onBack] { return new PlaceholderWorkspace(title, onBack, subtitle, icon); };
    return choice;
}

Icon categoryIcon(AssistantCategory category) {
    return Icons::fromName(assistantCategoryInfo(category).icon).value_or(Icon::biotechOutlined);
}

}  // namespace

bool isWorkspaceMode(FloatingUiMode mode) {
    switch (mode) {
    case FloatingUiMode::expanded:
    case FloatingUiMode::settings:
    case FloatingUiMode::selectionWorkbench:
    case FloatingUiMode::meetingNotetaker:
    case FloatingUiMode::personalApps:
    case FloatingUiMode::researchProjects:
        return true;
    case FloatingUiMode::collapsed:
    case FloatingUiMode::commandPalette:
    case FloatingUiMode::catalogLab:
    case FloatingUiMode::usageMeter:
        break;
    }
    return false;
}

FloatingAssistantPanelChoice panelFor(const FloatingShellState& state, FloatingShellController& shell) {
    FloatingShellController* controller = &shell;
    const auto back = [controller] { controller->expand(); };
    const auto backToSettings = [controller] { controller->openSettings(); };
    const SelectionSession session = state.session();

    switch (state.mode()) {
    case FloatingUiMode::collapsed:
        return {};
    case FloatingUiMode::expanded:
        return placeholder(QStringLiteral("menu"), [controller, session] {
            FloatingAssistantPlaceholderPanel::Fields fields;
            fields.title = kMenuTitle;
            fields.subtitle = kMenuSubtitle;
            fields.onBack = [controller] { controller->collapse(); };
            addSessionHint(session, fields);
            return fields;
        });
    case FloatingUiMode::selectionWorkbench: {
        const std::optional<AssistantCategory> category = state.selectedCategory();
        const QString categoryKey = category ? qualifiedCategoryName(*category) : QStringLiteral("none");
        const std::optional<QString> title = state.resultTitle();
        return placeholder(QStringLiteral("workbench-") + categoryKey + u'-' + state.contextToolId(),
                           [back, session, category, title] {
                               FloatingAssistantPlaceholderPanel::Fields fields;
                               const AssistantCategory shown = category.value_or(AssistantCategory::askAi);
                               fields.title = title.value_or(categoryLabel(shown));
                               fields.subtitle = assistantCategoryInfo(shown).subtitle;
                               fields.icon = categoryIcon(shown);
                               fields.onBack = back;
                               addSessionHint(session, fields);
                               return fields;
                           });
    }
    case FloatingUiMode::commandPalette:
        return workspace(QStringLiteral("palette"), QStringLiteral("Ask Quillon"), QString(), Icon::search, back);
    case FloatingUiMode::researchProjects:
        return workspace(QStringLiteral("research-projects"), QStringLiteral("Research Projects"), QString(),
                         Icon::folderSpecialOutlined, back);
    case FloatingUiMode::meetingNotetaker:
        return workspace(QStringLiteral("meeting-notetaker"),
                         state.resultTitle().value_or(QStringLiteral("Meeting Notetaker")), QString(),
                         Icon::groupsOutlined, back);
    case FloatingUiMode::personalApps:
        return workspace(QStringLiteral("personal-") + state.contextToolId(), QStringLiteral("Personal apps"),
                         QString(), Icon::dashboardCustomizeOutlined, back);
    case FloatingUiMode::settings:
        return workspace(QStringLiteral("settings"), QStringLiteral("Settings"),
                         QStringLiteral("Appearance, workspace size, shortcut, and connection."),
                         Icon::settingsOutlined, back);
    case FloatingUiMode::catalogLab:
        return workspace(QStringLiteral("catalog-lab"), QStringLiteral("Catalog lab"), QStringLiteral("Developer only"),
                         Icon::scienceOutlined, backToSettings);
    case FloatingUiMode::usageMeter:
        return workspace(QStringLiteral("usage-meter"), QStringLiteral("Usage meter"), QStringLiteral("Owner only"),
                         Icon::speedOutlined, backToSettings);
    }
    return {};
}

}  // namespace quillon
