// ResearchProjectsListPane: the research projects workspace's list pane, a column 132 px wide
// that scrolls on its own: a tile per project of the list (an entry without an id shows but
// opens nothing; no tile opens anything while busy), then the New project title and Create.
//
// Applies each state snapshot to the tiles it keeps (more are made as the list grows, the
// spare ones hidden). Owned by the workspace view, which outlives it with its controller and
// fields; UI thread only.
#pragma once

#include "app/features/research_projects/research_projects_state.h"

#include <QScrollArea>

#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quillon {

class OverlayNavTile;
class ResearchProjectsController;
class ResearchProjectsFields;

class ResearchProjectsListPane : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kWidth = 132;

    ResearchProjectsListPane(ResearchProjectsController& controller, ResearchProjectsFields& fields,
                             QWidget* parent = nullptr);

    void apply(const ResearchProjectsState& state);

    QLineEdit* titleField() const { return _title; }
    QPushButton* createButton() const { return _create; }
    const std::vector<OverlayNavTile*>& tiles() const { return _tiles; }

private:
    ResearchProjectsController& _controller;
    QWidget* _content = nullptr;
    QVBoxLayout* _tileLayout = nullptr;
    std::vector<OverlayNavTile*> _tiles;
    QLineEdit* _title = nullptr;
    QPushButton* _create = nullptr;
};

}  // namespace quillon
