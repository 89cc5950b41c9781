/*
 * Builds a confirmation box whose two buttons close the surrounding dialog with false or true.
 * Everything is read from the fields during the call, and the click handlers capture only their
 * own button, so the fields may go once it returns.
 */
#include "app/features/floating_ui/widgets/base/confirmation_dialog.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/theme/text_styles.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon {

QWidget* confirmationDialog(const ConfirmationDialogFields& fields) {
    // Made without a parent; the labels and buttons are its children and are deleted with it.
    auto* box = new QWidget;
    box->setObjectName(fields.key + QStringLiteral("-confirm"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(12);
    auto* title = new ElidedLabel(fields.title, 1, box);
    title->setTextRole(&TextStyles::titleMedium);
    auto* text = new ElidedLabel(fields.text, ElidedLabel::kUnlimitedLines, box);
    text->setObjectName(fields.key + QStringLiteral("-text"));
    text->setTextRole(&TextStyles::bodyMedium);
    column->addWidget(title);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    // The stretch takes the spare width, which keeps both buttons at the trailing end.
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), box);
    cancel->setObjectName(fields.key + QStringLiteral("-cancel"));
    Theme::setButtonStyle(cancel, ButtonStyle::text);
    auto* confirm = new QPushButton(fields.confirmLabel, box);
    confirm->setObjectName(fields.key + QStringLiteral("-confirm-button"));
    Theme::setButtonStyle(confirm, ButtonStyle::filled);
    // With the box as context object, the connection ends when the box is destroyed.
    QObject::connect(cancel, &QPushButton::clicked, box, [cancel] { PanelDialogHost::closeFrom(cancel, false); });
    QObject::connect(confirm, &QPushButton::clicked, box, [confirm] { PanelDialogHost::closeFrom(confirm, true); });
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    return box;
}

}  // namespace quillon
