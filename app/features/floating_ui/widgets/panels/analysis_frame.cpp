/*
 * Builds the widgets once in the constructor and sends every later change through apply(), which
 * stores the fields and passes them on to the header, the child list, the result view, the base
 * frame and the action bar. The constructor ends by applying empty fields, so whatever apply()
 * touches has to be created before that call. The Copy button is connected once, and its handler
 * reads the stored fields at the moment of the click.
 */
#include "app/features/floating_ui/widgets/panels/analysis_frame.h"

#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

AnalysisFrame::AnalysisFrame(QWidget* parent)
    : WorkspaceFrame({.header = true,
                      .fit = BodyFit::content,
                      .bodyMargins = QMargins(12, 8, 12, 0),
                      .bodySpacing = OverlayFormGroup::kGap},
                     parent) {
    QWidget* body = this->body();
    _children = std::make_unique<OverlayChildList>(bodyColumn(), 0);
    bodyColumn()->addWidget(busyBanner());
    bodyColumn()->addSpacing(kResultGap);
    _resultView = new FormattedOutputView({.maxHeight = kResultMaxHeight,
                                           .padding = QMargins(kResultPadding, kResultPadding, kResultPadding,
                                                               kResultPadding),
                                           .framed = true});
    _resultView->setObjectName(QStringLiteral("analysis-result"));
    watchTaps(_resultView);
    statusLine()->setObjectName(QStringLiteral("analysis-status"));
    _resultGroup =
        new OverlayFormGroup({.title = QStringLiteral("Result"), .children = {_resultView, statusLine()}}, body);
    bodyColumn()->addWidget(_resultGroup);

    _copy = new QPushButton(QStringLiteral("Copy"), this);
    _copy->setObjectName(QStringLiteral("analysis-copy"));
    _copy->setCursor(Qt::PointingHandCursor);
    Theme::setButtonStyle(_copy, ButtonStyle::outlined);
    connect(_copy, &QPushButton::clicked, this, [this] {
        if (_fields.busy || !_fields.onCopy) return;
        // Runs a copy, because the callback may lead to apply(), which replaces _fields and would
        // destroy the function while it is still running.
        auto onCopy = _fields.onCopy;
        onCopy();
    });

    apply({});
}

// Defined here because the header only declares OverlayChildList, and std::unique_ptr needs the
// complete type to delete it.
AnalysisFrame::~AnalysisFrame() = default;

void AnalysisFrame::apply(Fields fields) {
    _fields = std::move(fields);
    setOnFieldTap(_fields.onFieldTap);
    header()->apply({.title = _fields.title,
                     .icon = _fields.icon,
                     .onBack = _fields.onBack,
                     .actions = _fields.headerActions});
    OverlayChildList::setShown(header(), _fields.showHeader);
    _children->set(_fields.children);
    if (_resultView->text() != _fields.result) _resultView->setText(_fields.result);
    WorkspaceFrame::apply({.busy = _fields.busy,
                           .busyLabel = _fields.busyLabel,
                           .status = _fields.message,
                           .buttons = {{.view = _copy}}});
    // Copy is added to a local list, so fields() keeps returning just the owner's buttons and Copy
    // comes after them in the bar.
    std::vector<QWidget*> actions = _fields.actions;
    actions.push_back(_copy);
    actionBar()->apply({.actions = std::move(actions)});
}

}  // namespace quillon
