/*
 * Shows the service's current notice in a label pinned to the bottom of the parent, and hides
 * itself when there is none. The first value and later ones alike pass through apply(), which sets
 * the text before place() measures the box. An event filter on the parent then repeats the placing
 * when the parent resizes and the raising when it gains a child.
 */
#include "app/features/floating_ui/widgets/base/notice_area.h"

#include "app/features/floating_ui/notice_service.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quillon {

NoticeArea::NoticeArea(NoticeService& service, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notice-area"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    _label = new ElidedLabel(QString(), kMaxLines, this);
    _label->setObjectName(QStringLiteral("notice-text"));
    _label->setTextRole(&TextStyles::bodyMedium);
    _label->setColorRole(&ColorScheme::onInverseSurface);
    layout->addWidget(_label);
    // No layout of the parent manages this widget, so the parent's events are the only cue to move
    // it.
    if (parent) parent->installEventFilter(this);
    _listener = service.listen([this](const std::optional<QString>& notice) { apply(notice); });
    _themeListener = Theme::listen([this](const Theme&) { update(); });
    // A notice already held is shown at once. With none, this hides the area, which would
    // otherwise appear along with its parent.
    apply(service.current());
}

NoticeArea::~NoticeArea() = default;

// Hiding leaves the old text in the label, so the hidden flag decides what is reported.
QString NoticeArea::text() const { return isHidden() ? QString() : _label->text(); }

void NoticeArea::apply(const std::optional<QString>& notice) {
    if (!notice) {
        hide();
        return;
    }
    _label->setText(*notice);
    place();
    show();
    raise();
}

void NoticeArea::place() {
    const QWidget* host = parentWidget();
    if (!host) return;
    const int width = std::max(0, host->width() - 2 * kMargin);
    // heightForWidth() is negative when the layout has no height that depends on width, and the
    // size hint then serves. In a host of 400 by 600, a box 40 high gets width 376 and top 548.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry(kMargin, host->height() - kMargin - height, width, height);
}

bool NoticeArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden()) place();
    // A child added after the area would cover it. The host may itself be hidden (the panel
    // not yet shown), so the area's own flag decides, not its visibility on screen.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded && !isHidden()) raise();
    return QWidget::eventFilter(watched, event);
}

void NoticeArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& colors = Theme::current().colors();
    Theme::paintRoundedBox(painter, QRectF(rect()), kRadius, colors.inverseSurface, Qt::transparent);
}

}  // namespace quillon
