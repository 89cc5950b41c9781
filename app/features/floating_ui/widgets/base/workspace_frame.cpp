#include "app/features/floating_ui/widgets/base/workspace_frame.h"

#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/base/content_scroll_area.h"
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quillon {

namespace {

// A scroll area that fills its height and lets the panel's page show through.
QScrollArea* fillingScrollArea(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The panel frame paints the page; the scroll area must not cover it with the palette's.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

}  // namespace

WorkspaceFrame::WorkspaceFrame(Shape shape, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (shape.header) {
        _header = new OverlayHeader(this);
        if (shape.help) _help = new CategoryHelpButton(*shape.help, _header);
        column->addWidget(_header);
    }

    if (shape.fit != BodyFit::own) {
        _body = new QWidget;
        _bodyColumn = new QVBoxLayout(_body);
        _bodyColumn->setContentsMargins(shape.bodyMargins);
        _bodyColumn->setSpacing(shape.bodySpacing);
    }
    if (shape.fit == BodyFit::fill) {
        _scroll = fillingScrollArea(this);
        _scroll->setWidget(_body);
        // setWidget turns the background fill on; the panel behind must show through.
        _body->setAutoFillBackground(false);
        column->addWidget(_scroll, 1);
    } else if (shape.fit == BodyFit::content) {
        auto* scroll = new ContentScrollArea(this);
        scroll->setContent(_body);
        _scroll = scroll;
        column->addWidget(_scroll);
    }

    _actions = new OverlayActions(this);
    column->addWidget(_actions);
    // The bar sits right under a body as tall as its content; spare height stays below it.
    if (shape.fit == BodyFit::content) column->addStretch(1);

    // The pieces the view has not placed (yet) wait here, out of sight.
    auto* holder = new QWidget(this);
    holder->hide();
    _busyBanner = new OverlayBusyBanner(holder);
    _statusLine = new OverlayHint(holder);
    _errorLine = new OverlayHint({.text = QString(), .isError = true}, holder);
}

WorkspaceFrame::~WorkspaceFrame() {
    // The watched fields go with the children after this part of the object.
    for (const QPointer<QObject>& target : _tapTargets) {
        if (target) target->removeEventFilter(this);
    }
}

void WorkspaceFrame::apply(const State& state) {
    _busyBanner->apply({.label = state.busyLabel, .visible = state.busy});
    _statusLine->apply({.text = state.status});
    _statusLine->setVisible(!state.status.isEmpty());
    _errorLine->apply({.text = state.error.value_or(QString()), .isError = true});
    _errorLine->setVisible(state.error.has_value());
    for (const Button& button : state.buttons) {
        button.view->setEnabled(button.enabled && (button.whileBusy || !state.busy));
    }
}

void WorkspaceFrame::placeBody(QWidget* body) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Under the header, over the action bar.
    column->insertWidget(_header ? 1 : 0, body, 1);
}

PanelDialogHost* WorkspaceFrame::dialogHost() { return workspaceDialogHost(this); }

void WorkspaceFrame::watchTaps(QWidget* field) {
    // A scrolling editor receives its presses on the viewport.
    auto* area = qobject_cast<QAbstractScrollArea*>(field);
    QObject* target = area ? static_cast<QObject*>(area->viewport()) : field;
    target->installEventFilter(this);
    _tapTargets.emplace_back(target);
}

void WorkspaceFrame::fieldTapped() const {
    // A copy: the listener may replace it or destroy the view.
    auto onFieldTap = _onFieldTap;
    if (onFieldTap) onFieldTap();
}

bool WorkspaceFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        std::ranges::any_of(_tapTargets, [watched](const QPointer<QObject>& target) { return target == watched; })) {
        fieldTapped();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillon
