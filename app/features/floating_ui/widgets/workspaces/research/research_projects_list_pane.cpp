/*
 * Builds a fixed-width scrolling column of project tiles above a title input and a Create button,
 * and refreshes it from state snapshots. The constructor makes everything but the tiles and leaves
 * `_tileLayout` as their slot; apply() fills it, with tile i showing project i. Taps and clicks go
 * straight to the controller. The title's text is kept up by the ResearchProjectsFields that made
 * the input, not by apply() here.
 */
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_list_pane.h"

#include "app/core/api/records/research_project_record.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_fields.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_parts.h"
#include "app/features/research_projects/research_projects_controller.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace quillon {

ResearchProjectsListPane::ResearchProjectsListPane(ResearchProjectsController& controller,
                                                   ResearchProjectsFields& fields, QWidget* parent)
    : QScrollArea(parent), _controller(controller) {
    setObjectName(QStringLiteral("project-list-pane"));
    setFixedWidth(kWidth);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPanelThrough(this);
    _content = new QWidget(this);
    auto* layout = new QVBoxLayout(_content);
    layout->setContentsMargins(8, 4, 6, 8);
    layout->setSpacing(6);
    layout->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Projects")}, _content));
    // A layout of its own, so that tiles appended later land above the New project form and not at
    // the end of the column.
    _tileLayout = new QVBoxLayout();
    _tileLayout->setContentsMargins(0, 0, 0, 0);
    _tileLayout->setSpacing(6);
    layout->addLayout(_tileLayout);
    layout->addSpacing(4);
    layout->addWidget(new OverlaySectionLabel({.text = QStringLiteral("New project")}, _content));
    _title = fields.line(ProjectField::title, QStringLiteral("project-title"), _content);
    _title->setPlaceholderText(QStringLiteral("Title"));
    layout->addWidget(_title);
    _create = makeStyledButton(QStringLiteral("Create"), QStringLiteral("project-create"), ButtonStyle::filled,
                               _content);
    connect(_create, &QPushButton::clicked, this, [this] { _controller.create(); });
    layout->addWidget(_create);
    // Takes the spare height when the content is shorter than the pane, so the blocks stay
    // together at the top.
    layout->addStretch(1);
    setWidget(_content);
    // setWidget fills the content's background; the panel's should show through.
    _content->setAutoFillBackground(false);
}

void ResearchProjectsListPane::apply(const ResearchProjectsState& s) {
    const std::vector<Json>& projects = *s.projects;
    // Tiles are reused by position. With 5 tiles and 3 projects, tiles 3 and 4 are hidden; if 7
    // projects follow, two more are made.
    while (_tiles.size() < projects.size()) {
        auto* tile = new OverlayNavTile(_content);
        _tileLayout->addWidget(tile);
        _tiles.push_back(tile);
    }
    for (std::size_t i = 0; i < _tiles.size(); ++i) {
        OverlayNavTile* tile = _tiles[i];
        tile->setVisible(i < projects.size());
        // A spare tile keeps its last content, which is replaced in the same pass that shows it
        // again.
        if (i >= projects.size()) continue;
        const Json& entry = projects[i];
        // Stays empty for a tile that must not open anything, and is handed over on every pass so
        // that it follows `busy`.
        std::function<void()> onTap;
        // An entry without an id names no project: it is shown but opens nothing.
        if (const std::optional<QString> id = projectEntryId(entry); id && !s.busy) {
            // The id is copied into the closure, since the tap may come after this snapshot's list
            // is gone.
            onTap = [this, open = *id] { _controller.open(open); };
        }
        tile->setObjectName(QStringLiteral("project-entry-%1").arg(i));
        tile->apply({.title = recordTextOrNone(entry, "title").value_or(QStringLiteral("Project")),
                     .subtitle = recordText(entry, "discipline"),
                     .icon = Icon::scienceOutlined,
                     .onTap = std::move(onTap)});
    }
    _create->setEnabled(!s.busy);
}

}  // namespace quillon
