/*
 * Draws a card with a round number badge, a one-line title and an optional content widget beneath
 * them. The card builds its layout once in the constructor; after that a theme change only passes
 * through restyle, which resizes and repaints the badge and sets the title's text style again.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_step.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quillon {

namespace {

// The step's number in a filled circle.
class StepNumber : public QWidget {
public:
    StepNumber(QString number, QWidget* parent) : QWidget(parent), _number(std::move(number)) {
        setObjectName(QStringLiteral("presentation-step-number"));
    }

    const QString& number() const { return _number; }

    // The equal sides keep the painted ellipse a circle. The explicit update is needed because a
    // theme that changes colours but not the scale leaves the size as it was, and setFixedSize
    // then triggers no repaint.
    void restyle() {
        const int size = Theme::current().scaled(PresentationStep::kNumberSize);
        setFixedSize(size, size);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The fill is drawn without an outline; the pen must be set again before drawText, which
        // paints with it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colors().primaryContainer);
        painter.drawEllipse(QRectF(rect()));
        TextStyle style = theme.text().labelMedium.withWeight(700);
        painter.setFont(style.font());
        painter.setPen(theme.colors().onPrimaryContainer);
        painter.drawText(rect(), Qt::AlignCenter, _number);
    }

private:
    QString _number;
};

}  // namespace

PresentationStep::PresentationStep(const QString& number, const QString& title, QWidget* child, QWidget* parent)
    : OverlayCard(parent), _content(child) {
    auto* inner = new QWidget(this);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kChildGap);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kTitleGap);
    _number = new StepNumber(number, inner);
    row->addWidget(_number, 0, Qt::AlignVCenter);
    _title = new ElidedLabel(title, 1, inner);
    _title->setObjectName(QStringLiteral("presentation-step-title"));
    row->addWidget(_title, 1, Qt::AlignVCenter);
    column->addLayout(row);
    // A null child gives a card with the title row alone.
    if (child) {
        child->setParent(inner);
        column->addWidget(child);
    }
    apply({.child = inner, .padding = QMargins(kPadding, kPadding, kPadding, kPadding)});
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    restyle();
}

PresentationStep::~PresentationStep() = default;

void PresentationStep::restyle() {
    // The header declares the badge as a plain QWidget because its class is local to this file;
    // the constructor stores nothing else there, so the cast holds.
    static_cast<StepNumber*>(_number)->restyle();
    _title->setTextStyle(Theme::current().text().titleSmall.withWeight(600));
}

}  // namespace quillon
