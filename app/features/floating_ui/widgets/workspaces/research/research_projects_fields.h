// ResearchProjectsFields: the text fields of the research projects screens, each bound to one
// ProjectField of the controller's state. A field sends the user's typing to the controller,
// and apply() shows the state's texts in every field without moving the cursor of the one
// being typed in, read-only while busy. A press on a field tells the frame's onFieldTap. The
// overview's title and the list's New project title are two fields of one text.
//
// Owned by the workspace view, which outlives the fields it makes; UI thread only.
#pragma once

#include "app/features/research_projects/research_projects_state.h"

#include <QString>

#include <utility>
#include <vector>

class QLineEdit;
class QWidget;

namespace quillon {

class GrowingTextField;
class ResearchProjectsController;
class WorkspaceFrame;

class ResearchProjectsFields {
public:
    ResearchProjectsFields(ResearchProjectsController& controller, WorkspaceFrame& frame);
    ResearchProjectsFields(const ResearchProjectsFields&) = delete;
    ResearchProjectsFields& operator=(const ResearchProjectsFields&) = delete;

    // A one-line field named `key`.
    QLineEdit* line(ProjectField field, const QString& key, QWidget* parent);
    // A field that grows from `minLines` to `maxLines` lines as its text does.
    GrowingTextField* box(ProjectField field, const QString& key, QWidget* parent, int minLines = 2,
                          int maxLines = 4);

    void apply(const ResearchProjectsState& state);

private:
    ResearchProjectsController& _controller;
    WorkspaceFrame& _frame;
    std::vector<std::pair<ProjectField, QWidget*>> _views;
};

}  // namespace quillon
