// The content of an in-panel confirmation: a title, a wrapped text, "Cancel" and a filled confirm
// button. Shown through PanelDialogHost::exec, which answers true for the confirm button and false
// for Cancel. Object names follow `key`: <key>-confirm (the box), <key>-text, <key>-cancel,
// <key>-confirm-button.
//
// UI thread only; the caller hands the widget to the dialog host, which owns it.
#pragma once

#include <QString>
#include <QWidget>

namespace quillon {

struct ConfirmationDialogFields {
    QString key;
    QString title;
    QString text;
    QString confirmLabel;
};

QWidget* confirmationDialog(const ConfirmationDialogFields& fields);

}  // namespace quillon
