#include "app/features/floating_ui/widgets/panels/analysis_frame.h"

#include "app/features/floating_ui/widgets/base/content_scroll_area.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

AnalysisFrame::AnalysisFrame(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new OverlayHeader(this);
    column->addWidget(_header);

    _scroll = new ContentScrollArea(this);
    auto* body = new QWidget;
    _bodyLayout = new QVBoxLayout(body);
    _bodyLayout->setContentsMargins(12, 8, 12, 0);
    _bodyLayout->setSpacing(OverlayFormGroup::kGap);
    _children = std::make_unique<OverlayChildList>(_bodyLayout, 0);
    _busyBanner = new OverlayBusyBanner(body);
    _bodyLayout->addWidget(_busyBanner);
    _bodyLayout->addSpacing(kResultGap);
    _resultView = new FormattedOutputView({.maxHeight = kResultMaxHeight,
                                           .padding = QMargins(kResultPadding, kResultPadding, kResultPadding,
                                                               kResultPadding),
                                           .framed = true});
    _resultView->setObjectName(QStringLiteral("analysis-result"));
    _resultView->installEventFilter(this);
    _status = new OverlayHint(body);
    _status->setObjectName(QStringLiteral("analysis-status"));
    _resultGroup = new OverlayFormGroup({.title = QStringLiteral("Result"), .children = {_resultView, _status}}, body);
    _bodyLayout->addWidget(_resultGroup);
    _scroll->setContent(body);
    column->addWidget(_scroll);

    _copy = new QPushButton(QStringLiteral("Copy"), this);
    _copy->setObjectName(QStringLiteral("analysis-copy"));
    _copy->setCursor(Qt::PointingHandCursor);
    Theme::setButtonStyle(_copy, ButtonStyle::outlined);
    connect(_copy, &QPushButton::clicked, this, [this] {
        if (_fields.busy || !_fields.onCopy) return;
        auto onCopy = _fields.onCopy;
        onCopy();
    });
    _actions = new OverlayActions(this);
    column->addWidget(_actions);
    // The bar sits right under the content; spare height stays below it.
    column->addStretch(1);

    apply({});
}

AnalysisFrame::~AnalysisFrame() {
    // The result view goes with the scroll area after this part of the object.
    _resultView->removeEventFilter(this);
}

void AnalysisFrame::apply(Fields fields) {
    _fields = std::move(fields);
    _header->apply({.title = _fields.title,
                    .icon = _fields.icon,
                    .onBack = _fields.onBack,
                    .actions = _fields.headerActions});
    OverlayChildList::setShown(_header, _fields.showHeader);
    _children->set(_fields.children);
    _busyBanner->apply({.label = _fields.busyLabel, .visible = _fields.busy});
    if (_resultView->text() != _fields.result) _resultView->setText(_fields.result);
    _status->apply({.text = _fields.message, .isError = false});
    OverlayChildList::setShown(_status, !_fields.message.isEmpty());
    _copy->setEnabled(!_fields.busy);
    std::vector<QWidget*> actions = _fields.actions;
    actions.push_back(_copy);
    _actions->apply({.actions = std::move(actions)});
}

bool AnalysisFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _resultView && event->type() == QEvent::MouseButtonPress && _fields.onFieldTap) {
        auto onFieldTap = _fields.onFieldTap;
        onFieldTap();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillon
