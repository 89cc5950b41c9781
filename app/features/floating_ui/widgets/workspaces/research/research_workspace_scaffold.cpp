/*
 * Builds a header slot, a scrolling body and an action bar once, then lets apply() refill them
 * with the owner's widgets. Both constructors end in apply(), so the first state takes the same
 * path as later ones. The scroll area, body and bar stay across calls; only their contents,
 * padding and spacing change.
 */
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_scaffold.h"

#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace quillon {

ResearchWorkspaceScaffold::ResearchWorkspaceScaffold(QWidget* parent) : ResearchWorkspaceScaffold(Fields{}, parent) {}

ResearchWorkspaceScaffold::ResearchWorkspaceScaffold(Fields fields, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _header = std::make_unique<OverlayChildList>(column, 0);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("workspace-body"));
    // Lets the body follow the viewport's width; otherwise it would keep its own size and the
    // children would not stretch.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _body = new QWidget;
    _bodyLayout = new QVBoxLayout(_body);
    _bodyLayout->setSpacing(0);
    // Children sit at the top; the stretch below them takes what is left.
    _bodyLayout->addStretch(1);
    _scroll->setWidget(_body);
    // setWidget turns the background fill on; the panel behind must show through.
    _body->setAutoFillBackground(false);
    column->addWidget(_scroll, 1);
    _children = std::make_unique<OverlayChildList>(_bodyLayout, 0);

    _actions = new OverlayActions(this);
    column->addWidget(_actions);
    // Comes last, because apply() uses both child lists, the body layout and the action bar.
    apply(std::move(fields));
}

ResearchWorkspaceScaffold::~ResearchWorkspaceScaffold() = default;

void ResearchWorkspaceScaffold::apply(Fields fields) {
    _fields = std::move(fields);
    _header->set({_fields.header});
    _bodyLayout->setContentsMargins(_fields.padding);
    _bodyLayout->setSpacing(_fields.spacing);
    _children->set(_fields.children);
    _actions->apply({.actions = _fields.actions, .primary = nullptr, .busyBanner = nullptr});
}

}  // namespace quillon
