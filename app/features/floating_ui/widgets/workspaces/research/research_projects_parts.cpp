/*
 * Makes the widgets and layouts from which the project screens are put together. New widgets get a
 * parent, so Qt's parent-child ownership frees them and callers need not delete what they receive.
 * The pieces build on each other: projectEntryForm is projectLabelled plus a button, and
 * fillProjectLines makes its lines with projectSmallLine.
 */
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_parts.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillon {

namespace {

constexpr int kLabelGap = 4;

}  // namespace

QWidget* projectPage(QVBoxLayout** layout, QWidget* parent) {
    auto* p = new QWidget(parent);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(kProjectPageGap);
    *layout = l;
    return p;
}

QWidget* projectLabelled(const QString& label, QWidget* field, QWidget* parent, OverlaySectionLabel** caption) {
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kLabelGap);
    auto* c = new OverlaySectionLabel({.text = label}, block);
    layout->addWidget(c);
    // The field has to exist before its block does, so it may arrive with another parent, such as
    // the page; the block takes it over here.
    field->setParent(block);
    layout->addWidget(field);
    if (caption) *caption = c;
    return block;
}

// The button is returned unconnected; the caller ties it to its own action.
QPushButton* projectEntryForm(QVBoxLayout* column, const QString& caption, QWidget* field, const QString& action,
                              const QString& key, QWidget* parent) {
    column->addWidget(projectLabelled(caption, field, parent));
    QPushButton* add = makeStyledButton(action, key, ButtonStyle::text, parent);
    column->addWidget(add, 0, Qt::AlignLeft);
    return add;
}

ElidedLabel* projectSmallLine(const QString& text, QWidget* parent) {
    auto* line = new ElidedLabel(text, ElidedLabel::kUnlimitedLines, parent);
    line->setTextRole(&TextStyles::bodySmall);
    return line;
}

QFrame* projectDivider(QFrame::Shape shape, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    line->setObjectName(QString::fromLatin1(kProjectDividerName));
    return line;
}

void fillProjectLines(QVBoxLayout* layout, const QStringList& lines, QWidget* parent) {
    // takeAt hands over the layout item, and gives null once the layout is empty, which ends the
    // loop. The item does not own its widget, so the two are freed separately.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const QString& text : lines) layout->addWidget(projectSmallLine(text, parent));
}

void showPanelThrough(QScrollArea* scroll) {
    scroll->viewport()->setAutoFillBackground(false);
    // The selector keeps the transparent background to scroll areas, so other widgets inside keep
    // theirs. The content widget is not touched here: setWidget may turn its fill on, and the
    // caller clears that afterwards.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

}  // namespace quillon
