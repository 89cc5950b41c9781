/*
 * Stacks a title, a word-wrapped block of text and a right-aligned button in one column, all built
 * once in the constructor. The text is handed in ready made and is not changed here afterwards.
 * The button closes through PanelDialogHost, found from this widget, and passes no value along.
 */
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_history_dialog.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

PersonalAppHistoryDialog::PersonalAppHistoryDialog(QString text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("personal-history-dialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kGap);
    _title = new ElidedLabel(QStringLiteral("Version history"), 1, this);
    _title->setTextRole(&TextStyles::titleMedium);
    column->addWidget(_title);
    // Plain text: version names come from the backend and carry no mark-up.
    _text = new QLabel(std::move(text), this);
    _text->setObjectName(QStringLiteral("personal-history-text"));
    // Set explicitly because a QLabel otherwise guesses the format, and a name that looks like
    // HTML would be rendered as such.
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    column->addWidget(_text);
    _close = makeStyledButton(QStringLiteral("Close"), QStringLiteral("personal-history-close"), ButtonStyle::text, this);
    connect(_close, &QPushButton::clicked, this, [this] { PanelDialogHost::closeFrom(this); });
    column->addWidget(_close, 0, Qt::AlignRight);
}

}  // namespace quillon
